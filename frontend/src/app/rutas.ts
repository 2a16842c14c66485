// Every screen's path, who may open it, the side-bar entries and the tab titles.
import type { SesionActiva } from '../bridge';
import { tienePermiso } from './permisos';

export const PRODUCTO = 'Zarquentovila Punto de Venta';
export const VERSION = '2.6.33';

// Who may open a path: everyone signed in, administrators only, or any one of
// the listed permissions.
type Acceso = 'todos' | 'admin' | readonly string[];

export const RUTAS: Record<string, Acceso> = {
  '/': 'todos',
  '/pos': 'todos',
  '/caja': 'todos',
  '/ventas': 'todos',
  '/cuentas': 'todos',
  '/productos': ['gestionar_productos'],
  '/clientes': ['gestionar_clientes'],
  '/guias': ['ver_guias'],
  '/gastos': ['gestionar_gastos'],
  '/compras': ['gestionar_compras'],
  '/pagar': ['gestionar_compras'],
  '/movimientos-bancarios': ['ver_movimientos_bancarios'],
  '/inventario': ['gestionar_inventario'],
  '/series': ['gestionar_inventario'],
  '/caducidad': ['gestionar_inventario'],
  '/servicio-tecnico': ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'],
  '/reportes': ['ver_reportes'],
  '/contabilidad': 'todos',
  '/mesas': 'todos',
  '/cocina': 'todos',
  '/config-mesas': 'admin',
  '/config': 'admin',
};

// Whether the signed-in user may open `ruta`. A path that is not a screen's
// is not refused here: it simply shows the home screen.
export function puedeAbrir(sesion: SesionActiva | null, ruta: string): boolean {
  if (!sesion) return false;
  const acceso = RUTAS[ruta];
  if (acceso === undefined) return true;
  if (sesion.rol === 'ADMIN') return true;
  if (acceso === 'todos') return true;
  if (acceso === 'admin') return false;
  return acceso.some((k) => tienePermiso(sesion, k));
}

export type Grupo = 'principal' | 'ventas' | 'gestion' | 'compras' | 'operaciones' | 'restaurante' | 'contabilidad' | 'analitica';

export const GRUPOS: { id: Grupo; etiqueta: string }[] = [
  { id: 'principal', etiqueta: 'PRINCIPAL' },
  { id: 'ventas', etiqueta: 'VENTAS' },
  { id: 'gestion', etiqueta: 'GESTIÓN' },
  { id: 'compras', etiqueta: 'COMPRAS' },
  { id: 'operaciones', etiqueta: 'OPERACIONES' },
  { id: 'restaurante', etiqueta: 'RESTAURANTE' },
  { id: 'contabilidad', etiqueta: 'CONTABILIDAD' },
  { id: 'analitica', etiqueta: 'ANALÍTICA' },
];

export interface EntradaMenu {
  path: string;
  label: string;
  tecla?: string;
  todos: boolean;
  permiso?: string;
  permisoAlterno?: string;
  grupo: Grupo;
}

export const MENU: EntradaMenu[] = [
  { path: '/', label: 'Inicio', todos: true, grupo: 'principal' },
  { path: '/pos', label: 'Venta', tecla: 'F1', todos: true, grupo: 'ventas' },
  { path: '/ventas', label: 'Ventas', tecla: 'F4', todos: true, grupo: 'ventas' },
  { path: '/cuentas', label: 'Cobrar', tecla: 'F8', todos: true, grupo: 'ventas' },
  { path: '/guias', label: 'Notas de Entrega', todos: false, permiso: 'ver_guias', grupo: 'ventas' },
  { path: '/productos', label: 'Productos', tecla: 'F2', todos: false, permiso: 'gestionar_productos', grupo: 'gestion' },
  { path: '/clientes', label: 'Clientes', tecla: 'F3', todos: false, permiso: 'gestionar_clientes', grupo: 'gestion' },
  { path: '/inventario', label: 'Inventario', todos: false, permiso: 'gestionar_inventario', grupo: 'gestion' },
  { path: '/series', label: 'Series', todos: false, permiso: 'gestionar_inventario', grupo: 'gestion' },
  { path: '/caducidad', label: 'Caducidad', todos: false, permiso: 'gestionar_inventario', grupo: 'gestion' },
  { path: '/compras', label: 'Compras', todos: false, permiso: 'gestionar_compras', grupo: 'compras' },
  { path: '/pagar', label: 'Pagar', todos: false, permiso: 'gestionar_compras', grupo: 'compras' },
  { path: '/movimientos-bancarios', label: 'Bancos', todos: false, permiso: 'ver_movimientos_bancarios', grupo: 'compras' },
  { path: '/gastos', label: 'Gastos', tecla: 'F7', todos: false, permiso: 'gestionar_gastos', grupo: 'operaciones' },
  {
    path: '/servicio-tecnico',
    label: 'Servicio',
    todos: false,
    permiso: 'gestionar_servicio_tecnico',
    permisoAlterno: 'ver_servicio_tecnico',
    grupo: 'operaciones',
  },
  { path: '/mesas', label: 'Mesas', todos: true, grupo: 'restaurante' },
  { path: '/cocina', label: 'Cocina', todos: true, grupo: 'restaurante' },
  { path: '/contabilidad', label: 'Documentos SRI', todos: false, permiso: 'gestionar_compras', grupo: 'contabilidad' },
  { path: '/reportes', label: 'Reportes', todos: false, permiso: 'ver_reportes', grupo: 'analitica' },
];

// The side-bar entries this user sees, given the settings read for the frame.
export function entradasVisibles(sesion: SesionActiva | null, config: Record<string, string>): EntradaMenu[] {
  const admin = sesion?.rol === 'ADMIN';
  return MENU.filter((e) => {
    if (!admin && !e.todos) {
      const ok =
        (e.permiso !== undefined && tienePermiso(sesion, e.permiso)) ||
        (e.permisoAlterno !== undefined && tienePermiso(sesion, e.permisoAlterno));
      if (!ok) return false;
    }
    if (e.path === '/series') return config.modulo_series_activo === '1';
    if (e.path === '/caducidad') return config.modulo_caducidad === '1';
    if (e.path === '/servicio-tecnico') return config.modulo_servicio_tecnico === '1';
    return true;
  });
}

export interface Pestana {
  path: string;
  title: string;
  icon: string;
  pinned: boolean;
}

// Titles and pictograms of the internal tabs; a path missing here never gets a tab.
export const TITULOS_TAB: Record<string, { title: string; icon: string }> = {
  '/': { title: 'Inicio', icon: '🏠' },
  '/pos': { title: 'Venta', icon: '🛒' },
  '/caja': { title: 'Caja', icon: '💵' },
  '/ventas': { title: 'Ventas', icon: '🧾' },
  '/cuentas': { title: 'Cobrar', icon: '💰' },
  '/productos': { title: 'Productos', icon: '📦' },
  '/clientes': { title: 'Clientes', icon: '👥' },
  '/guias': { title: 'Notas de Entrega', icon: '🚚' },
  '/gastos': { title: 'Gastos', icon: '💸' },
  '/compras': { title: 'Compras', icon: '🛍' },
  '/pagar': { title: 'Pagar', icon: '💳' },
  '/movimientos-bancarios': { title: 'Bancos', icon: '🏦' },
  '/inventario': { title: 'Inventario', icon: '📊' },
  '/series': { title: 'Series', icon: '🔢' },
  '/caducidad': { title: 'Caducidad', icon: '📅' },
  '/servicio-tecnico': { title: 'Servicio', icon: '🔧' },
  '/contabilidad': { title: 'Contabilidad', icon: '🧮' },
  '/reportes': { title: 'Reportes', icon: '📈' },
  '/mesas': { title: 'Mesas', icon: '🍴' },
  '/cocina': { title: 'Cocina', icon: '🍳' },
  '/config-mesas': { title: 'Config Mesas', icon: '⚙' },
  '/config': { title: 'Configuración', icon: '⚙' },
};

export function pestanaPara(path: string): Pestana | null {
  const t = TITULOS_TAB[path];
  return t ? { path, title: t.title, icon: t.icon, pinned: path === '/' } : null;
}

// The title the header shows for a path.
export function tituloRuta(ruta: string): string {
  if (ruta === '/') return 'Inicio';
  if (ruta === '/caja') return 'Caja';
  if (ruta === '/config') return 'Configuración';
  if (ruta === '/config-mesas') return 'Configuración de Mesas';
  const e = MENU.find((m) => m.path === ruta);
  if (e) return e.label;
  const partes = ruta.split('/').filter(Boolean);
  const ultimo = partes[partes.length - 1] ?? '';
  return ultimo ? ultimo.charAt(0).toUpperCase() + ultimo.slice(1) : 'Inicio';
}
