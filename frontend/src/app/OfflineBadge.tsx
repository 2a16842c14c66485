// The client terminal's connection badge, bottom right; hidden while online
// with nothing pending.
import { useEffect } from 'react';
import { onConnectionStatusChange } from '../offline';
import { setEstado, useEstado } from '../store';

export default function OfflineBadge() {
  const online = useEstado((s) => s.online);
  const pendientes = useEstado((s) => s.pendientes);

  useEffect(() => {
    onConnectionStatusChange((o, n) => setEstado({ online: o, pendientes: n }));
  }, []);

  if (online && pendientes === 0) return null;
  return (
    <div className="badge-offline" role="status" data-testid="badge-offline">
      <span className={`punto ${online ? 'verde' : 'rojo'}`} />
      {online ? 'Sincronizando...' : 'MODO OFFLINE'}
      {pendientes > 0 && ` (${pendientes} ${pendientes === 1 ? 'pendiente' : 'pendientes'})`}
    </div>
  );
}
