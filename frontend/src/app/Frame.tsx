// The signed-in frame: header, update prompt, demo bar, side bar and the
// screens, built afresh for each signed-in user.
import { useEffect, useState } from 'react';
import { obtenerConfig } from '../bridge';
import { setEstado, useEstado } from '../store';
import { DialogoAtajos, useAtajosGlobales } from './Atajos';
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

  // Business name and module switches, read once per frame.
  useEffect(() => {
    let vigente = true;
    setEstado({ configFrame: {} });
    obtenerConfig().then(
      (c) => vigente && setEstado({ configFrame: c ?? {} }),
      () => {},
    );
    return () => {
      vigente = false;
    };
  }, []);

  if (!sesion) return null;
  return (
    <TabsProvider usuarioId={sesion.usuario_id} enabled={tabsEnabled}>
      <div className="frame" style={{ ['--sidebar-width' as string]: expandido ? '210px' : '64px' }} data-testid="frame">
        <Header onAtajos={() => setAtajos(true)} />
        <UpdatePrompt />
        <BarraDemo />
        <div className="frame-cuerpo">
          <Sidebar />
          <Contenido />
        </div>
        <OfflineBadge />
        {atajos && <DialogoAtajos onCerrar={() => setAtajos(false)} />}
      </div>
    </TabsProvider>
  );
}
