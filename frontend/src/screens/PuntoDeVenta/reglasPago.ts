// The payment of a sale as plain data: the methods, the parts of a mixed
// payment, the change, the checks made before charging and the sale as it is
// sent. No React here, so every rule can be checked on its own.
import type { PagoMixto } from '../../api/comandos.gen';
import type { NuevaVenta } from '../../api/comandos.gen';
import { dinero, leerDecimal, lineaParaEnvio, round2, type DescuentoFP, type LineaCarrito } from './carrito';

export type Metodo = 'EFECTIVO' | 'TRANSFER' | 'TARJETA' | 'CHEQUE' | 'CREDITO';

export type PagoParte = PagoMixto;

// A part of a mixed payment while it is being typed.
export interface PagoEnEdicion {
  forma: string;
  monto: string;
  cuenta: number | null;
  referencia: string;
  comprobante: string | null;
}

export const PAGO_COLOR: Record<string, string> = { EFECTIVO: '#16a34a', TRANSFER: '#2563eb', CREDITO: '#d97706' };
export const PAGO_NOMBRE: Record<string, string> = { EFECTIVO: 'Efectivo', TRANSFER: 'Transferencia', CREDITO: 'Fiado', TARJETA: 'Tarjeta', CHEQUE: 'Cheque' };

export const dosDec = (x: number) => x.toFixed(2);

export function sumaDePagos(pagos: readonly PagoParte[]): number {
  return pagos.reduce((s, p) => s + p.monto, 0);
}

// A mixed payment is charged when its parts add up to the total to the cent,
// as the back end registers it: a cent short is not paid.
export function mixtoCuadra(suma: number, total: number): boolean {
  return Math.round(round2(suma) * 100) === Math.round(round2(total) * 100);
}

// The change of a cash payment; negative while the cash does not cover the total.
export function cambioDe(recibido: number, total: number): number {
  return round2(recibido - total);
}

// Cash that does not cover the sale is refused: the change is never negative.
// Nothing typed (0) charges the exact total. The comparison is the change's,
// in cents, so that what the screen shows as no change is never refused.
export function errorEfectivo(recibido: number, total: number): string | null {
  if (recibido > 0 && cambioDe(recibido, total) < 0)
    return `Monto recibido (${dinero(recibido)}) es menor al total (${dinero(total)}). Diferencia: ${dinero(total - recibido)}.`;
  return null;
}

export interface DatosTransferencia {
  cuenta: number | null;
  hayCuentas: boolean;
  referencia: string;
  comprobante: string | null;
  requiereReferencia: boolean;
  requiereComprobante: boolean;
}

// What a single-method transfer lacks before it can be charged, or null.
export function errorTransferencia(t: DatosTransferencia): string | null {
  if (t.cuenta === null && t.hayCuentas) return 'Seleccione una cuenta bancaria para la transferencia';
  if (t.requiereReferencia && !t.referencia.trim()) return 'El número de referencia es obligatorio para transferencias';
  if (t.requiereComprobante && !t.comprobante) return 'El comprobante de transferencia es obligatorio';
  return null;
}

// The summary of the transfer details shows them complete when nothing required is missing.
export function transferenciaCompleta(t: Omit<DatosTransferencia, 'hayCuentas'>): boolean {
  return t.cuenta !== null && (!t.requiereReferencia || t.referencia.trim() !== '') && (!t.requiereComprobante || t.comprobante !== null);
}

// A typed part of a mixed payment as it is added, or the reason it cannot be.
export function parteMixta(a: PagoEnEdicion, requiereReferencia: boolean, requiereComprobante: boolean): PagoParte | string {
  const monto = leerDecimal(a.monto);
  if (!(monto > 0)) return 'Monto debe ser mayor a 0';
  const t = a.forma === 'TRANSFER';
  if (t) {
    if (a.cuenta === null) return 'Seleccione cuenta bancaria';
    if (requiereReferencia && !a.referencia.trim()) return 'La referencia de transferencia es obligatoria';
    if (requiereComprobante && !a.comprobante) return 'El comprobante de transferencia es obligatorio';
  }
  return { forma_pago: a.forma, monto, banco_id: t ? a.cuenta : null, referencia: t ? a.referencia.trim() || null : null, comprobante_imagen: t ? a.comprobante : null };
}

// Why a mixed payment cannot be charged as it stands, or null.
export function errorMixto(pagos: readonly PagoParte[], total: number, clienteIdentificado: boolean): string | null {
  const suma = sumaDePagos(pagos);
  if (!mixtoCuadra(suma, total)) return `La suma de pagos (${dinero(suma)}) no coincide con el total (${dinero(total)})`;
  if (pagos.some((p) => p.forma_pago === 'CREDITO') && !clienteIdentificado) return 'Para pago mixto con CRÉDITO seleccione un cliente identificado';
  return null;
}

// The method a loaded document brings back to the payment panel.
export function metodoDeDocumento(formaPago: string): { credito: boolean; metodo: Metodo } {
  if (formaPago === 'CREDITO') return { credito: true, metodo: 'CREDITO' };
  const simples: readonly Metodo[] = ['EFECTIVO', 'TRANSFER', 'TARJETA', 'CHEQUE'];
  return { credito: false, metodo: simples.find((m) => m === formaPago) ?? 'EFECTIVO' };
}

// Everything the payment panel holds when the sale is charged.
export interface EstadoCobro {
  carrito: readonly LineaCarrito[];
  clienteId: number | null;
  metodo: Metodo;
  credito: boolean;
  // Mixed mode with at least one part.
  pagoMixto: boolean;
  pagos: PagoParte[];
  recibido: string;
  total: number;
  descuento: DescuentoFP | null;
  tipoDocumento: string;
  cuenta: number | null;
  referencia: string;
  comprobante: string | null;
}

// A line as it is sent, with the sale unit it was entered in (a six-pack):
// the back end takes the unit's factor from the catalogue.
function lineaEnSuUnidad(l: LineaCarrito) {
  return { ...lineaParaEnvio(l), unidad_id: l.unidad_id, unidad_nombre: l.unidad_nombre, factor_unidad: l.factor_unidad };
}

// The sale as it is registered. A mixed payment is received in full by its
// parts; a sale on credit receives nothing now; the bank, reference and
// voucher go only with the single method that takes them.
export function ventaParaRegistrar(e: EstadoCobro): NuevaVenta {
  const simpleTransfer = !e.pagoMixto && !e.credito && e.metodo === 'TRANSFER';
  const conReferencia = !e.pagoMixto && !e.credito && (e.metodo === 'TRANSFER' || e.metodo === 'TARJETA' || e.metodo === 'CHEQUE');
  const venta: NuevaVenta = {
    cliente_id: e.clienteId ?? 1,
    items: e.carrito.map((l) => ({ ...lineaEnSuUnidad(l), lote_id: l.lote_id, combo_seleccion: l.combo_seleccion, ...(l.series?.length ? { series: l.series } : {}) })),
    forma_pago: e.pagoMixto ? 'MIXTO' : e.credito ? 'CREDITO' : e.metodo,
    monto_recibido: e.pagoMixto ? e.total : e.credito ? 0 : round2(leerDecimal(e.recibido)),
    descuento: e.descuento?.monto ?? 0,
    tipo_documento: e.tipoDocumento,
    es_fiado: e.pagoMixto ? false : e.credito,
    banco_id: simpleTransfer ? e.cuenta : null,
    referencia_pago: conReferencia ? e.referencia.trim() || null : null,
    comprobante_imagen: simpleTransfer ? e.comprobante : null,
  };
  if (e.descuento) venta.observacion = e.descuento.etiqueta;
  if (e.pagoMixto) venta.pagos = e.pagos;
  return venta;
}

// A draft, quotation or delivery note: the lines and the customer, nothing paid.
export function ventaParaDocumento(carrito: readonly LineaCarrito[], clienteId: number | null, credito: boolean, metodo: Metodo, tipoDocumento: string): NuevaVenta {
  return {
    cliente_id: clienteId ?? 1,
    items: carrito.map(lineaEnSuUnidad),
    forma_pago: credito ? 'CREDITO' : metodo,
    monto_recibido: 0,
    descuento: 0,
    tipo_documento: tipoDocumento,
    es_fiado: false,
  };
}
