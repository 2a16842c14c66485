// The sales list's own rules: payment-form labels, date shortcuts, the
// sales a tab shows, when a sale is fully given back, the quantity of a
// returned line and the messages of a return. What a note or
// return credits is the back end's (calcular_devolucion).
import type { AccionesNotaCredito, AccionesVenta } from '../../api/comandos.gen';
import { dinero } from '../../components/formato';

export function etiquetaPago(forma: string | null | undefined): string {
  const f = (forma ?? '').toUpperCase();
  switch (f) {
    case 'EFECTIVO':
      return 'Efectivo';
    case 'TRANSFER':
    case 'TRANSFERENCIA':
      return 'Transferencia';
    case 'TARJETA':
      return 'Tarjeta';
    case 'CHEQUE':
      return 'Cheque';
    case 'CREDITO':
    case 'FIADO':
      return 'Fiado';
    case 'MIXTO':
      return 'Mixto';
    default:
      return forma ?? '';
  }
}

// What the sale's state allows, as the back end's list says; the screen
// keeps no rule of its own. A sale read without it allows nothing.
export function accionesDeVenta(v: { acciones?: AccionesVenta | null }): AccionesVenta {
  return v.acciones ?? { emitir_sri: false, anular: false, devolver: false, nota_credito: false, documentos_sri: false };
}

// What the credit note's state allows, as the back end's reply says; the
// screen keeps no rule of its own. A note read without it allows nothing.
export function accionesDeNota(n: { acciones?: AccionesNotaCredito | null }): AccionesNotaCredito {
  return n.acciones ?? { emitir_sri: false, ride: false, pdf_interno: false, xml: false };
}

// The date shortcuts are shared with other listings.
export { haceDias, inicioDeMes } from '../../components/formato';

// What a stored record of the sales table is called on screen: a quotation,
// a draft and a delivery note are no sale.
export function nombreDocumento(v: { tipo_estado?: string | null }): string {
  switch (v.tipo_estado) {
    case 'COTIZACION':
      return 'Cotización';
    case 'BORRADOR':
      return 'Borrador';
    case 'GUIA_REMISION':
      return 'Nota de entrega';
    default:
      return 'Venta';
  }
}

// A quotation or a draft: it never took goods nor money, so voiding it only
// marks it, and it has no payment to show.
export function esPresupuesto(v: { tipo_estado?: string | null }): boolean {
  return v.tipo_estado === 'COTIZACION' || v.tipo_estado === 'BORRADOR';
}

export function plural(n: number, palabra: string): string {
  return `${n} ${palabra}${n === 1 ? '' : 's'}`;
}

export const sumaTotales = (filas: readonly { total: number }[]) => filas.reduce((s, f) => s + f.total, 0);

// How a credit note or internal return is named on the sales screen. An
// internal return is numbered from the credit notes' registration serie,
// while a note emitted in the test environment takes the test serie's
// number: the same digits can name both, so each says what it is.
export function nombreDeNota(n: { numero: string; numero_factura_nc?: string | null; estado_sri?: string | null; clave_acceso?: string | null }): string {
  if (n.numero_factura_nc) return `NC ${n.numero_factura_nc}${n.clave_acceso?.charAt(23) === '1' ? ' (pruebas)' : ''}`;
  if ((n.estado_sri ?? '').toUpperCase() === 'NO_APLICA') return `Devolución ${n.numero}`;
  return `NC ${n.numero}`;
}

// The tabs of the sales list: a document state, or a view of its own.
export type Pestana = 'COMPLETADA' | 'sin_autorizar' | 'BORRADOR' | 'COTIZACION' | 'GUIA_REMISION' | 'nc' | 'TODOS';

// The sales a tab shows: those of its state (a sale without one is
// completed), and with the session filter on, those of the open session.
export function ventasDePestana<V extends { tipo_estado?: string | null; caja_id?: number | null }>(
  filas: readonly V[],
  pestana: Pestana,
  soloSesion: boolean,
  cajaId: number | null,
): readonly V[] {
  let fs = filas;
  if (pestana !== 'TODOS') fs = fs.filter((v) => (v.tipo_estado || 'COMPLETADA') === pestana);
  if (soloSesion && cajaId != null) fs = fs.filter((v) => v.caja_id === cajaId);
  return fs;
}

// Fully given back: the notes of the sale credit its whole total. Until
// then the rest of the sale can still be returned or credited.
export function devueltaToda(notas: readonly { venta_id: number; total: number }[], v: { id?: number | null; total: number }): boolean {
  const deLaVenta = notas.filter((n) => n.venta_id === v.id);
  return deLaVenta.length > 0 && sumaTotales(deLaVenta) >= v.total - 0.005;
}

// One line of a credit note or return as the dialog holds it.
export interface LineaDevolucion {
  incluido: boolean;
  producto_id: number;
  nombre_producto: string;
  cantidad_original: number;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
  devolver_stock: boolean;
}

// One line per product of the sale with what is left to give back of it
// (after a partial return, the rest of the sale), all of it included.
export function lineasPorDevolver(
  detalles: readonly { producto_id?: number | null; nombre_producto?: string | null; precio_unitario?: number | null; iva_porcentaje?: number | null }[],
  pendientes: readonly { producto_id: number; cantidad: number }[],
): LineaDevolucion[] {
  const vistos = new Set<number>();
  const lineas: LineaDevolucion[] = [];
  for (const l of detalles) {
    if (l.producto_id == null || vistos.has(l.producto_id)) continue;
    vistos.add(l.producto_id);
    const pendiente = pendientes.find((p) => p.producto_id === l.producto_id)?.cantidad ?? 0;
    if (!(pendiente > 0)) continue;
    lineas.push({
      incluido: true,
      producto_id: l.producto_id,
      nombre_producto: l.nombre_producto || `Producto #${l.producto_id}`,
      cantidad_original: pendiente,
      cantidad: pendiente,
      precio_unitario: Number(l.precio_unitario ?? 0),
      iva_porcentaje: Number(l.iva_porcentaje ?? 0),
      devolver_stock: true,
    });
  }
  return lineas;
}

// Clamps a typed quantity to 0..original; what is not a number counts 0. A
// quantity of 0 gives nothing back (the line is not sent): it never becomes
// a hundredth of a unit the customer did not return.
export function acotarCantidad(texto: string, original: number): number {
  const n = Number(texto);
  const v = Number.isFinite(n) ? n : 0;
  return Math.min(Math.max(v, 0), original);
}

// The lines a note or return sends: those included with something to give back.
export function lineasADevolver<L extends { incluido: boolean; cantidad: number }>(lineas: readonly L[]): L[] {
  return lineas.filter((l) => l.incluido && l.cantidad > 0);
}

// "/", "\" and ":" of a document number become "-" in a file name.
export function nombreSeguro(numero: string): string {
  return numero.replace(/[/\\:]/g, '-');
}

// The refund lines of a return, as the user reads them.
export function mensajesDevolucion(r: {
  numero: string;
  total: number;
  monto_efectivo_devuelto?: number | null;
  monto_transfer_devuelto?: number | null;
  monto_credito_devuelto?: number | null;
  retiro_caja_creado_id?: number | null;
}): string[] {
  const out = [`✓ Devolución ${r.numero} creada por ${dinero(r.total)}`];
  const ef = Number(r.monto_efectivo_devuelto ?? 0);
  const tr = Number(r.monto_transfer_devuelto ?? 0);
  const cr = Number(r.monto_credito_devuelto ?? 0);
  if (ef > 0.01)
    out.push(
      r.retiro_caja_creado_id
        ? `💵 Se descontó ${dinero(ef)} de la caja automáticamente (usted entregó el efectivo al cliente).`
        : `⚠ ${dinero(ef)} en efectivo a devolver — pero no hay caja abierta para descontarlo.`,
    );
  if (tr > 0.01)
    out.push(`🏦 ${dinero(tr)} fue por transferencia — debe hacer la devolución al cliente desde la app del banco. La caja no se modifica.`);
  if (cr > 0.01) out.push(`📋 ${dinero(cr)} era a crédito — el saldo del cliente se reduce solo, no se devuelve dinero.`);
  return out;
}
