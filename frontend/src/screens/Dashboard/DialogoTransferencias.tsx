// The transfers the dashboard counts as still to verify, each with the way
// to the bank movements of its day; an administrator may mark one verified
// by hand, with a reason kept on record, as a last resort.
import { useState } from 'react';
import { usePaginas } from '../../api/usePaginas';
import type { TransferenciaPendiente } from '../../api/comandos.gen';
import BotonVerMas from '../../components/BotonVerMas';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaHora } from '../../components/formato';
import { useDialogos } from '../../components/useDialogos';
import { navegar } from '../../store';

// Transfers per page; "Ver más" reads the next.
export const TRANSFERENCIAS_PENDIENTES_POR_PAGINA = 100;

export function DialogoTransferencias({ onCerrar, onForzada, esAdmin }: { onCerrar: () => void; onForzada: () => void; esAdmin: boolean }) {
  const { confirmar, preguntar, dialogo } = useDialogos();
  const detalle = usePaginas(
    'detalle_transferencias_pendientes',
    {},
    (t) => ({ despuesOrigen: t.origen, despuesFecha: t.fecha, despuesId: t.id }),
    TRANSFERENCIAS_PENDIENTES_POR_PAGINA,
    { avisoError: 'Error: ' },
  );
  const [forzando, setForzando] = useState<string | null>(null);
  // Every reading shows as loading; a list that cannot be read shows as empty.
  const lista = detalle.cargando ? null : detalle.error !== null ? [] : (detalle.filas ?? []);

  const forzar = async (t: TransferenciaPendiente) => {
    const si = await confirmar({
      titulo: 'Forzar verificación',
      mensaje: `Marcar como VERIFICADA (forzado) la transferencia:\n\n${t.numero} — ${dinero(t.monto)}\n${t.cliente ?? ''}\n${t.fecha ? fechaHora(t.fecha) : ''}\n\nEsto dejará de aparecer en el contador. Úselo solo si ya verificó a mano que el banco confirmó el ingreso.`,
    });
    if (!si) return;
    const respuesta = await preguntar('Motivo', 'Motivo del forzado (queda registrado):');
    const motivo = respuesta === null || respuesta === '' ? 'Sin motivo' : respuesta;
    if (!motivo.trim()) return;
    setForzando(`${t.origen}-${t.id}`);
    const r = await detalle.ejecutar(
      'forzar_marcar_transferencia_verificada',
      { origen: t.origen, id: t.id, motivo },
      { exito: 'Transferencia marcada como verificada' },
    );
    setForzando(null);
    if (r.ok) onForzada();
  };

  return (
    <Dialogo titulo="🏦 Transferencias pendientes de verificar" etiqueta="Transferencias pendientes de verificar" onCerrar={onCerrar} botonCerrar modal={false} estilo={{ width: 'min(720px, 100%)' }}>
      <p className="gs-nota">Detalle exacto de qué está contando el contador del tablero.</p>
      {lista === null ? (
        <p className="gs-secundario">Cargando...</p>
      ) : lista.length === 0 ? (
        <p className="gs-vacio">
          ✨ <strong>Sin transferencias pendientes</strong> El badge debería desaparecer en el próximo refresh.
        </p>
      ) : (
        <>
          <p className="gs-nota">
            ℹ Estas son TODAS las transferencias que el sistema cuenta como pendientes (sin filtro de fecha). Si verificó alguna y sigue aquí, use{' '}
            <strong>"Forzar verificar"</strong>.
          </p>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>#</th>
                <th>Venta</th>
                <th>Fecha</th>
                <th>Cliente</th>
                <th className="num">Monto</th>
                <th>Tipo</th>
                <th>Acciones</th>
              </tr>
            </thead>
            <tbody>
              {lista.map((t, i) => {
                const dia = (t.fecha ?? '').slice(0, 10);
                return (
                  <tr key={`${t.origen}-${t.id}`}>
                    <td>{i + 1}</td>
                    <td>{t.numero}</td>
                    <td>{t.fecha ? fechaHora(t.fecha) : '—'}</td>
                    <td>{t.cliente}</td>
                    <td className="num">{dinero(t.monto)}</td>
                    <td>
                      <span className="gs-insignia">{t.origen === 'VENTA' ? 'VENTA' : 'MIXTO'}</span>
                    </td>
                    <td className="vd-acciones">
                      <button
                        type="button"
                        className="btn btn-fantasma btn-pequeno"
                        title="Ir a Movimientos Bancarios filtrado por esta fecha"
                        onClick={() => {
                          navegar(dia ? `/movimientos-bancarios?desde=${dia}&hasta=${dia}&estado=REGISTRADO` : '/movimientos-bancarios?estado=REGISTRADO');
                          onCerrar();
                        }}
                      >
                        Ir →
                      </button>
                      {esAdmin && (
                        <button
                          type="button"
                          className="btn btn-secundario btn-pequeno"
                          title="Marcar como verificada (último recurso)"
                          disabled={forzando === `${t.origen}-${t.id}`}
                          onClick={() => void forzar(t)}
                        >
                          {forzando === `${t.origen}-${t.id}` ? '...' : 'Forzar'}
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {detalle.hayMas && <BotonVerMas leyendo={detalle.leyendoMas} onVerMas={() => void detalle.verMas()} />}
        </>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={detalle.recargar}>
          🔄 Refrescar
        </button>
        <button type="button" className="btn btn-primario" onClick={onCerrar}>
          Cerrar
        </button>
      </div>
      {dialogo}
    </Dialogo>
  );
}
