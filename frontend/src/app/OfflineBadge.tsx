// The client terminal's connection badge, bottom right; hidden while online
// with nothing waiting. Operations the server refused on replay stay here
// with the server's reason until a supervisor retries or discards them.
import { useEffect, useState } from 'react';
import type { ColaOperacion } from '../api/comandos.gen';
import { useComando } from '../api/useComando';
import { idTerminal } from '../bridge';
import { onConnectionStatusChange, refrescarEstado } from '../offline';
import { setEstado, useEstado } from '../store';
import { useSesion } from './sesion';
import { fechaHora } from '../components/formato';

const NOMBRE_OPERACION: Record<string, string> = { registrar_venta: 'Venta', abrir_caja: 'Apertura de caja' };

// The operations the server refused on replay (the others still wait).
function rechazadasDe(cola: ColaOperacion[]): ColaOperacion[] {
  return cola.filter((o) => o.estado === 'ERROR');
}

export default function OfflineBadge() {
  const online = useEstado((s) => s.online);
  const pendientes = useEstado((s) => s.pendientes);
  const { esAdmin } = useSesion();
  const [abierto, setAbierto] = useState(false);
  const [aviso, setAviso] = useState<string | null>(null);
  // The queue is this till's own, read again when the connection's state
  // changes; one that cannot be read shows nothing refused.
  const cola = useComando('listar_cola_offline', { estado: 'ERROR' }, { local: true });
  const { ejecutar, recargar } = cola;
  const rechazadas = cola.error !== null ? [] : rechazadasDe(cola.datos ?? []);

  useEffect(
    () =>
      onConnectionStatusChange((o, n) => {
        setEstado({ online: o, pendientes: n });
        recargar();
      }),
    [recargar],
  );

  // The refusal's reason is shown in the panel.
  const decidir = async (op: ColaOperacion, accion: 'reintentar_operacion_offline' | 'descartar_operacion_offline') => {
    // The till's back end asks the server who is signed in at this till.
    const r = await ejecutar(accion, { id: op.id, terminal: idTerminal() }, { local: true, avisoError: null, releer: false });
    setAviso(r.ok ? null : r.error);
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
                {NOMBRE_OPERACION[op.comando] ?? op.comando} del {fechaHora(op.created_at)}: <em>{op.ultimo_error}</em>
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
