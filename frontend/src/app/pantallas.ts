// Every screen of the page, once: its path, who may open it, its tab, its
// side-bar entry, its key and its code. The routes, the side bar, the tab
// titles, the header's title and the global keys are all read from this list
// (rutas.ts); nothing else names a screen.
import {
  Banknote,
  BookOpenCheck,
  CalendarClock,
  ChartNoAxesCombined,
  ChefHat,
  CreditCard,
  HandCoins,
  Hash,
  House,
  Landmark,
  Package,
  Receipt,
  ShoppingBag,
  ShoppingCart,
  Truck,
  Users,
  UtensilsCrossed,
  Warehouse,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { NombreComando } from '../api/comandos';

// Who may do something: every signed-in user, administrators only, or
// whoever holds any one of the listed permission keys.
export type Acceso = 'todos' | 'admin' | readonly string[];

export type Grupo = 'principal' | 'ventas' | 'gestion' | 'compras' | 'operaciones' | 'restaurante' | 'contabilidad' | 'analitica';

// The side bar's groups, in their order.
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
  grupo: Grupo;
  icono: LucideIcon;
  // The label when it is not the screen's title.
  etiqueta?: string;
  // Who sees the entry, when that is narrower than who may open the screen.
  acceso?: Acceso;
  // A setting that must be "1" for anyone to see the entry (an optional module).
  modulo?: string;
}

export interface Pantalla {
  path: string;
  acceso: Acceso;
  // The tab's title and pictogram; by default also the entry's label and the header's title.
  titulo: string;
  icono: string;
  // The header's title when it is neither the entry's label nor the title.
  encabezado?: string;
  // The function key that goes to the screen.
  tecla?: string;
  // The key does nothing for a CAJERO.
  teclaSalvoCajero?: boolean;
  // The side-bar entry; a screen without one is reached from the header or by a key.
  menu?: EntradaMenu;
  // The command that shows the screen's data or that its work is made of,
  // when a client till may not do it: the till then offers no such screen (its
  // back end names what it refuses).
  comando?: NombreComando;
  // The screen's code, loaded the first time it is shown, for example
  //   componente: lazy(() => import('../screens/CajaPage/CajaPage')),
  // Without it the screen shows the "not available yet" panel.
  componente?: LazyExoticComponent<ComponentType>;
}

// In side-bar order within each group.
export const PANTALLAS: readonly Pantalla[] = [
  {
    path: '/',
    acceso: 'todos',
    titulo: 'Inicio',
    icono: '🏠',
    menu: { grupo: 'principal', icono: House },
    componente: lazy(() => import('../screens/Dashboard/DashboardPage')),
  },
  {
    path: '/pos',
    acceso: 'todos',
    titulo: 'Venta',
    icono: '🛒',
    tecla: 'F1',
    menu: { grupo: 'ventas', icono: ShoppingCart },
    componente: lazy(() => import('../screens/PuntoDeVenta/PuntoDeVentaPage')),
  },
  { path: '/caja', acceso: 'todos', titulo: 'Caja', icono: '💵', tecla: 'F5', componente: lazy(() => import('../screens/Caja/CajaPage')) },
  {
    path: '/ventas',
    acceso: 'todos',
    titulo: 'Ventas',
    icono: '🧾',
    tecla: 'F4',
    menu: { grupo: 'ventas', icono: Receipt },
    componente: lazy(() => import('../screens/Ventas/VentasDia')),
  },
  {
    path: '/cuentas',
    comando: 'resumen_deudores',
    acceso: 'todos',
    titulo: 'Cobrar',
    icono: '💰',
    tecla: 'F8',
    menu: { grupo: 'ventas', icono: HandCoins },
    componente: lazy(() => import('../screens/Cobros/CuentasPage')),
  },
  {
    path: '/guias',
    comando: 'listar_guias_remision',
    acceso: ['ver_guias'],
    titulo: 'Notas de Entrega',
    icono: '🚚',
    menu: { grupo: 'ventas', icono: Truck },
    componente: lazy(() => import('../screens/Guias/GuiasRemisionPage')),
  },
  {
    path: '/productos',
    comando: 'guardar_producto_completo',
    acceso: ['gestionar_productos'],
    titulo: 'Productos',
    icono: '📦',
    tecla: 'F2',
    teclaSalvoCajero: true,
    menu: { grupo: 'gestion', icono: Package },
    componente: lazy(() => import('../screens/Productos/Productos')),
  },
  {
    path: '/clientes',
    comando: 'actualizar_cliente',
    acceso: ['gestionar_clientes'],
    titulo: 'Clientes',
    icono: '👥',
    tecla: 'F3',
    teclaSalvoCajero: true,
    menu: { grupo: 'gestion', icono: Users },
    componente: lazy(() => import('../screens/Clientes/Clientes')),
  },
  {
    path: '/inventario',
    acceso: ['gestionar_inventario'],
    titulo: 'Inventario',
    icono: '📊',
    encabezado: 'Inventario / Kardex',
    menu: { grupo: 'gestion', icono: Warehouse },
    componente: lazy(() => import('../screens/Inventario/InventarioPage')),
  },
  {
    path: '/series',
    comando: 'listar_series_producto',
    acceso: ['gestionar_inventario'],
    titulo: 'Series',
    icono: '🔢',
    menu: { grupo: 'gestion', icono: Hash, modulo: 'modulo_series_activo' },
    componente: lazy(() => import('../screens/Series/SeriesPage')),
  },
  {
    path: '/caducidad',
    comando: 'alertas_caducidad',
    acceso: ['gestionar_inventario'],
    titulo: 'Caducidad',
    icono: '📅',
    menu: { grupo: 'gestion', icono: CalendarClock, modulo: 'modulo_caducidad' },
    componente: lazy(() => import('../screens/Caducidad/CaducidadPage')),
  },
  {
    path: '/compras',
    comando: 'listar_proveedores',
    acceso: ['gestionar_compras'],
    titulo: 'Compras',
    icono: '🛍',
    encabezado: 'Compras / Proveedores',
    menu: { grupo: 'compras', icono: ShoppingBag },
    componente: lazy(() => import('../screens/Compras/ComprasPage')),
  },
  {
    path: '/pagar',
    comando: 'totales_acreedores',
    acceso: ['gestionar_compras'],
    titulo: 'Pagar',
    icono: '💳',
    encabezado: 'Cuentas por Pagar',
    menu: { grupo: 'compras', icono: CreditCard },
    componente: lazy(() => import('../screens/CuentasPagar/PagarPage')),
  },
  {
    path: '/movimientos-bancarios',
    comando: 'listar_movimientos_bancarios',
    acceso: ['ver_movimientos_bancarios'],
    titulo: 'Bancos',
    icono: '🏦',
    menu: { grupo: 'compras', icono: Landmark },
    componente: lazy(() => import('../screens/Bancos/MovimientosBancariosPage')),
  },
  {
    path: '/gastos',
    acceso: ['gestionar_gastos'],
    titulo: 'Gastos',
    icono: '💸',
    tecla: 'F7',
    teclaSalvoCajero: true,
    menu: { grupo: 'operaciones', icono: Banknote },
    componente: lazy(() => import('../screens/Gastos/GastosPage')),
  },
  {
    path: '/servicio-tecnico',
    comando: 'st_agregar_item_orden',
    acceso: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'],
    titulo: 'Servicio',
    icono: '🔧',
    menu: { grupo: 'operaciones', icono: Wrench, modulo: 'modulo_servicio_tecnico' },
    componente: lazy(() => import('../screens/ServicioTecnico/ServicioTecnicoPage')),
  },
  {
    path: '/mesas',
    acceso: 'todos',
    titulo: 'Mesas',
    icono: '🍴',
    menu: { grupo: 'restaurante', icono: UtensilsCrossed },
    componente: lazy(() => import('../screens/Restaurante/MesasPage')),
  },
  {
    path: '/cocina',
    acceso: 'todos',
    titulo: 'Cocina',
    icono: '🍳',
    menu: { grupo: 'restaurante', icono: ChefHat },
    componente: lazy(() => import('../screens/Restaurante/CocinaPage')),
  },
  {
    path: '/contabilidad',
    comando: 'contabilidad_listar_retenciones',
    acceso: ['gestionar_compras', 'crear_nota_credito'],
    titulo: 'Contabilidad',
    icono: '🧮',
    menu: { grupo: 'contabilidad', icono: BookOpenCheck, etiqueta: 'Documentos SRI' },
    componente: lazy(() => import('../screens/Contabilidad/ContabilidadPage')),
  },
  {
    path: '/reportes',
    acceso: ['ver_reportes'],
    titulo: 'Reportes',
    icono: '📈',
    menu: { grupo: 'analitica', icono: ChartNoAxesCombined },
    componente: lazy(() => import('../screens/Reportes/ReportesPage')),
  },
  {
    path: '/config-mesas',
    comando: 'rest_crear_zona',
    acceso: 'admin',
    titulo: 'Config Mesas',
    icono: '⚙',
    encabezado: 'Configuración de Mesas',
    componente: lazy(() => import('../screens/Restaurante/ConfigMesasPage')),
  },
  {
    path: '/config',
    acceso: 'admin',
    titulo: 'Configuración',
    icono: '⚙',
    tecla: 'F6',
    teclaSalvoCajero: true,
    componente: lazy(() => import('../screens/Configuracion/Configuracion')),
  },
];
