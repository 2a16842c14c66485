// The signed-in frame: header, update prompt, demo bar, side bar and the
// screens, built afresh for each signed-in user. The settings it shows come
// from the store, read afresh at each sign-in (sesion.tsx).
import { useCallback, useEffect, useState } from 'react';
import { recargarConfig } from '../api/config';
import { useComando } from '../api/useComando';
import { enModoCliente } from '../bridge';
import { fijarRelojNegocio } from '../components/formato';
import { useEstado } from '../store';
import { DialogoAtajos, useAtajosGlobales } from './Atajos';
import AvisoUltimaOperacion from './AvisoUltimaOperacion';
import Contenido from './Contenido';
import BarraDemo from './Demo';
import Header from './Header';
import OfflineBadge from './OfflineBadge';
import { useSesion } from './sesion';
import Sidebar from './Sidebar';
import { TabsProvider } from './tabs';
import UpdatePrompt from './UpdatePrompt';

export default function Frame({ tabsEnabled }: { tabsEnabled: boolean }) {
  const { sesion } = useSesion();
  const [atajos, setAtajos] = useState(false);
  const expandido = useEstado((s) => s.sidebarExpandido);
  useAtajosGlobales(sesion);
  // A back end that cannot answer leaves the browser's own clock in use.
  const { ejecutar } = useComando();
  const leerRelojNegocio = useCallback(async () => {
    const r = await ejecutar('fecha_negocio', {}, { avisoError: null });
    if (r.ok) fijarRelojNegocio(r.datos);
  }, [ejecutar]);  // The screens' "today" is the shop's: its clock is read before they are
  // built (their dates start at today) and again when the window returns.
  const [reloj, setReloj] = useState(false);
  useEffect(() => {
    void leerRelojNegocio().finally(() => setReloj(true));
  }, [leerRelojNegocio]);
  // Settings saved in another window (or on the server, for a client
  // terminal) reach this one's screens when it comes back to the front.
  useEffect(() => {
    const releer = () => {
      if (document.visibilityState === 'hidden') return;
      recargarConfig().catch(() => {});
      void leerRelojNegocio();
    };
    window.addEventListener('focus', releer);
    document.addEventListener('visibilitychange', releer);
    return () => {
      window.removeEventListener('focus', releer);
      document.removeEventListener('visibilitychange', releer);
    };
  }, [leerRelojNegocio]);

  if (!sesion || !reloj) return null;
  return (
    <TabsProvider usuarioId={sesion.usuario_id} enabled={tabsEnabled}>
      <div className="frame" style={{ ['--sidebar-width' as string]: expandido ? '210px' : '64px' }} data-testid="frame">
        <Header onAtajos={() => setAtajos(true)} />
        <UpdatePrompt />
        <BarraDemo />
        <AvisoUltimaOperacion />
        <div className="frame-cuerpo">
          <Sidebar />
          <Contenido />
        </div>
        {/* Only a client terminal has an offline queue to show. */}
        {enModoCliente() && <OfflineBadge />}
        {atajos && <DialogoAtajos onCerrar={() => setAtajos(false)} />}
      </div>
    </TabsProvider>
  );
}
