// State that several parts of the page share: the path shown, the theme, the
// side bar's width, and the settings (filled and refreshed by api/config.ts).
// A tiny external store read through React's useSyncExternalStore.
import { useSyncExternalStore } from 'react';
import type { Config } from './api/comandos';

export type Tema = 'light' | 'dark';

export interface EstadoCompartido {
  ruta: string;
  tema: Tema;
  sidebarExpandido: boolean;
  // The settings as last read; empty until the first reading, and after a
  // failed reading at sign-in (every setting then takes its default).
  config: Config;
  online: boolean;
  pendientes: number;
}

const CLAVE_TEMA = 'zarquentovila-theme';
const CLAVE_SIDEBAR = 'zarquentovila-sidebar-expandido';

function leerStorage(clave: string): string | null {
  try {
    return localStorage.getItem(clave);
  } catch {
    return null;
  }
}

function escribirStorage(clave: string, valor: string): void {
  try {
    localStorage.setItem(clave, valor);
  } catch {
    // Storage full or blocked: the choice lasts for this page only.
  }
}

let estado: EstadoCompartido = {
  ruta: window.location.pathname || '/',
  tema: leerStorage(CLAVE_TEMA) === 'dark' ? 'dark' : 'light',
  sidebarExpandido: leerStorage(CLAVE_SIDEBAR) === '1',
  config: {},
  online: true,
  pendientes: 0,
};

const suscriptores = new Set<() => void>();

export function getEstado(): EstadoCompartido {
  return estado;
}

export function setEstado(cambio: Partial<EstadoCompartido>): void {
  estado = { ...estado, ...cambio };
  for (const fn of [...suscriptores]) fn();
}

function suscribir(fn: () => void): () => void {
  suscriptores.add(fn);
  return () => suscriptores.delete(fn);
}

export function useEstado<T>(selector: (e: EstadoCompartido) => T): T {
  return useSyncExternalStore(suscribir, () => selector(estado));
}

// ---------------------------------------------------------------- theme and side bar

export function aplicarTema(tema: Tema): void {
  document.documentElement.setAttribute('data-theme', tema);
}

export function setTema(tema: Tema): void {
  escribirStorage(CLAVE_TEMA, tema);
  aplicarTema(tema);
  setEstado({ tema });
}

export function setSidebarExpandido(expandido: boolean): void {
  escribirStorage(CLAVE_SIDEBAR, expandido ? '1' : '0');
  setEstado({ sidebarExpandido: expandido });
}

// ---------------------------------------------------------------- navigation

window.addEventListener('popstate', () => setEstado({ ruta: window.location.pathname || '/' }));

// Moves the window to `ruta` (a new history entry, or in place with replace).
// A query after the path (a screen's starting filters) stays in the window's
// address for the screen to read; the shared path is the screen's alone.
export function navegar(ruta: string, opciones: { replace?: boolean } = {}): void {
  const path = ruta.split('?')[0] || '/';
  if (ruta === window.location.pathname + window.location.search && path === estado.ruta) return;
  if (opciones.replace) history.replaceState(null, '', ruta);
  else history.pushState(null, '', ruta);
  setEstado({ ruta: path });
}

export function useRuta(): string {
  return useEstado((e) => e.ruta);
}

// ---------------------------------------------------------------- settings

export function useConfig(): Config {
  return useEstado((e) => e.config);
}
