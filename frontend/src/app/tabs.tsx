// Internal tabs: several screens open at once, each keeping its state while
// hidden. The set belongs to the signed-in user and lasts for the page's session.
import { createContext, useCallback, useContext, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from 'react';
import { pestanaPara, type Pestana } from './rutas';

export const MAX_TABS = 8;
const HOME: Pestana = pestanaPara('/')!;

export function claveTabs(usuarioId: number): string {
  return `zarquentovila-tabs-state-v1-${usuarioId}`;
}

export interface EstadoTabs {
  tabs: Pestana[];
  activeId: string | null;
  activationVersion: Record<string, number>;
}

// The stored state for a user, or home alone when missing or unreadable.
export function restaurarTabs(guardado: string | null): EstadoTabs {
  let tabs: Pestana[] = [HOME];
  let activeId: string = '/';
  try {
    const s = guardado ? (JSON.parse(guardado) as { tabs?: unknown; activeId?: unknown }) : null;
    if (s && Array.isArray(s.tabs) && s.tabs.length > 0) {
      const lista = (s.tabs as Pestana[]).filter((t) => t && typeof t.path === 'string');
      if (lista.length > 0) {
        tabs = lista.some((t) => t.path === '/') ? lista : [HOME, ...lista];
        tabs = tabs.map((t) => (t.path === '/' ? { ...t, pinned: true } : t));
        activeId = typeof s.activeId === 'string' ? s.activeId : '/';
      }
    }
  } catch {
    // Unreadable: home alone.
  }
  return { tabs, activeId, activationVersion: { [activeId]: 1 } };
}

type Accion = { tipo: 'abrir'; tab: Pestana } | { tipo: 'cerrar'; path: string } | { tipo: 'activar'; path: string | null };

function activar(s: EstadoTabs, path: string | null): EstadoTabs {
  if (path === s.activeId) return s;
  const activationVersion = path ? { ...s.activationVersion, [path]: (s.activationVersion[path] ?? 0) + 1 } : s.activationVersion;
  return { ...s, activeId: path, activationVersion };
}

export function reducirTabs(s: EstadoTabs, a: Accion): EstadoTabs {
  switch (a.tipo) {
    case 'abrir': {
      let tabs = s.tabs;
      if (!tabs.some((t) => t.path === a.tab.path)) {
        if (tabs.length < MAX_TABS) {
          tabs = [...tabs, a.tab];
        } else {
          // Replace the last tab that is neither pinned, nor active, nor the first.
          let i = -1;
          for (let k = tabs.length - 1; k > 0; k--) {
            if (!tabs[k].pinned && tabs[k].path !== s.activeId) {
              i = k;
              break;
            }
          }
          if (i >= 0) {
            tabs = tabs.map((t, k) => (k === i ? a.tab : t));
          } else {
            console.warn('[Tabs] Excedido el máximo de', MAX_TABS, 'tabs.');
            tabs = [...tabs, a.tab];
          }
        }
      }
      return activar({ ...s, tabs }, a.tab.path);
    }
    case 'cerrar': {
      const i = s.tabs.findIndex((t) => t.path === a.path);
      if (i < 0 || s.tabs[i].pinned) return s;
      const tabs = s.tabs.filter((_, k) => k !== i);
      const sig = { ...s, tabs };
      if (s.activeId !== a.path) return sig;
      const anterior = tabs[i - 1] ?? tabs[0];
      return activar(sig, anterior ? anterior.path : null);
    }
    case 'activar':
      return activar(s, a.path);
  }
}

export interface TabsValor {
  enabled: boolean;
  tabs: Pestana[];
  activeId: string | null;
  activationVersion: Record<string, number>;
  openOrSwitch: (tab: Pestana) => void;
  close: (path: string) => void;
  setActive: (path: string) => void;
  isActive: (path: string) => boolean;
}

// Outside a holder: tabs off, nothing open, every screen visible.
const SIN_TABS: TabsValor = {
  enabled: false,
  tabs: [],
  activeId: null,
  activationVersion: {},
  openOrSwitch: () => {},
  close: () => {},
  setActive: () => {},
  isActive: () => true,
};

const TabsContext = createContext<TabsValor>(SIN_TABS);

export function useTabs(): TabsValor {
  return useContext(TabsContext);
}

export function TabsProvider({ usuarioId, enabled, children }: { usuarioId: number; enabled: boolean; children: ReactNode }) {
  const clave = claveTabs(usuarioId);
  const [estado, dispatch] = useReducer(reducirTabs, clave, (k) => {
    let guardado: string | null = null;
    try {
      guardado = sessionStorage.getItem(k);
    } catch {
      guardado = null;
    }
    return restaurarTabs(guardado);
  });

  useEffect(() => {
    try {
      sessionStorage.setItem(clave, JSON.stringify({ tabs: estado.tabs, activeId: estado.activeId }));
    } catch {
      // The tabs keep working in memory.
    }
  }, [clave, estado.tabs, estado.activeId]);

  const openOrSwitch = useCallback((tab: Pestana) => dispatch({ tipo: 'abrir', tab }), []);
  const close = useCallback((path: string) => dispatch({ tipo: 'cerrar', path }), []);
  const setActive = useCallback((path: string) => dispatch({ tipo: 'activar', path }), []);

  const valor = useMemo<TabsValor>(
    () =>
      enabled
        ? {
            enabled,
            tabs: estado.tabs,
            activeId: estado.activeId,
            activationVersion: estado.activationVersion,
            openOrSwitch,
            close,
            setActive,
            isActive: (p: string) => estado.activeId === p,
          }
        : SIN_TABS,
    [enabled, estado, openOrSwitch, close, setActive],
  );
  return <TabsContext.Provider value={valor}>{children}</TabsContext.Provider>;
}

// Runs `accion` each time the tab of `path` becomes active, and once when the
// screen is built in a tab that has already been active.
export function useRefrescarAlActivar(path: string, accion: () => void): void {
  const { enabled, activationVersion } = useTabs();
  const v = activationVersion[path] ?? 0;
  const ref = useRef(accion);
  ref.current = accion;
  useEffect(() => {
    if (enabled && v > 0) ref.current();
  }, [enabled, v]);
}

// Whether a screen is on view: always with tabs off; with tabs on, whether its
// tab is the active one (without a path, whether any tab is).
export function useEsVisible(path?: string): boolean {
  const { enabled, activeId } = useTabs();
  if (!enabled) return true;
  return path === undefined ? activeId !== null : activeId === path;
}

// Whether the screen of `path` is on view, and whether it has ever been (its
// readings wait for that); `releer` runs each later time it comes into view.
// A screen kept in a tab so reads nothing while it has never been on view: a
// large catalogue is tens of megabytes, not worth reading behind another tab.
export function useLecturaAlVer(path: string, releer: () => void): { visible: boolean; visto: boolean } {
  const visible = useEsVisible(path);
  const [visto, setVisto] = useState(visible);
  const antes = useRef(visible);
  const ultima = useRef(releer);
  ultima.current = releer;
  useEffect(() => {
    const estaba = antes.current;
    antes.current = visible;
    if (!visible) return;
    if (!visto) setVisto(true);
    else if (!estaba) ultima.current();
  }, [visible, visto]);
  return { visible, visto };
}

// Runs `accion` every `intervaloMs` while the screen's tab is active; with
// `alReactivar`, also once each time the tab becomes active again.
export function usePollingActivo(accion: () => unknown, intervaloMs: number, path: string, alReactivar = false): void {
  const visible = useEsVisible(path);
  const ref = useRef(accion);
  ref.current = accion;
  const yaActivo = useRef(false);
  useEffect(() => {
    if (!visible) return;
    if (yaActivo.current && alReactivar) {
      try {
        Promise.resolve(ref.current()).catch(() => {});
      } catch {
        // An error of the re-activation run is ignored.
      }
    }
    yaActivo.current = true;
    const t = window.setInterval(() => void ref.current(), intervaloMs);
    return () => window.clearInterval(t);
  }, [visible, intervaloMs, alReactivar]);
}

export { pestanaPara };
