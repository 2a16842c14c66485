// The client terminal's connection badge, bottom right; hidden while online
// with nothing waiting. Operations the server refused on replay stay here
// with the server's reason until a supervisor retries or discards them.
import { useCallback, useEffect, useState } from 'react';
import type { ColaOperacion } from '../api/comandos.gen';
import { comandoLocal, idTerminal, mensajeError } from '../bridge';
import { onConnectionStatusChange, refrescarEstado } from '../offline';
import { setEstado, useEstado } from '../store';
import { useSesion } from './sesion';

const NOMBRE_OPERACION: Record<string, string> = { registrar_venta: 'Venta', abrir_caja: 'Apertura de caja' };

export default function OfflineBadge() {
  const online = useEstado((s) => s.online);
  const pendientes = useEstado((s) => s.pendientes);
  const { esAdmin } = useSesion();
  const [rechazadas, setRechazadas] = useState<ColaOperacion[]>([]);
  const [abierto, setAbierto] = useState(false);
  const [aviso, setAviso] = useState<string | null>(null);

  const leerRechazadas = useCallback(() => {
    comandoLocal('listar_cola_offline').then(
      (cola) => setRechazadas(cola.filter((o) => o.estado === 'ERROR')),
      () => setRechazadas([]),
    );
  }, []);

  useEffect(
    () =>
      onConnectionStatusChange((o, n) => {
        setEstado({ online: o, pendientes: n });
        leerRechazadas();
      }),
    [leerRechazadas],
  );

  const decidir = async (op: ColaOperacion, accion: 'reintentar_operacion_offline' | 'descartar_operacion_offline') => {
    try {
      // The till's back end asks the server who is signed in at this till.
      await comandoLocal(accion, { id: op.id, terminal: idTerminal() });
      setAviso(null);
    } catch (e) {
      setAviso(mensajeError(e));
    }
    await refrescarEstado();
  };

  if (online && pendientes === 0) return null;
  const enEspera = pendientes - rechazadas.length;
  return (
    <div className="badge-offline-caja">
      {abierto && rechazadas.length > 0 && (
        <div className="badge-offline-panel" role="dialog" aria-label="Operaciones rechazadas" data-testid="cola-rechazadas">
          <strong>El servidor rechazó estas operaciones; no se registraron:</strong>
          {rechazadas.map((op) => (
            <div key={op.id} className="badge-offline-op" data-testid="operacion-rechazada">
              <div>
                {NOMBRE_OPERACION[op.comando] ?? op.comando} del {op.created_at}: <em>{op.ultimo_error}</em>
              </div>
              {esAdmin ? (
                <div className="badge-offline-acciones">
                  <button type="button" className="btn btn-sm" onClick={() => void decidir(op, 'reintentar_operacion_offline')}>
                    Reintentar
                  </button>
                  <button type="button" className="btn btn-sm btn-danger" onClick={() => void decidir(op, 'descartar_operacion_offline')}>
                    Descartar
                  </button>
                </div>
              ) : (
                <div className="badge-offline-nota">Un supervisor debe reintentarla o descartarla.</div>
              )}
            </div>
          ))}
          {aviso && <div role="alert">{aviso}</div>}
        </div>
      )}
      <div className="badge-offline" role="status" data-testid="badge-offline">
        <span className={`punto ${online ? 'verde' : 'rojo'}`} />
        {online ? 'Sincronizando...' : 'MODO OFFLINE'}
        {enEspera > 0 && ` (${enEspera} ${enEspera === 1 ? 'pendiente' : 'pendientes'})`}
        {rechazadas.length > 0 && (
          <button type="button" className="btn btn-sm btn-link" onClick={() => setAbierto((a) => !a)} data-testid="ver-rechazadas">
            {rechazadas.length} {rechazadas.length === 1 ? 'rechazada' : 'rechazadas'}
          </button>
        )}
      </div>
    </div>
  );
}
