// The export descriptions and CSV files of the sales, purchases, balances,
// inventory and kardex tabs.
import type { ResultadoDe } from '../../api/comandos';
import { d2, etiquetaTipo, fechaCorta, sanear, type Celda, type DescripcionExport } from './reglasReportes';
export type { FilaCxcDetalle, FilaCxpDetalle, KardexProducto, KardexMulti } from '../../api/comandos.gen';
import type { FilaCxcDetalle, FilaCxpDetalle, KardexProducto } from '../../api/comandos.gen';
import { fechaDia } from '../../components/formato';

export type ReporteVentas = ResultadoDe<'reporte_ventas_filtrable'>;
export type FiltrosVentas = ResultadoDe<'reporte_ventas_filtros_disponibles'>;
export type FilaCxc = ResultadoDe<'reporte_cxc_por_cliente'>[number];
export type FilaCxp = ResultadoDe<'reporte_cxp_por_proveedor'>[number];
export type InventarioValorizado = ResultadoDe<'reporte_inventario_valorizado'>;
export type FilaInventario = InventarioValorizado['productos'][number];

export interface FiltroVentas {
  cajero: string;
  formaPago: string;
  tipoDocumento: string;
  categoriaId: number | null;
  incluirAnuladas: boolean;
}

export const FILTRO_VENTAS_VACIO: FiltroVentas = { cajero: '', formaPago: '', tipoDocumento: '', categoriaId: null, incluirAnuladas: false };

// The sales report's arguments: each empty filter as null.
export function argsVentas(desde: string, hasta: string, f: FiltroVentas) {
  return {
    fechaDesde: desde,
    fechaHasta: hasta,
    cajero: f.cajero || null,
    clienteId: null,
    formaPago: f.formaPago || null,
    tipoDocumento: f.tipoDocumento || null,
    categoriaId: f.categoriaId,
    incluirAnuladas: f.incluirAnuladas,
  };
}

// A purchase's date in the es-EC form; a text that is not a date keeps its first 10 characters.
export function fechaCompra(t: string | null | undefined): string {
  if (!t) return '';
  return /^\d{4}-\d{2}-\d{2}/.test(t) ? fechaDia(t) : t.slice(0, 10);
}

const incluye = (t: string | null | undefined, q: string) => (t ?? '').toLowerCase().includes(q.toLowerCase());

// The table's rows: name or identification; the export's: name only.
export function filtrarCxc(filas: readonly FilaCxc[], q: string, soloNombre = false): FilaCxc[] {
  return filas.filter((f) => incluye(f.cliente_nombre, q) || (!soloNombre && incluye(f.identificacion, q)));
}

export function exportCxcLista(filas: readonly FilaCxc[], q: string, hoy: string): DescripcionExport {
  return {
    titulo: 'Cuentas por Cobrar - Por Cliente',
    subtitulo: 'Resumen de saldos pendientes',
    base: `cxc-por-cliente-${hoy}`,
    encabezados: ['Cliente', 'Identificacion', 'Telefono', 'Cuentas', 'Facturado', 'Pagado', 'Saldo', 'Vencido'],
    filas: filtrarCxc(filas, q, true).map((f) => [f.cliente_nombre, f.identificacion ?? '', f.telefono ?? '', String(f.num_cuentas), d2(f.total_facturado), d2(f.total_pagado), d2(f.saldo_pendiente), d2(f.monto_vencido)]),
    numericas: [4, 5, 6, 7],
  };
}

const atraso = (n: number | null | undefined) => ((Number(n) || 0) > 0 ? `+${n}d` : '—');

export function exportCxcDetalle(c: FilaCxc, filas: readonly FilaCxcDetalle[]): DescripcionExport {
  return {
    titulo: `Cuentas por Cobrar - ${c.cliente_nombre}`,
    subtitulo: `ID: ${c.identificacion || '-'} · Tel: ${c.telefono || '-'}`,
    base: `cxc-${sanear(c.cliente_nombre)}`,
    encabezados: ['Venta', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Atraso'],
    filas: filas.map((f) => [f.venta_numero ?? '', (f.venta_fecha ?? '').slice(0, 10), d2(f.monto_total), d2(f.monto_pagado), d2(f.saldo), f.estado ?? '', f.fecha_vencimiento ?? '', atraso(f.dias_atraso)]),
    numericas: [2, 3, 4],
  };
}

export function exportCxpDetalle(p: FilaCxp, filas: readonly FilaCxpDetalle[]): DescripcionExport {
  return {
    titulo: `Cuentas por Pagar - ${p.proveedor_nombre}`,
    subtitulo: `RUC: ${p.ruc || '-'} · Tel: ${p.telefono || '-'}`,
    base: `cxp-${sanear(p.proveedor_nombre)}`,
    encabezados: ['Compra', 'Fac.Prov', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencim.', 'Atraso'],
    filas: filas.map((f) => [f.compra_numero ?? '', f.numero_factura ?? '', (f.compra_fecha ?? '').slice(0, 10), d2(f.monto_total), d2(f.monto_pagado), d2(f.saldo), f.estado ?? '', f.fecha_vencimiento ?? '', atraso(f.dias_atraso)]),
    numericas: [3, 4, 5],
  };
}

export function csvCxcDetalle(c: FilaCxc, filas: readonly FilaCxcDetalle[]): { nombre: string; encabezados: string[]; filas: Celda[][] } {
  return {
    nombre: `cxc-${sanear(c.cliente_nombre)}.csv`,
    encabezados: ['Venta', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Dias atraso'],
    filas: filas.map((f) => [f.venta_numero, (f.venta_fecha ?? '').slice(0, 10), d2(f.monto_total), d2(f.monto_pagado), d2(f.saldo), f.estado, f.fecha_vencimiento, f.dias_atraso]),
  };
}

export function csvCxpDetalle(p: FilaCxp, filas: readonly FilaCxpDetalle[]): { nombre: string; encabezados: string[]; filas: Celda[][] } {
  return {
    nombre: `cxp-${sanear(p.proveedor_nombre)}.csv`,
    encabezados: ['Compra', 'Fac. Proveedor', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Dias atraso'],
    filas: filas.map((f) => [f.compra_numero, f.numero_factura, (f.compra_fecha ?? '').slice(0, 10), d2(f.monto_total), d2(f.monto_pagado), d2(f.saldo), f.estado, f.fecha_vencimiento, f.dias_atraso]),
  };
}

// ---------------------------------------------------------------- inventory

export const ESTADOS_STOCK: { valor: string; texto: string }[] = [
  { valor: 'OK', texto: 'Stock OK' },
  { valor: 'BAJO', texto: 'Stock bajo' },
  { valor: 'SIN_STOCK', texto: 'Sin stock (=0)' },
  { valor: 'STOCK_NEGATIVO', texto: 'Stock negativo (<0)' },
];

export function etiquetaEstadoStock(e: string): string {
  if (e === 'STOCK_NEGATIVO') return '⚠ Negativo';
  if (e === 'SIN_STOCK') return 'Sin stock';
  if (e === 'BAJO') return 'Bajo';
  return 'OK';
}

export interface FiltroInventario {
  busqueda: string;
  categoria: string; // "TODAS" or a name
  estado: string; // "TODOS" or a state
}

export const FILTRO_INVENTARIO_VACIO: FiltroInventario = { busqueda: '', categoria: 'TODAS', estado: 'TODOS' };

// The valued inventory's filters as its report and its exports take them.
export function argsInventario(f: FiltroInventario) {
  return { categoriaNombre: f.categoria, busqueda: f.busqueda === '' ? null : f.busqueda, estadoFiltro: f.estado };
}

// The name the valued inventory's CSV is offered under: the filters chosen and the day.
export function nombreCsvInventario(f: FiltroInventario, hoy: string): string {
  const sufijo = [f.categoria !== 'TODAS' ? sanear(f.categoria) : '', f.estado !== 'TODOS' ? f.estado : ''].filter((s) => s !== '').join('-');
  return `inventario-valorizado-${sufijo ? `${sufijo}-` : ''}${hoy}.csv`;
}

// The inventory export command's filters as the screen holds them.
export function argsExportInventario(ruta: string, f: FiltroInventario) {
  return { ruta, ...argsInventario(f) };
}

function baseKardex(k: KardexProducto): string {
  return `kardex-${sanear(k.producto.codigo || k.producto.nombre)}`;
}

const costo = (n: number | null | undefined) => (n === null || n === undefined ? '' : d2(n));

export function csvKardexProducto(k: KardexProducto): { nombre: string; encabezados: string[]; filas: Celda[][] } {
  return {
    nombre: `${baseKardex(k)}.csv`,
    encabezados: ['Fecha', 'Tipo', 'Cantidad', 'Stock Anterior', 'Stock Nuevo', 'Costo Unitario', 'Motivo', 'Usuario'],
    filas: k.movimientos.map((m) => [fechaCorta(m.fecha, 19), m.tipo, m.cantidad, m.stock_anterior, m.stock_nuevo, costo(m.costo_unitario), m.motivo, m.usuario]),
  };
}

export function exportKardexProducto(k: KardexProducto): DescripcionExport {
  return {
    titulo: `Kardex - ${k.producto.nombre}`,
    subtitulo: `Stock actual: ${k.producto.stock_actual}`,
    base: baseKardex(k),
    encabezados: ['Fecha', 'Tipo', 'Cantidad', 'Stock Ant.', 'Stock Nuevo', 'Costo Un.', 'Motivo'],
    filas: k.movimientos.map((m) => [fechaCorta(m.fecha, 19), etiquetaTipo(m.tipo), String(m.cantidad), String(m.stock_anterior), String(m.stock_nuevo), costo(m.costo_unitario), m.motivo ?? '']),
    numericas: [2, 3, 4, 5],
  };
}
