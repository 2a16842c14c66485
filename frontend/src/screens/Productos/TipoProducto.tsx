// The product's type on its form (simple, fixed kit or flexible combo), the
// individual controls of a simple one (serials, service, stock, expiry) and
// where a restaurant prepares it.
import type { Producto } from '../../api/comandos.gen';
import { useConfig } from '../../store';
import { esCombo } from './reglasProducto';

export default function TipoProducto({ p, cambiar }: { p: Producto; cambiar: (c: Partial<Producto>) => void }) {
  const config = useConfig();
  const combo = esCombo(p.tipo_producto);
  return (
    <>
      <div className="gs-tarjeta">
        <h3>Tipo de producto</h3>
        <select
          className="gs-select"
          style={{ width: '100%' }}
          aria-label="Tipo de producto"
          value={p.tipo_producto || 'SIMPLE'}
          onChange={(e) => {
            const t = e.target.value;
            if (esCombo(t))
              cambiar({ tipo_producto: t, stock_actual: 0, stock_minimo: 0, precio_costo: 0, unidad_medida: !p.unidad_medida || p.unidad_medida === 'UND' ? 'COMBO' : p.unidad_medida });
            else cambiar({ tipo_producto: t });
          }}
        >
          <option value="SIMPLE">Simple (producto individual)</option>
          <option value="COMBO_FIJO">Combo / Kit fijo (canasta, paquete con componentes definidos)</option>
          <option value="COMBO_FLEXIBLE">Combo flexible (cliente elige: ej. plato + bebida + postre)</option>
        </select>
        <p className="gs-nota">
          {combo
            ? 'Los combos descuentan stock de sus componentes individuales (definidos abajo). Cada componente maneja su propio control de stock/servicio/caducidad.'
            : 'Los combos descuentan stock de sus componentes al vender. El precio del combo es independiente.'}
        </p>
        {!combo && (
          <div className="gs-seccion" style={{ marginTop: 12, display: 'flex', flexDirection: 'column', gap: 8 }}>
            <h4>Control individual</h4>
            <label className="gs-marca">
              <input type="checkbox" checked={!!p.requiere_serie} onChange={(e) => cambiar({ requiere_serie: e.target.checked })} />
              Requiere número de serie
            </label>
            {p.requiere_serie && <span className="gs-nota">Si activa, cada unidad necesita un número de serie único al vender.</span>}
            <label className="gs-marca">
              <input
                type="checkbox"
                checked={p.es_servicio}
                onChange={(e) => cambiar(e.target.checked ? { es_servicio: true, no_controla_stock: true } : { es_servicio: false })}
              />
              Es un servicio (no se controla stock; SI se incluye en tickets y facturas)
            </label>
            <label className="gs-marca">
              <input type="checkbox" disabled={p.es_servicio} checked={!!p.no_controla_stock} onChange={(e) => cambiar({ no_controla_stock: e.target.checked })} />
              No controlar stock (productos a granel, digitales)
            </label>
            {config.modulo_caducidad === '1' && (
              <label className="gs-marca">
                <input type="checkbox" checked={!!p.requiere_caducidad} onChange={(e) => cambiar({ requiere_caducidad: e.target.checked })} />
                Requiere control de caducidad (alimentos, medicinas)
              </label>
            )}
          </div>
        )}
      </div>

      <div className="gs-tarjeta">
        <h3>🍴 Destino (Restaurante)</h3>
        <select className="gs-select" style={{ width: '100%' }} value={p.destino_preparacion || 'COCINA'} onChange={(e) => cambiar({ destino_preparacion: e.target.value })}>
          <option value="COCINA">🍳 Cocina (requiere preparación)</option>
          <option value="BARRA">🍷 Barra (cocteles, café preparado)</option>
          <option value="DIRECTO">📦 Despacho directo (mesero toma del mostrador, no va a cocina)</option>
        </select>
        <p className="gs-nota">Bebidas embotelladas, snacks, postres en exhibición → "Despacho directo" para que NO aparezcan en la pantalla de cocina.</p>
      </div>
    </>
  );
}
