// The cart of the sale screen as plain data: its lines, the figures it shows
// and the lines as they travel to the back end. No React here, so every rule
// can be checked on its own.
import type { ComboSeleccion, VentaDetalle } from '../../api/comandos.gen';
import type { ComboComponente, PrecioListaProducto, VentaCompleta } from '../../api/comandos.gen';

// A flexible combo's choice as it is sent, with the name the cart shows.
export type SeleccionCombo = ComboSeleccion & { grupo_id: number | null; nombre: string };

// How the cashier gave a line's discount. A percentage stays a percentage, so
// the discount follows the line when its quantity or price changes; a fixed
// amount never exceeds the line, so a line never goes below zero.
export interface DescuentoLinea {
  modo: 'porcentaje' | 'monto';
  valor: number;
}

export interface LineaCarrito {
  // Stable identity of the line on screen.
  clave: number;
  producto_id: number;
  nombre: string;
  cantidad: number;
  precio_unitario: number;
  descuento: number;
  descuento_dado: DescuentoLinea | null;
  iva_porcentaje: number;
  incluye_iva: boolean;
  subtotal: number;
  stock_disponible: number | null;
  precio_base: number;
  precio_minimo: number;
  precios_disponibles: PrecioListaProducto[];
  unidad_id: number | null;
  unidad_nombre: string | null;
  factor_unidad: number | null;
  lote_id: number | null;
  lote_numero: string | null;
  lote_fecha_caducidad: string | null;
  lote_dias_restantes: number | null;
  lote_cantidad_disponible: number | null;
  combo_seleccion: SeleccionCombo[] | null;
  combo_componentes_fijos: ComboComponente[] | null;
  info_adicional: string | null;
  exento_stock: boolean;
}

// Cents the way the back end rounds them: half away from zero.
export function round2(x: number): number {
  const r = Math.round(Math.abs(x) * 100) / 100;
  return (x < 0 ? -r : r) + 0;
}

// Amounts read through the screens' one money formatter.
export { dinero } from '../../components/formato';

export function factorDe(l: { factor_unidad: number | null }): number {
  return l.factor_unidad && l.factor_unidad > 0 ? l.factor_unidad : 1;
}

// The discount amount a given discount makes on a base, never below 0 nor above the base.
export function montoDescuento(base: number, d: DescuentoLinea | null): number {
  if (!d || !(base > 0)) return 0;
  const bruto = d.modo === 'porcentaje' ? (base * d.valor) / 100 : d.valor;
  return Math.max(0, Math.min(base, Number.isFinite(bruto) ? bruto : 0));
}

// The line after a change of quantity, price or discount.
export function recalcular(l: LineaCarrito): LineaCarrito {
  const base = l.cantidad * l.precio_unitario;
  const descuento = montoDescuento(base, l.descuento_dado);
  return { ...l, descuento, subtotal: base - descuento };
}

// The figures of a sale line as it is sent, every one of them present.
type CifrasEnvio = 'producto_id' | 'cantidad' | 'precio_unitario' | 'descuento' | 'iva_porcentaje' | 'subtotal';
export type DetalleEnvio = { [K in CifrasEnvio]-?: NonNullable<VentaDetalle[K]> } & { info_adicional: string | null };

// A line as it is sent: prices that include VAT go net of it, every amount in cents.
export function lineaParaEnvio(l: LineaCarrito): DetalleEnvio {
  const r = l.iva_porcentaje;
  let precio: number;
  let descuento: number;
  if (l.incluye_iva && r > 0) {
    const d = 1 + r / 100;
    precio = round2(l.precio_unitario / d);
    descuento = round2(l.descuento / d);
  } else {
    precio = round2(l.precio_unitario);
    descuento = round2(l.descuento);
  }
  return {
    producto_id: l.producto_id,
    cantidad: l.cantidad,
    precio_unitario: precio,
    descuento,
    iva_porcentaje: r,
    subtotal: round2(l.cantidad * precio - descuento),
    info_adicional: l.info_adicional && l.info_adicional !== '' ? l.info_adicional : null,
  };
}

export interface Totales {
  subtotal: number;
  iva: number;
  bruto: number;
  total: number;
}

// A line in cents as the back end registers it: its base net of VAT (the
// subtotal it is sent with) and its VAT.
export function centavosLinea(l: LineaCarrito): { base: number; iva: number } {
  const e = lineaParaEnvio(l);
  const base = e.subtotal;
  return { base, iva: e.iva_porcentaje > 0 ? round2((e.iva_porcentaje / 100) * base) : 0 };
}

// What a line adds to the sale, on the basis of its price: with VAT for a
// price that includes it, without otherwise. The lines of prices with VAT add
// up to the total to the cent, which quantity × price, before the rounding
// of base and VAT to cents, does not always do.
export function importeLinea(l: LineaCarrito): number {
  const { base, iva } = centavosLinea(l);
  return l.incluye_iva && l.iva_porcentaje > 0 ? round2(base + iva) : base;
}

// The figures of a sale computed exactly as the back end registers them: each
// line net of VAT in cents, its VAT in cents, the sums in cents, and the
// payment-method discount off the total. What the screen shows is what the
// sale will say, to the cent.
export function totalesDe(lineas: readonly LineaCarrito[], descuentoFormaPago = 0): Totales {
  let sin = 0;
  let con = 0;
  let iva = 0;
  for (const l of lineas) {
    const c = centavosLinea(l);
    if (l.iva_porcentaje > 0) {
      con += c.base;
      iva += c.iva;
    } else {
      sin += c.base;
    }
  }
  const sinIva = round2(sin);
  const conIva = round2(con);
  const ivaT = round2(iva);
  return {
    subtotal: round2(conIva + sinIva),
    iva: ivaT,
    bruto: round2(ivaT + (conIva + sinIva)),
    total: round2(ivaT + (conIva + sinIva) - descuentoFormaPago),
  };
}

// ---------------------------------------------------------------- payment

// The three quick amounts of the cash field: the next multiple of 5 above the
// total (an exact multiple moves on), then 5 and 15 more.
export function montosRapidos(total: number): number[] {
  if (!(total > 0)) return [];
  const m = Math.ceil((total + 0.01) / 5) * 5;
  return [m, m + 5, m + 15];
}

// What the cashier types into the cash field: a point for the first comma,
// digits and points only.
export function limpiarMonto(texto: string): string {
  return texto.replace(',', '.').replace(/[^0-9.]/g, '');
}

export function leerDecimal(texto: string | undefined | null): number {
  const n = Number.parseFloat((texto ?? '').trim());
  return Number.isFinite(n) ? n : 0;
}

export interface AjustesDescuentoFP {
  activo: boolean;
  sobreTotal: boolean;
  efectivo: number;
  tarjeta: number;
  transfer: number;
  credito: number;
  minimo: number;
}

export function ajustesDescuentoFP(c: Record<string, string>): AjustesDescuentoFP {
  return {
    activo: c.descuento_forma_pago_activo === '1',
    sobreTotal: c.descuento_forma_pago_aplicar_sobre === 'TOTAL_CON_IVA',
    efectivo: leerDecimal(c.descuento_efectivo_pct),
    tarjeta: leerDecimal(c.descuento_tarjeta_pct),
    transfer: leerDecimal(c.descuento_transfer_pct),
    credito: leerDecimal(c.descuento_credito_pct),
    minimo: leerDecimal(c.descuento_forma_pago_minimo),
  };
}

export interface DescuentoFP {
  monto: number;
  etiqueta: string;
}

// The discount a payment method earns, or none.
export function descuentoFormaPago(a: AjustesDescuentoFP, metodo: string, subtotal: number, bruto: number): DescuentoFP | null {
  if (!a.activo) return null;
  const m = metodo.toUpperCase();
  let pct = 0;
  let nombre = '';
  if (m === 'EFECTIVO') [pct, nombre] = [a.efectivo, 'EFECTIVO'];
  else if (m === 'TARJETA') [pct, nombre] = [a.tarjeta, 'TARJETA'];
  else if (m === 'TRANSFER' || m === 'TRANSFERENCIA') [pct, nombre] = [a.transfer, 'TRANSFERENCIA'];
  else if (m === 'CREDITO' || m === 'CRÉDITO' || m === 'FIADO') [pct, nombre] = [a.credito, 'CRÉDITO'];
  else return null;
  if (!(pct > 0)) return null;
  if (a.minimo > 0 && bruto < a.minimo) return null;
  const base = a.sobreTotal ? bruto : subtotal;
  return { monto: round2((base * pct) / 100), etiqueta: `Descuento -${pct}% por pago en ${nombre}` };
}

// ---------------------------------------------------------------- line information

export interface InfoLinea {
  serie: string;
  lote: string;
  obs: string;
}

export function leerInfoAdicional(texto: string | null): InfoLinea {
  const t = texto ?? '';
  const parte = (clave: string) => {
    const m = new RegExp(`${clave}:([^|]*)`, 'i').exec(t);
    return m ? m[1].trim() : null;
  };
  const serie = parte('Serie');
  const lote = parte('Lote');
  const obs = parte('Obs');
  if (serie === null && lote === null && obs === null) return { serie: '', lote: '', obs: t.trim() };
  return { serie: serie ?? '', lote: lote ?? '', obs: obs ?? '' };
}

export function escribirInfoAdicional(i: InfoLinea): string | null {
  const partes: string[] = [];
  if (i.serie.trim()) partes.push(`Serie: ${i.serie.trim()}`);
  if (i.lote.trim()) partes.push(`Lote: ${i.lote.trim()}`);
  if (i.obs.trim()) partes.push(`Obs: ${i.obs.trim()}`);
  return partes.length ? partes.join(' | ') : null;
}

// Whole days from now to a date, rounded down.
export function diasHasta(fecha: string | null | undefined, ahora = Date.now()): number | null {
  if (!fecha) return null;
  const t = Date.parse(fecha.length === 10 ? `${fecha}T00:00:00` : fecha);
  if (!Number.isFinite(t)) return null;
  return Math.floor((t - ahora) / 86_400_000);
}

// ---------------------------------------------------------------- loaded documents

// The cart lines of a draft, quotation or recent sale brought back to the
// screen: each keeps its quantity, price, VAT and discount (as a fixed
// amount); lines without a product are left out.
export function lineasDeDocumento(doc: VentaCompleta, siguienteClave: () => number): LineaCarrito[] {
  return doc.detalles.flatMap((d) => {
    if (d.producto_id == null) return [];
    const descuento = d.descuento ?? 0;
    const linea: LineaCarrito = {
      clave: siguienteClave(),
      producto_id: d.producto_id,
      nombre: d.nombre_producto ?? '',
      cantidad: d.cantidad ?? 0,
      precio_unitario: d.precio_unitario ?? 0,
      descuento,
      descuento_dado: descuento > 0 ? { modo: 'monto', valor: descuento } : null,
      iva_porcentaje: d.iva_porcentaje ?? 0,
      incluye_iva: false,
      subtotal: d.subtotal ?? 0,
      stock_disponible: 999,
      precio_base: d.precio_unitario ?? 0,
      precio_minimo: 0,
      precios_disponibles: [],
      unidad_id: null,
      unidad_nombre: null,
      factor_unidad: null,
      lote_id: null,
      lote_numero: null,
      lote_fecha_caducidad: null,
      lote_dias_restantes: null,
      lote_cantidad_disponible: null,
      combo_seleccion: null,
      combo_componentes_fijos: null,
      info_adicional: d.info_adicional ?? null,
      exento_stock: false,
    };
    return [linea];
  });
}
