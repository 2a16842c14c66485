// The lines of a new note: each one counted in base units or in one of its
// product's presentations, priced as the shelf reads that unit.
import { dinero } from '../../components/formato';
import type { CambioGuia } from './formularioGuia';
import type { LineaGuia, Presentacion } from './reglasGuias';

export default function LineasGuia({
  lineas,
  presentaciones,
  bases,
  cambiar,
}: {
  lineas: readonly LineaGuia[];
  presentaciones: Record<number, Presentacion[]>;
  bases: readonly number[];
  cambiar: (c: CambioGuia) => void;
}) {
  const cambiarLinea = (clave: number, cambio: Partial<LineaGuia>) => cambiar({ tipo: 'cambiar', clave, cambio });
  return (
    <table className="gs-tabla">
      <thead>
        <tr>
          <th>Producto</th>
          <th>Presentación</th>
          <th>Cantidad</th>
          <th>Precio Unit.</th>
          <th>IVA %</th>
          <th className="num">Subtotal</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {lineas.map((l, i) => {
          const ps = presentaciones[l.producto_id] ?? [];
          return (
            <tr key={l.clave}>
              <td>{l.nombre}</td>
              <td>
                {ps.length === 0 ? (
                  'Unidad'
                ) : (
                  <select
                    className="gs-select"
                    value={l.presentacion_id ?? ''}
                    onChange={(e) =>
                      cambiarLinea(l.clave, e.target.value ? { presentacion_id: Number(e.target.value), cantidad_presentacion: 1 } : { presentacion_id: null, cantidad_presentacion: null })
                    }
                  >
                    <option value="">Unidad base (1)</option>
                    {ps.map((p) => (
                      <option key={p.id} value={p.id}>
                        {p.nombre} (x{p.factor})
                      </option>
                    ))}
                  </select>
                )}
              </td>
              <td>
                <input
                  className="gs-input vd-cantidad"
                  type="number"
                  min={0.01}
                  step={0.01}
                  value={l.presentacion_id ? (l.cantidad_presentacion ?? 0) : l.cantidad}
                  onChange={(e) => {
                    const n = Number(e.target.value) || 0;
                    cambiarLinea(l.clave, l.presentacion_id ? { cantidad_presentacion: n } : { cantidad: n });
                  }}
                />
                {l.presentacion_id && <div className="gs-nota">= {Math.round(l.cantidad)} und</div>}
              </td>
              <td>
                <input
                  className="gs-input vd-cantidad"
                  type="number"
                  title={l.presentacion_id ? 'Precio por presentación (jaba, six-pack...)' : 'Precio por unidad'}
                  value={l.precio_tecleado}
                  onChange={(e) => cambiarLinea(l.clave, { precio_tecleado: Number(e.target.value) || 0 })}
                />
              </td>
              <td>
                <select className="gs-select" value={l.iva_porcentaje} onChange={(e) => cambiarLinea(l.clave, { iva_porcentaje: Number(e.target.value) })}>
                  <option value={0}>0%</option>
                  <option value={15}>15%</option>
                </select>
              </td>
              <td className="num">{dinero(bases[i])}</td>
              <td>
                <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => cambiar({ tipo: 'quitar', clave: l.clave })}>
                  ×
                </button>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
