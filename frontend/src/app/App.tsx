// The start of the front end: link to the server on a client terminal, the
// session restored by the back end, then the sign-in screen or the frame.
import { useEffect, useRef, useState } from 'react';
import type { SesionActiva } from '../api/comandos';
import { obtenerConfig, recargarConfig } from '../api/config';
import { useComando, type Acciones } from '../api/useComando';
import { obtenerSesionActual } from '../api/usuarios';
import { configurarModoRed, enModoCliente, fijarIdTerminal, idTerminalDeEsteNavegador } from '../bridge';
import { setEstado } from '../store';
import { iniciarModoCliente } from '../clienteRed';
import ErrorBoundary from '../components/ErrorBoundary';
import { ToastProvider } from '../components/Toast';
import Login from '../screens/Login/Login';
import Frame from './Frame';
import { fijarFueraDeEstaCaja } from './permisos';
import { SesionProvider, useSesion } from './sesion';

interface Arranque {
  sesion: SesionActiva | null;
  tabsEnabled: boolean;
}

async function arrancar(ejecutar: Acciones['ejecutar']): Promise<Arranque> {
  // The terminal's own settings, read while the bridge is still local; they
  // stay out of the store, which holds the settings the screens work with
  // (the server's on a client terminal).
  let propia: Awaited<ReturnType<typeof obtenerConfig>> | null = null;
  try {
    propia = await obtenerConfig();
    if (propia?.modo_red === 'cliente' && propia.servidor_url) {
      // The till's id for its server, the same for every window of the till
      // (an id this browser already used is kept, with its session and drawer).
      // Without an offline database the id is the one this browser keeps.
      const id = await ejecutar('obtener_id_terminal', { propuesto: idTerminalDeEsteNavegador() }, { local: true, avisoError: null });
      if (id.ok) fijarIdTerminal(id.datos);
      // What this till does not do, as its back end says: the page offers none of it.
      const fuera = await ejecutar('comandos_fuera_de_la_caja', {}, { local: true, avisoError: null });
      if (fuera.ok) fijarFueraDeEstaCaja(fuera.datos);
      configurarModoRed('cliente', propia.servidor_url);
      iniciarModoCliente({
        establecimiento: propia.terminal_establecimiento || '001',
        puntoEmision: propia.terminal_punto_emision || '001',
      });
    }
  } catch {
    // A terminal whose settings cannot be read starts local.
  }
  const [s, c] = await Promise.allSettled([obtenerSesionActual(), recargarConfig()]);
  if (s.status === 'rejected') return { sesion: null, tabsEnabled: true };
  if (c.status === 'rejected') {
    // A client till whose server is away works with its own settings until
    // the server answers again.
    if (!enModoCliente() || !propia) return { sesion: null, tabsEnabled: true };
    setEstado({ config: propia });
    return { sesion: s.value ?? null, tabsEnabled: propia.tabs_enabled !== '0' };
  }
  return { sesion: s.value ?? null, tabsEnabled: c.value?.tabs_enabled !== '0' };
}

function PantallaInicio() {
  return (
    <div className="pantalla-inicio" role="status">
      <div className="marca">ZARQUENTOVILA</div>
      <div className="pantalla-inicio-texto">
        <span className="spinner" aria-hidden="true" />
        Cargando...
      </div>
    </div>
  );
}

// Sign-in screen or frame; each sign-in builds a new frame, so one user's
// tabs and screens never show for another.
function Raiz({ tabsEnabled }: { tabsEnabled: boolean }) {
  const { sesion } = useSesion();
  const ingresos = useRef(0);
  const anterior = useRef<SesionActiva | null>(null);
  if (sesion !== anterior.current) {
    if (sesion) ingresos.current += 1;
    anterior.current = sesion;
  }
  if (!sesion) return <Login />;
  return <Frame key={`${sesion.usuario_id}-${ingresos.current}`} tabsEnabled={tabsEnabled} />;
}

export default function App() {
  const [inicio, setInicio] = useState<Arranque | null>(null);
  const { ejecutar } = useComando();
  useEffect(() => {
    void arrancar(ejecutar).then(setInicio);
  }, [ejecutar]);

  return (
    <ErrorBoundary>
      {inicio === null ? (
        <PantallaInicio />
      ) : (
        <ToastProvider>
          <SesionProvider inicial={inicio.sesion}>
            <Raiz tabsEnabled={inicio.tabsEnabled} />
          </SesionProvider>
        </ToastProvider>
      )}
    </ErrorBoundary>
  );
}
