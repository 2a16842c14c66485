// The customer's receipt of a note: the quantities really received, in full
// or in part; the stock leaves when it is confirmed.
import { useState } from 'react';
import type { Venta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { useGuia } from './comunesGuias';

export default function DialogoRecibir({ guia, onCerrar, onHecho }: { guia: Venta; onCerrar: () => void; onHecho: () => void }) {
  const datos = useGuia(guia.id!, 'Error al cargar ítems: ', () => {});
  const { ejecutar, hacer, ocupada } = useComando();
  const [recibido, setRecibido] = useState<Record<number, string>>({});
  const lineas = (datos?.detalles ?? []).filter((d) => d.producto_id != null);

  const enviar = (todo: boolean) =>
    hacer(async () => {
      const items = todo
        ? null
        : lineas.map((d, i) => {
            const n = Number(recibido[i] ?? d.cantidad);
            const enviado = Number(d.cantidad ?? 0);
            return { producto_id: d.producto_id!, cantidad: Math.min(Math.max(Number.isFinite(n) ? n : 0, 0), enviado) };
          });
      const r = await ejecutar(
        'cambiar_estado_guia',
        { guiaId: guia.id!, nuevoEstado: 'ENTREGADA', itemsRecibidos: items },
        { exito: todo ? 'Recepción registrada (completa)' : 'Recepción registrada' },
      );
      if (r.ok) onHecho();
    });

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Recibir nota ${guia.numero}`} ancho={520} onCerrar={() => !ocupada && onCerrar()}>
      <p className="gs-nota">Confirme las cantidades realmente recibidas por el cliente. El stock se descontará al confirmar.</p>
      <table className="gs-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th className="num">Enviado</th>
            <th>Recibido</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((d, i) => (
            <tr key={d.id ?? i}>
              <td>{d.nombre_producto || `#${d.producto_id}`}</td>
              <td className="num">{d.cantidad}</td>
              <td>
                <input
                  type="number"
                  className="gs-input vd-cantidad"
                  aria-label={`Recibido ${d.nombre_producto ?? ''}`}
                  min={0}
                  max={d.cantidad}
                  step="any"
                  value={recibido[i] ?? String(d.cantidad ?? 0)}
                  onChange={(e) => setRecibido((r) => ({ ...r, [i]: e.target.value }))}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-secundario" disabled={ocupada} onClick={() => void enviar(true)}>
          Recibir todo
        </button>
        <button type="button" className="btn btn-primario" disabled={ocupada} onClick={() => void enviar(false)}>
          Confirmar recepción
        </button>
      </div>
    </Dialogo>
  );
}
