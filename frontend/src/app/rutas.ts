// What the frame reads from the screen list: who may open a path, the side
// bar's entries, the tab of a path, the header's title and the keys.
import type { Config, SesionActiva } from '../api/comandos';
import { PANTALLAS, type Acceso, type EntradaMenu, type Grupo, type Pantalla } from './pantallas';
import { esAdmin, seHaceEnEstaCaja, tienePermiso } from './permisos';

export const PRODUCTO = 'Zarquentovila Punto de Venta';
export const VERSION = '2.6.33';

const POR_PATH: ReadonlyMap<string, Pantalla> = new Map(PANTALLAS.map((p) => [p.path, p]));

export function pantallaDe(path: string): Pantalla | undefined {
  return POR_PATH.get(path);
}

// Whether the signed-in user meets `acceso`. Permission keys are looked up in
// the list the back end sent at sign-in, which holds every key for an
// administrator.
export function cumpleAcceso(sesion: SesionActiva | null, acceso: Acceso): boolean {
  if (!sesion) return false;
  if (acceso === 'todos') return true;
  if (acceso === 'admin') return esAdmin(sesion);
  return acceso.some((k) => tienePermiso(sesion, k));
}

// Whether this terminal shows the screen at all: a client till does not
// offer a screen whose data its back end says are worked at the main till.
function seOfreceAqui(p: Pantalla): boolean {
  return p.comando === undefined || seHaceEnEstaCaja(p.comando);
}

// Whether the signed-in user may open `ruta`. A path that is not a screen's
// is not refused here: it simply shows the home screen.
export function puedeAbrir(sesion: SesionActiva | null, ruta: string): boolean {
  if (!sesion) return false;
  const p = pantallaDe(ruta);
  return p === undefined || (cumpleAcceso(sesion, p.acceso) && seOfreceAqui(p));
}

export interface EntradaVisible {
  path: string;
  label: string;
  tecla?: string;
  grupo: Grupo;
  icono: EntradaMenu['icono'];
}

// The side-bar entries this user sees, in order, given the settings.
export function entradasVisibles(sesion: SesionActiva | null, config: Config): EntradaVisible[] {
  const out: EntradaVisible[] = [];
  for (const p of PANTALLAS) {
    const m = p.menu;
    if (!m) continue;
    if (!cumpleAcceso(sesion, m.acceso ?? p.acceso) || !seOfreceAqui(p)) continue;
    if (m.modulo !== undefined && config[m.modulo] !== '1') continue;
    out.push({ path: p.path, label: m.etiqueta ?? p.titulo, tecla: p.tecla, grupo: m.grupo, icono: m.icono });
  }
  return out;
}

export interface Pestana {
  path: string;
  title: string;
  icon: string;
  pinned: boolean;
}

// The tab of a screen's path; none for any other path.
export function pestanaPara(path: string): Pestana | null {
  const p = pantallaDe(path);
  return p ? { path, title: p.titulo, icon: p.icono, pinned: path === '/' } : null;
}

// The title the header shows for a path: the screen's own header title, its
// side-bar label or its title; for a path that is no screen's, its last
// segment with a capital.
export function tituloRuta(ruta: string): string {
  const p = pantallaDe(ruta);
  if (p) return p.encabezado ?? p.menu?.etiqueta ?? p.titulo;
  const partes = ruta.split('/').filter(Boolean);
  const ultimo = partes[partes.length - 1] ?? '';
  return ultimo ? ultimo.charAt(0).toUpperCase() + ultimo.slice(1) : 'Inicio';
}

// A screen's title with its key, as tips show it ("Caja (F5)").
export function tituloConTecla(path: string): string {
  const p = pantallaDe(path);
  if (!p) return tituloRuta(path);
  return p.tecla ? `${p.titulo} (${p.tecla})` : p.titulo;
}

export interface TeclaPantalla {
  tecla: string;
  path: string;
  salvoCajero: boolean;
}

// The function keys that go to a screen.
export const TECLAS_PANTALLA: readonly TeclaPantalla[] = PANTALLAS.flatMap((p) =>
  p.tecla ? [{ tecla: p.tecla, path: p.path, salvoCajero: p.teclaSalvoCajero === true }] : [],
);
