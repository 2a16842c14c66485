// The product's own data on its form: names and codes, category and
// description, cost and prices, stock (the initial one of a new product,
// optionally in packs; an adjustment for a stored one), VAT and unit.
import type { Categoria, TipoDeUnidad } from '../../api/comandos.gen';
import CampoDecimal from '../../components/CampoDecimal';
import { dineroOGuion } from '../../components/formato';
import CampoIva from './CampoIva';
import DisponibilidadCombo from './DisponibilidadCombo';
import IngresoBulto from './IngresoBulto';
import { opcionesUnidad } from './reglasProducto';
import type { EstadoFormularioProducto } from './useFormularioProducto';

interface Props {
  f: EstadoFormularioProducto;
  categorias: Categoria[];
  tipos: TipoDeUnidad[];
  verCostos: boolean;
  onAjustar: () => void;
}

export default function DatosProducto({ f, categorias, tipos, verCostos, onAjustar }: Props) {
  const { p, cambiar, existente, combo, componentes, costoDerivado, bulto, activarBulto, cambiarBulto, sugerencias } = f;
  return (
    <div className="gs-tarjeta">
      <h3>Datos del producto</h3>
      <div className="gs-rejilla">
        <label className="gs-campo">
          Nombre *
          <input className="gs-input" required autoFocus value={p.nombre} onChange={(e) => cambiar({ nombre: e.target.value })} />
        </label>
        <label className="gs-campo">
          Código
          <input className="gs-input" value={p.codigo ?? ''} onChange={(e) => cambiar({ codigo: e.target.value })} />
        </label>
        <label className="gs-campo">
          Código de barras
          <input
            className="gs-input"
            value={p.codigo_barras ?? ''}
            onChange={(e) => cambiar({ codigo_barras: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
                e.preventDefault();
                e.stopPropagation();
              }
            }}
          />
        </label>
        <label className="gs-campo">
          Categoría
          <select className="gs-select" value={p.categoria_id ?? ''} onChange={(e) => cambiar({ categoria_id: e.target.value ? Number(e.target.value) : null })}>
            <option value="">Sin categoría</option>
            {categorias.map((c) => (
              <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                {c.nombre}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo gs-ancho">
          Descripción / información adicional
          <textarea
            className="gs-textarea"
            rows={2}
            placeholder="Información extra del producto (también usada para búsquedas en el POS si no hay coincidencia por nombre)"
            value={p.descripcion ?? ''}
            onChange={(e) => cambiar({ descripcion: e.target.value })}
          />
        </label>

        {verCostos ? (
          combo ? (
            <label className="gs-campo">
              <span>
                Precio costo <span className="gs-secundario">(auto)</span>
              </span>
              <input className="gs-input" disabled value={componentes.length ? dineroOGuion(costoDerivado) : 'Define componentes'} />
              <span className="gs-nota">= suma de costos de componentes × cantidad</span>
            </label>
          ) : (
            <label className="gs-campo">
              Precio costo
              <CampoDecimal className="gs-input" valor={p.precio_costo ?? 0} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_costo: n })} />
            </label>
          )
        ) : (
          <label className="gs-campo" title="Sin permiso 'ver_costos'">
            Precio costo (oculto)
            <input className="gs-input" disabled value="••••" />
          </label>
        )}
        <label className="gs-campo">
          Precio venta *
          <CampoDecimal className="gs-input" valor={p.precio_venta} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_venta: n })} />
        </label>
        <label className="gs-campo">
          Precio mínimo (opcional)
          <CampoDecimal className="gs-input" valor={p.precio_minimo ?? 0} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_minimo: n })} />
          <span className="gs-nota">
            Aunque el usuario tenga permiso para editar precio en la venta, no podrá bajar de aquí. Dejar en <b>0</b> para no aplicar.
          </span>
        </label>

        {!p.es_servicio && !combo && (
          <>
            {existente ? (
              <label className="gs-campo">
                Stock actual (solo kardex)
                <span className="gs-barra">
                  <input className="gs-input" style={{ flex: 1 }} disabled value={p.stock_actual} />
                  <button type="button" className="btn btn-secundario gs-chico" onClick={onAjustar}>
                    Ajustar
                  </button>
                </span>
                <span className="gs-nota">El stock solo cambia por kardex (ajustes, compras, ventas).</span>
              </label>
            ) : (
              <div className="gs-campo">
                <label className="gs-campo">
                  Stock inicial
                  <CampoDecimal className="gs-input" valor={p.stock_actual} min={0} paso={1} disabled={bulto.activo} onValor={(n) => cambiar({ stock_actual: n })} />
                </label>
                <label className="gs-marca">
                  <input
                    type="checkbox"
                    checked={bulto.activo}
                    onChange={(e) => activarBulto(e.target.checked)}
                  />
                  📦 Ingreso por bulto/presentación (jaba, six-pack, caja…)
                </label>
              </div>
            )}
            <label className="gs-campo">
              Stock mínimo
              <CampoDecimal className="gs-input" valor={p.stock_minimo} min={0} paso={1} placeholder="0" onValor={(n) => cambiar({ stock_minimo: n })} />
            </label>
          </>
        )}
        {combo && <DisponibilidadCombo componentes={componentes} />}

        <CampoIva p={p} cambiar={cambiar} />
        <label className="gs-campo">
          Unidad de medida
          <select className="gs-select" value={p.unidad_medida} onChange={(e) => cambiar({ unidad_medida: e.target.value })}>
            {opcionesUnidad(tipos, p.unidad_medida).map(([v, t]) => (
              <option key={v} value={v}>
                {t}
              </option>
            ))}
          </select>
        </label>
      </div>
      {bulto.activo && !existente && <IngresoBulto bulto={bulto} sugerencias={sugerencias} cambiarBulto={cambiarBulto} />}
    </div>
  );
}
