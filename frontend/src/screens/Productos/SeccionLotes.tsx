// The expiry batches of a product: stored batches, and for a new product the
// batches typed now and stored with it.
import { useState } from 'react';
import type { LotePendiente } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { fechaDia } from '../../components/formato';

interface Props {
  productoId: number | null;
  stock: number;
  pendientes: LotePendiente[];
  setPendientes: (l: LotePendiente[]) => void;
}

export default function SeccionLotes({ productoId, stock, pendientes, setPendientes }: Props) {
  const { toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  // A product not stored yet has no batches to read: its own are pending.
  const lectura = useComando('listar_lotes_producto', { productoId: productoId ?? 0 }, { omitir: !productoId });
  const lotes = lectura.error !== null ? [] : (lectura.datos ?? []);
  const [campos, setCampos] = useState({ lote: '', elaboracion: '', caducidad: '', cantidad: '' });

  const L = lotes.reduce((s, l) => s + l.cantidad, 0) + pendientes.reduce((s, l) => s + l.cantidad, 0);
  const disponible = stock - L;

  const agregar = async () => {
    if (!campos.caducidad || !campos.cantidad) return toastError('Fecha y cantidad son requeridas');
    const q = Number(campos.cantidad);
    if (!Number.isFinite(q) || q <= 0) return toastError('Cantidad inválida');
    if (q > disponible) return toastError(`Cantidad excede lo disponible (${disponible}). Si recibió más unidades, registre una compra.`);
    const l: LotePendiente = { lote: campos.lote.trim() || null, fecha_elaboracion: campos.elaboracion || null, fecha_caducidad: campos.caducidad, cantidad: q };
    if (!productoId) setPendientes([...pendientes, l]);
    else {
      const r = await lectura.ejecutar('registrar_lote_caducidad', {
        productoId,
        lote: l.lote,
        fechaCaducidad: l.fecha_caducidad,
        cantidad: l.cantidad,
        compraId: null,
        observacion: null,
        fechaElaboracion: l.fecha_elaboracion,
      });
      if (!r.ok) return;
    }
    setCampos({ lote: '', elaboracion: '', caducidad: '', cantidad: '' });
  };

  return (
    <div className="gs-tarjeta" data-testid="seccion-lotes">
      <h3>Lotes de caducidad</h3>
      <div className="pf-contadores">
        <span>Stock: {stock}</span>
        <span>En lotes: {L}</span>
        <span className={L > stock ? 'gs-peligro' : disponible > 0 ? 'gs-exito' : 'gs-secundario'}>Disponible: {disponible}</span>
      </div>
      {L > stock && (
        <p className="gs-aviso peligro">
          ⚠ Los lotes suman {L} pero el stock actual es {stock}. Hay {L - stock} unidades de más en lotes — elimine o ajuste el stock para que coincida.
        </p>
      )}
      <div className="gs-marco-tabla" style={{ margin: '10px 0' }}>
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Lote</th>
              <th>Elaboración</th>
              <th>Fecha caducidad</th>
              <th className="num">Cantidad</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lotes.length + pendientes.length === 0 && (
              <tr>
                <td colSpan={5} className="gs-vacio">
                  No hay lotes registrados.{!productoId && ' Puede agregar lotes ahora — se guardarán al crear el producto.'}
                </td>
              </tr>
            )}
            {lotes.map((l) => (
              <tr key={l.id}>
                <td>{l.lote || '-'}</td>
                <td>{fechaDia(l.fecha_elaboracion)}</td>
                <td>{fechaDia(l.fecha_caducidad)}</td>
                <td className="num">{l.cantidad}</td>
                <td className="num">
                  <button
                    type="button"
                    className="btn btn-borde-peligro gs-chico"
                    onClick={async () => {
                      if (!(await confirmar({ titulo: 'Eliminar lote', mensaje: 'Eliminar este lote?', peligro: true }))) return;
                      await lectura.ejecutar('eliminar_lote_caducidad', { loteId: l.id });
                    }}
                  >
                    Eliminar
                  </button>
                </td>
              </tr>
            ))}
            {pendientes.map((l, i) => (
              <tr key={`p${i}`} className="pf-fila-pendiente">
                <td>
                  {l.lote || '-'} <span className="gs-secundario">(pendiente)</span>
                </td>
                <td>{fechaDia(l.fecha_elaboracion)}</td>
                <td>{fechaDia(l.fecha_caducidad)}</td>
                <td className="num">{l.cantidad}</td>
                <td className="num">
                  <button type="button" className="btn btn-secundario gs-chico" onClick={() => setPendientes(pendientes.filter((_, k) => k !== i))}>
                    Quitar
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="gs-rejilla">
        <label className="gs-campo">
          Lote (opcional)
          <input className="gs-input" placeholder="LOT-001" value={campos.lote} onChange={(e) => setCampos({ ...campos, lote: e.target.value })} />
        </label>
        <label className="gs-campo">
          Fecha elaboración
          <input className="gs-input" type="date" value={campos.elaboracion} onChange={(e) => setCampos({ ...campos, elaboracion: e.target.value })} />
        </label>
        <label className="gs-campo">
          Fecha caducidad *
          <input className="gs-input" type="date" value={campos.caducidad} onChange={(e) => setCampos({ ...campos, caducidad: e.target.value })} />
        </label>
        <label className="gs-campo">
          Cantidad *
          <input className="gs-input" type="number" min="0" step="any" value={campos.cantidad} onChange={(e) => setCampos({ ...campos, cantidad: e.target.value })} />
        </label>
      </div>
      <div className="gs-botones" style={{ marginTop: 10 }}>
        <button
          type="button"
          className="btn btn-secundario gs-chico"
          disabled={disponible <= 0}
          title={disponible <= 0 ? 'No queda stock disponible para asignar a un nuevo lote' : undefined}
          onClick={() => void agregar()}
        >
          Agregar lote
        </button>
      </div>
      {dialogo}
    </div>
  );
}
