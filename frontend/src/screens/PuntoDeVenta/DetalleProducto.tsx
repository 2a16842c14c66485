// The detail of a product held on a tile of the touch grid: its codes,
// prices and stock, or a combo's components, with a way to edit it.
import type { ComboComponente, Producto } from '../../api/comandos.gen';
import Dialogo from '../../components/Dialogo';
import { navegar } from '../../store';
import { dineroOGuion } from '../../components/formato';
import { dinero } from './carrito';
import { esComboTipo } from './useAgregarProducto';

export interface DatosDetalle {
  p: Producto;
  componentes: ComboComponente[];
}

export default function DetalleProducto({ detalle, onCerrar }: { detalle: DatosDetalle; onCerrar: () => void }) {
  const { p, componentes } = detalle;
  const combo = esComboTipo(p.tipo_producto);
  return (
    <Dialogo
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`${combo ? '🎁 ' : ''}Detalle del Producto`}
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cerrar
          </button>
          <button
            type="button"
            className="btn btn-primario"
            onClick={() => {
              onCerrar();
              navegar(`/productos?edit=${p.id}`);
            }}
          >
            Editar Producto
          </button>
        </>
      }
    >
      {p.imagen && <img className="pv-detalle-imagen" src={`data:image/png;base64,${p.imagen}`} alt="" />}
      <h3>
        {p.nombre} {p.tipo_producto === 'COMBO_FIJO' && <span className="pv-tag verde">Combo Fijo</span>}
        {p.tipo_producto === 'COMBO_FLEXIBLE' && <span className="pv-tag naranja">Combo Flexible</span>}
      </h3>
      {p.descripcion && <p>{p.descripcion}</p>}
      <div className="pv-resumen-filas">
        <div>
          <span>Código:</span>
          <span>{p.codigo || '-'}</span>
        </div>
        <div>
          <span>Código barras:</span>
          <span>{p.codigo_barras || '-'}</span>
        </div>
        <div>
          <span>Precio venta:</span>
          <span>{dinero(p.precio_venta)}</span>
        </div>
        <div>
          <span>Precio costo:</span>
          <span>{dineroOGuion(p.precio_costo)}</span>
        </div>
        {!combo && (
          <>
            <div>
              <span>Stock actual:</span>
              <span className={p.stock_actual <= 0 ? 'peligro' : ''}>{p.stock_actual}</span>
            </div>
            <div>
              <span>Stock mínimo:</span>
              <span>{p.stock_minimo}</span>
            </div>
            <div>
              <span>IVA:</span>
              <span>{p.iva_porcentaje}%</span>
            </div>
            <div>
              <span>Unidad:</span>
              <span>{p.unidad_medida}</span>
            </div>
          </>
        )}
      </div>
      {combo && (
        <div className="pv-editor-seccion">
          <div className="pv-etiqueta">🎁 Componentes del combo ({componentes.length})</div>
          {componentes.length === 0 && <div className="pv-texto-ayuda">Cargando componentes...</div>}
          {componentes.map((k, i) => (
            <div key={i} className="pv-fila">
              <span>
                {k.cantidad}× {k.hijo_nombre}
                {k.hijo_codigo ? ` · ${k.hijo_codigo}` : ''}
              </span>
              <span>{k.hijo_es_servicio ? '🛎 servicio' : `stock: ${k.hijo_stock_actual ?? 0}`}</span>
            </div>
          ))}
        </div>
      )}
    </Dialogo>
  );
}
