// The rules of the purchases screen that do not depend on the page: payment
// forms, the lines of a purchase and what is sent for them, totals, the
// checks before sending, and the limits of a return.
import type { ImportacionXmlCompra, ItemCompra, NuevaCompra } from '../../api/comandos.gen';
import { importesDocumento } from '../PuntoDeVenta/carrito';
import { fechaDia } from '../../components/formato';

export interface FormaPagoCompra {
  codigo: string;
  etiqueta: string;
  sri: string;
  descripcion: string;
  simbolo: string;
}

export const FORMAS_PAGO_COMPRA: readonly FormaPagoCompra[] = [
  { codigo: 'EFECTIVO', etiqueta: 'Efectivo', sri: '01', descripcion: 'Sin utilización del sistema financiero', simbolo: '💵' },
  { codigo: 'CHEQUE', etiqueta: 'Cheque', sri: '20', descripcion: 'Otros con utilización del sistema financiero', simbolo: '🧾' },
  { codigo: 'TRANSFERENCIA', etiqueta: 'Transferencia', sri: '20', descripcion: 'Otros con utilización del sistema financiero', simbolo: '🏦' },
  { codigo: 'DEBITO', etiqueta: 'Tarjeta de débito', sri: '16', descripcion: 'Tarjeta de débito', simbolo: '💳' },
  { codigo: 'TARJETA', etiqueta: 'Tarjeta de crédito', sri: '19', descripcion: 'Tarjeta de crédito', simbolo: '💳' },
  { codigo: 'TARJETA_PREPAGO', etiqueta: 'Tarjeta prepago', sri: '18', descripcion: 'Tarjeta prepago', simbolo: '💳' },
  { codigo: 'DINERO_ELECTRONICO', etiqueta: 'Dinero electrónico', sri: '17', descripcion: 'Dinero electrónico (BCE)', simbolo: '📱' },
  { codigo: 'COMPENSACION', etiqueta: 'Compensación / canje', sri: '15', descripcion: 'Compensación de deudas', simbolo: '🔄' },
  { codigo: 'CREDITO', etiqueta: 'Crédito (queda por pagar)', sri: '20', descripcion: 'Otros con utilización del sistema financiero', simbolo: '📋' },
];

// Only these forms move money through one of the shop's bank accounts.
export const FORMAS_CON_BANCO = ['DEBITO', 'TRANSFERENCIA', 'CHEQUE'];
export const requiereBanco = (forma: string) => FORMAS_CON_BANCO.includes(forma);
// The bank box shows for every form but cash and credit.
export const muestraBanco = (forma: string) => forma !== 'EFECTIVO' && forma !== 'CREDITO';

export function formaPago(codigo: string): FormaPagoCompra {
  return FORMAS_PAGO_COMPRA.find((f) => f.codigo === codigo) ?? FORMAS_PAGO_COMPRA[0];
}

// A unit a line can be bought in: a purchase pack of the product (the back
// end converts it) or one of its sale units (converted here).
export interface PresentacionLinea {
  id: number;
  nombre: string;
  factor: number;
  costo?: number | null;
  origen: 'compra' | 'venta';
}

export interface LineaCompra {
  clave: number;
  producto_id: number | null;
  descripcion: string;
  nombre: string;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
  requiere_caducidad: boolean;
  // A product told by serial number: each unit bought brings its serial,
  // typed or scanned one per row of `series`.
  requiere_serie: boolean;
  series: string;
  presentacion: PresentacionLinea | null;
  cantidad_presentacion: number | null;
  lote_numero: string;
  lote_fecha_caducidad: string;
  lote_fecha_elaboracion: string;
}

let siguienteClave = 1;
export function lineaNueva(): LineaCompra {
  return {
    clave: siguienteClave++,
    producto_id: null,
    descripcion: '',
    nombre: '',
    cantidad: 1,
    precio_unitario: 0,
    iva_porcentaje: 15,
    requiere_caducidad: false,
    requiere_serie: false,
    series: '',
    presentacion: null,
    cantidad_presentacion: null,
    lote_numero: '',
    lote_fecha_caducidad: '',
    lote_fecha_elaboracion: '',
  };
}

// A typed number: unparsable counts as 0.
export function numeroO0(texto: string): number {
  const n = Number(texto.replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

// The quantity typed on a line: base units, or packs when a pack is chosen
// (the base quantity then follows the packs).
export function conCantidad(l: LineaCompra, cantidad: number): LineaCompra {
  if (!l.presentacion) return { ...l, cantidad };
  return { ...l, cantidad_presentacion: cantidad, cantidad: cantidad * l.presentacion.factor };
}

// Choosing a unit for a line; null goes back to the base unit.
export function conPresentacion(l: LineaCompra, p: PresentacionLinea | null): LineaCompra {
  if (!p) return { ...l, presentacion: null, cantidad_presentacion: null };
  const packs = (l.presentacion ? l.cantidad_presentacion : l.cantidad) || 1;
  const precio = l.precio_unitario === 0 && p.costo ? p.costo : l.precio_unitario;
  return { ...l, presentacion: p, cantidad_presentacion: packs, cantidad: packs * p.factor, precio_unitario: precio };
}

export function subtotalLinea(l: LineaCompra): number {
  return l.presentacion ? (l.cantidad_presentacion ?? 0) * l.precio_unitario : l.cantidad * l.precio_unitario;
}

// The purchase's figures as the back end stores them: each line's base to
// the cent, each rate's VAT on its base.
export function totalesCompra(lineas: readonly LineaCompra[]): { subtotal: number; iva: number; total: number } {
  const r = importesDocumento(
    lineas.map((l) => ({ cantidad: 1, precio_unitario: subtotalLinea(l), descuento: 0, iva_porcentaje: l.iva_porcentaje, incluido: false })),
    0,
  );
  return { subtotal: r.base / 100, iva: r.iva / 100, total: r.total / 100 };
}

const textoO = (t: string) => (t.trim() === '' ? null : t.trim());

// The serials typed or scanned for a line, one per row, blank rows left out.
export function seriesDeTexto(t: string): string[] {
  return t
    .split(/\r?\n/)
    .map((x) => x.trim())
    .filter((x) => x !== '');
}

// What is sent for a line. A purchase pack goes with its id and count and
// the price of one pack: the back end spreads it over the pack's units. A
// sale unit is not a purchase pack, so it goes as base units at the unit's
// price over its factor; sent with its id it would be booked as its base
// units at the price of a whole unit.
export function itemParaEnvio(l: LineaCompra): ItemCompra {
  const base: ItemCompra = {
    producto_id: l.producto_id,
    descripcion: textoO(l.descripcion),
    cantidad: l.cantidad,
    precio_unitario: l.precio_unitario,
    iva_porcentaje: l.iva_porcentaje,
    lote_numero: textoO(l.lote_numero),
    lote_fecha_caducidad: l.lote_fecha_caducidad || null,
    lote_fecha_elaboracion: l.lote_fecha_elaboracion || null,
    ...(l.requiere_serie ? { series: seriesDeTexto(l.series) } : {}),
  };
  const p = l.presentacion;
  if (!p) return base;
  const packs = l.cantidad_presentacion ?? 0;
  if (p.origen === 'compra') return { ...base, cantidad: packs * p.factor, presentacion_id: p.id, cantidad_presentacion: packs };
  return { ...base, cantidad: packs * p.factor, precio_unitario: l.precio_unitario / p.factor };
}

export interface FormularioCompra {
  tipo_documento: 'FACTURA' | 'NOTA_VENTA' | 'INFORMAL';
  proveedor_id: number | null;
  numero_factura: string;
  autorizacion: string;
  forma_pago: string;
  banco_id: number | null;
  referencia_pago: string;
  es_credito: boolean;
  dias_credito: string;
  observacion: string;
}

export const FORMULARIO_VACIO: FormularioCompra = {
  tipo_documento: 'INFORMAL',
  proveedor_id: null,
  numero_factura: '',
  autorizacion: '',
  forma_pago: 'EFECTIVO',
  banco_id: null,
  referencia_pago: '',
  es_credito: false,
  dias_credito: '30',
  observacion: '',
};

// The first reason the purchase cannot be sent, or null.
export function errorCompra(f: FormularioCompra, lineas: readonly LineaCompra[]): string | null {
  if (!f.proveedor_id) return 'Seleccione un proveedor';
  if (lineas.length === 0) return 'Agregue al menos un ítem';
  if (lineas.some((l) => l.cantidad <= 0 || l.precio_unitario <= 0)) return 'Todos los ítems deben tener cantidad y precio mayor a 0';
  if (lineas.some((l) => !l.producto_id && l.descripcion.trim() === '')) return 'Cada ítem debe tener un producto o descripción';
  if (requiereBanco(f.forma_pago) && !f.banco_id) return 'Seleccione una cuenta bancaria para esta forma de pago';
  if (f.tipo_documento !== 'INFORMAL' && f.numero_factura.trim() === '')
    return f.tipo_documento === 'FACTURA' ? 'Ingrese el número de factura del proveedor' : 'Ingrese el número de nota de venta del proveedor';
  // The ATS declares the document with its authorisation (the back end checks it too).
  if (f.tipo_documento !== 'INFORMAL' && !/^(\d{10}|\d{37}|\d{49})$/.test(f.autorizacion.trim()))
    return 'Ingrese el número de autorización del comprobante del proveedor: 10 dígitos si es impreso, 49 si es electrónico';
  return null;
}

export function compraParaEnvio(f: FormularioCompra, lineas: readonly LineaCompra[]): NuevaCompra {
  const dias = Number.parseInt(f.dias_credito, 10);
  return {
    proveedor_id: f.proveedor_id ?? 0,
    // An informal purchase has no document number, whatever was typed before.
    numero_factura: f.tipo_documento === 'INFORMAL' ? null : textoO(f.numero_factura),
    autorizacion: f.tipo_documento === 'INFORMAL' ? null : textoO(f.autorizacion),
    tipo_documento: f.tipo_documento,
    items: lineas.map(itemParaEnvio),
    forma_pago: f.forma_pago,
    es_credito: f.es_credito,
    observacion: textoO(f.observacion),
    dias_credito: f.es_credito && Number.isFinite(dias) ? dias : null,
    banco_id: requiereBanco(f.forma_pago) ? f.banco_id : null,
    referencia_pago: requiereBanco(f.forma_pago) ? textoO(f.referencia_pago) : null,
  };
}

// --- Returns ---------------------------------------------------------------------------

export function pendienteDevolver(cantidad: number, devuelta: number | null | undefined): number {
  return Math.max(0, cantidad - (devuelta ?? 0));
}

// How much of a line may be returned: all that is pending when forced, for a
// price adjustment or for a line without product; otherwise no more than is
// in stock.
export function limiteDevolucion(o: {
  pendiente: number;
  stock: number | undefined;
  conProducto: boolean;
  tipo: 'MERCANCIA' | 'AJUSTE_PRECIO';
  forzar: boolean;
}): number {
  if (o.forzar || o.tipo === 'AJUSTE_PRECIO' || !o.conProducto || o.stock === undefined) return o.pendiente;
  return Math.min(o.pendiente, Math.max(0, o.stock));
}

export function acotar(valor: number, limite: number): number {
  if (!Number.isFinite(valor) || valor < 0) return 0;
  return Math.min(valor, limite);
}

// Type badge of a purchase: text and colour.
export function insigniaTipo(tipo: string | null | undefined, estadoSri: string | null | undefined): [string, string] {
  const t = tipo || 'INFORMAL';
  if (t === 'FACTURA') return estadoSri === 'AUTORIZADA' ? ['📄 Factura SRI ✓', 'verde'] : ['📄 Factura', 'azul'];
  if (t === 'NOTA_VENTA') return ['📋 Nota venta', 'ambar'];
  return ['🧾 Informal', ''];
}

export function colorEstado(estado: string): string {
  if (estado === 'ANULADA') return 'roja';
  if (estado === 'DEVUELTA') return 'violeta';
  if (estado === 'REGISTRADA' || estado === 'COMPLETADA') return 'verde';
  return 'ambar';
}

// The message after an import.
export function mensajeImportacion(r: Pick<ImportacionXmlCompra, 'compra_id' | 'productos_creados' | 'gastos_creados'>): string {
  const partes: string[] = [];
  if ((r.productos_creados ?? 0) > 0) partes.push(`${r.productos_creados} producto(s) creado(s)`);
  if ((r.gastos_creados ?? 0) > 0) partes.push(`${r.gastos_creados} gasto(s) creado(s)`);
  if (r.compra_id) partes.push('Compra registrada');
  return partes.length ? partes.join(' · ') : 'Importación completada';
}

// A date "YYYY-MM-DD…" as day/month/year.
export function fechaCorta(texto: string | null | undefined): string {
  return fechaDia(texto);
}
