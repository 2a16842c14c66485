// The packs a product is bought in (a crate of 12, a six-pack): name, factor,
// reference cost and barcode, so purchases can be typed in packs.
import { useEffect, useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { ProductoPresentacion } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';

export default function PresentacionesCompraModal({ productoId, nombre, unidad, onCerrar }: { productoId: number; nombre: string; unidad: string; onCerrar: () => void }) {
  const { toastError } = useToast();
  const lectura = useComando('listar_presentaciones_producto', { productoId }, { avisoError: 'Error cargando presentaciones: ' });
  // The rows the person edits, seeded from the stored ones (none when they
  // cannot be read).
  const [filas, setFilas] = useState<ProductoPresentacion[] | null>(null);
  const u = unidad.toLowerCase();

  useEffect(() => {
    if (lectura.datos) setFilas(lectura.datos);
  }, [lectura.datos]);
  useEffect(() => {
    if (lectura.error !== null) setFilas((l) => l ?? []);
  }, [lectura.error]);

  const cambiar = (i: number, c: Partial<ProductoPresentacion>) => setFilas((l) => (l ?? []).map((f, k) => (k === i ? { ...f, ...c } : f)));

  const guardar = async () => {
    const l = filas ?? [];
    for (let i = 0; i < l.length; i++) {
      if (!l[i].nombre.trim()) return toastError(`Presentación #${i + 1}: el nombre es obligatorio`);
      if (!(l[i].factor > 0)) return toastError(`Presentación '${l[i].nombre}': el factor debe ser mayor a 0`);
    }
    // The reply is the stored list: it replaces the edited rows as they are.
    const r = await lectura.ejecutar(
      'guardar_presentaciones_producto',
      { productoId, presentaciones: l.map((f, i) => ({ ...f, orden: i })) },
      { avisoError: 'Error guardando: ', releer: false, exito: (d) => `${d.length} presentaciones guardadas` },
    );
    if (r.ok) setFilas(r.datos);
  };

  return (
    <Dialogo
      titulo="🎁 Presentaciones de compra"
      etiqueta="Presentaciones de compra"
      onCerrar={onCerrar}
      clase="ancho"
      modal={false}
      botones={
        <>
          <button
            type="button"
            className="btn btn-secundario"
            onClick={() =>
              setFilas([...(filas ?? []), { producto_id: productoId, nombre: '', factor: 0, precio_costo: null, codigo_barras: null, activo: true, orden: filas?.length ?? 0 }])
            }
          >
            + Agregar presentación
          </button>
          <span style={{ flex: 1 }} />
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={lectura.ocupada} onClick={() => void guardar()}>
            {lectura.ocupada ? 'Guardando...' : 'Guardar'}
          </button>
        </>
      }
    >
      <p className="gs-nota">
        Producto: <b>{nombre}</b> · Unidad base: {unidad}
      </p>
      <p className="gs-nota">
        Si compra este producto en bultos (jaba, six-pack, caja...), defina aquí los factores de conversión. Al cargar una compra podrá escribir "2
        jabas" y el sistema entiende 24 {u}. Las ventas siempre se hacen en {u}, no se ven afectadas.
      </p>
      {filas === null ? (
        <p>Cargando...</p>
      ) : (
        <div className="gs-marco-tabla" style={{ margin: '12px 0' }}>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Nombre</th>
                <th>Factor</th>
                <th>Precio costo ref.</th>
                <th>Cod. barras (opcional)</th>
                <th>Activo</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {filas.length === 0 && (
                <tr>
                  <td colSpan={6} className="gs-vacio">
                    Sin presentaciones definidas. Haga clic en "+ Agregar" para crear.
                  </td>
                </tr>
              )}
              {filas.map((f, i) => (
                <tr key={f.id ?? `n${i}`}>
                  <td>
                    <input className="gs-input" placeholder="Jaba x12" value={f.nombre} onChange={(e) => cambiar(i, { nombre: e.target.value })} />
                  </td>
                  <td>
                    <input className="gs-input" type="number" min="0.01" step="0.01" placeholder="12" style={{ width: 90 }} value={f.factor || ''} onChange={(e) => cambiar(i, { factor: Number(e.target.value) || 0 })} />
                  </td>
                  <td>
                    <input
                      className="gs-input"
                      type="number"
                      min="0"
                      step="0.01"
                      placeholder="(opcional)"
                      style={{ width: 110 }}
                      value={f.precio_costo ?? ''}
                      onChange={(e) => cambiar(i, { precio_costo: e.target.value === '' ? null : Number(e.target.value) })}
                    />
                  </td>
                  <td>
                    <input className="gs-input" placeholder="7861234567890" value={f.codigo_barras ?? ''} onChange={(e) => cambiar(i, { codigo_barras: e.target.value || null })} />
                  </td>
                  <td>
                    <input type="checkbox" checked={f.activo !== false} onChange={(e) => cambiar(i, { activo: e.target.checked })} />
                  </td>
                  <td>
                    <button type="button" className="btn btn-borde-peligro gs-chico" title="Eliminar" onClick={() => setFilas(filas.filter((_, k) => k !== i))}>
                      ✕
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {filas && filas.length > 0 && (
        <p className="gs-nota">
          Ejemplo de uso: si carga una compra con la presentación {filas[0].nombre || 'Jaba x12'} y escribe cantidad 2, el sistema entiende{' '}
          {2 * (filas[0].factor || 12)} {u} al stock.
        </p>
      )}
    </Dialogo>
  );
}
