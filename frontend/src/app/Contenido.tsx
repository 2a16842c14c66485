// The content area: with tabs on, the tab bar and every open tab's screen
// (only the active one displayed); with tabs off, the one screen of the path.
import { useEffect, useRef } from 'react';
import { navegar, useRuta } from '../store';
import Pantalla from './Pantalla';
import { puedeAbrir, pestanaPara } from './rutas';
import { useSesion } from './sesion';
import { useTabs } from './tabs';

// Scrolls the bar just enough to show the whole active tab.
function mostrarActiva(barra: HTMLElement) {
  const activa = barra.querySelector<HTMLElement>('.tab.activa');
  if (!activa) return;
  const b = barra.getBoundingClientRect();
  const t = activa.getBoundingClientRect();
  const margen = 12;
  if (t.left < b.left + margen) barra.scrollLeft -= b.left + margen - t.left;
  else if (t.right > b.right - margen) barra.scrollLeft += t.right - (b.right - margen);
}

function TabBar() {
  const { tabs, activeId, close, setActive } = useTabs();
  const barra = useRef<HTMLDivElement>(null);
  const visible = tabs.length > 1;

  // The active tab stays in view when it changes, when tabs come and go, and
  // when the bar gets narrower (a smaller window, the side bar expanding).
  useEffect(() => {
    const el = barra.current;
    if (!el) return;
    mostrarActiva(el);
    const obs = new ResizeObserver(() => mostrarActiva(el));
    obs.observe(el);
    return () => obs.disconnect();
  }, [activeId, tabs, visible]);

  if (!visible) return null;

  const cerrar = (path: string) => {
    const eraActiva = activeId === path;
    close(path);
    if (eraActiva) {
      const primera = tabs.find((t) => t.path !== path);
      if (primera) setActive(primera.path);
    }
  };

  return (
    <div className="tabbar" role="tablist" ref={barra}>
      {tabs.map((t) => (
        <div
          key={t.path}
          role="tab"
          aria-selected={t.path === activeId}
          className={`tab${t.path === activeId ? ' activa' : ''}`}
          title={t.title}
          data-path={t.path}
          onClick={() => setActive(t.path)}
          onMouseDown={(e) => {
            if (e.button === 1 && !t.pinned) e.preventDefault();
          }}
          onAuxClick={(e) => {
            if (e.button === 1 && !t.pinned) cerrar(t.path);
          }}
        >
          <span className="tab-icono">{t.icon}</span>
          <span className="tab-titulo">{t.title}</span>
          {!t.pinned && (
            <button
              type="button"
              className="tab-cerrar"
              title="Cerrar pestaña"
              aria-label="Cerrar pestaña"
              onClick={(e) => {
                e.stopPropagation();
                cerrar(t.path);
              }}
            >
              ✕
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

function TabHost() {
  const ruta = useRuta();
  const { sesion } = useSesion();
  const { tabs, activeId, openOrSwitch, setActive } = useTabs();
  const ultimaRuta = useRef<string | null>(null);
  const activaAnterior = useRef(activeId);

  // The window's path decides which tab is active.
  useEffect(() => {
    if (ruta === ultimaRuta.current) return;
    ultimaRuta.current = ruta;
    if (!puedeAbrir(sesion, ruta)) {
      navegar('/', { replace: true });
      return;
    }
    if (tabs.some((t) => t.path === ruta)) {
      setActive(ruta);
      return;
    }
    const tab = pestanaPara(ruta);
    if (tab) openOrSwitch(tab);
    else navegar('/', { replace: true });
  }, [ruta, sesion, tabs, openOrSwitch, setActive]);

  // A tab activated by other means (a click, closing the active one) moves the window.
  useEffect(() => {
    if (activeId === activaAnterior.current) return;
    activaAnterior.current = activeId;
    if (activeId && activeId !== ruta) {
      ultimaRuta.current = activeId;
      navegar(activeId, { replace: true });
    }
  }, [activeId, ruta]);

  return (
    <>
      <TabBar />
      <div className="tab-paneles">
        {tabs.map((t) => (
          <div key={t.path} className="tab-panel" hidden={t.path !== activeId} data-panel={t.path}>
            <Pantalla ruta={t.path} />
          </div>
        ))}
      </div>
    </>
  );
}

function UnaPantalla() {
  const ruta = useRuta();
  const { sesion } = useSesion();
  const permitido = puedeAbrir(sesion, ruta);
  useEffect(() => {
    if (!permitido) navegar('/', { replace: true });
  }, [permitido]);
  return (
    <div className="tab-paneles">
      <div className="tab-panel">
        <Pantalla ruta={permitido ? ruta : '/'} />
      </div>
    </div>
  );
}

export default function Contenido() {
  const { enabled } = useTabs();
  return <main className="contenido">{enabled ? <TabHost /> : <UnaPantalla />}</main>;
}
