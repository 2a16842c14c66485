// The cart of the sale screen as plain data: its lines, the figures it shows
// and the lines as they travel to the back end. No React here, so every rule
// can be checked on its own.
import type { ComboSeleccion, VentaDetalle } from '../../api/comandos.gen';
import type { ComboComponente, PrecioListaProducto, VentaCompleta } from '../../api/comandos.gen';
import { redondearA, redondearCentavos } from '../../components/formato';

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
  // The serial numbers of the units of a product sold by serial, one per base unit.
  series?: string[] | null;
}

// Cents the way the back end rounds them: half away from zero, on the decimal amount.
export const round2 = redondearCentavos;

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

// Cents, rounded as the back end rounds money (half up on the decimal amount).
const aCentavos = (x: number) => Math.round(round2(x) * 100);

// The VAT of a base in cents: base × rate to the cent, halves up.
function ivaDe(base: number, r: number): number {
  return r > 0 ? aCentavos(((r / 100) * base) / 100) : 0;
}

// The largest base (cents) whose amount with VAT does not pass `bruto` cents:
// what a rate priced without VAT keeps of a share of the sale discount.
function baseDeBruto(bruto: number, r: number): number {
  if (!(r > 0) || bruto <= 0) return bruto;
  let b = Math.round(bruto / (1 + r / 100)) + 2;
  while (b > 0 && b + ivaDe(b, r) > bruto) b -= 1;
  return b;
}

// The base (cents) of an amount with VAT: amount / (1 + rate) to the cent,
// halves up, in hundredths of a percent so that the division is exact.
function baseDeImporteConIva(importe: number, r: number): number {
  if (!(r > 0)) return importe;
  if (importe < 0) return -baseDeImporteConIva(-importe, r);
  const centesimas = 10000 + Math.round(r * 100);
  return Math.floor((importe * 10000 * 2 + centesimas) / (2 * centesimas));
}

// What a line at a shelf price with VAT charges, in cents: quantity × shelf
// price − discount, rounded once (the shelf price and discount read back from
// the net ones to four decimals).
function cobradoDe(cantidad: number, precio: number, descuento: number, r: number): number {
  const d = 1 + r / 100;
  return aCentavos(cantidad * redondearA(precio * d, 4) - redondearA(descuento * d, 4));
}

// `cuanto` cents shared in proportion to `pesos` (largest remainder, ties to
// the earlier one).
function enProporcion(cuanto: number, pesos: number[]): number[] {
  const out = pesos.map(() => 0);
  const total = pesos.reduce((a, p) => a + Math.max(0, p), 0);
  if (total <= 0 || cuanto === 0) return out;
  const restos: [number, number][] = [];
  let dado = 0;
  pesos.forEach((p, i) => {
    if (p <= 0) return;
    out[i] = Math.floor((cuanto * p) / total);
    restos.push([(cuanto * p) % total, i]);
    dado += out[i];
  });
  restos.sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  for (let k = 0; dado < cuanto && k < restos.length; k += 1, dado += 1) out[restos[k][1]] += 1;
  return out;
}

// A line's base and VAT on its own, as the back end computes them from the
// figures it is sent with: quantity × price − discount to the cent and that
// base's VAT; for a price with VAT included, what the line charges / (1 +
// rate) to the cent and the rest of it as VAT.
function baseEIva(cantidad: number, precio: number, descuento: number, r: number, incluido: boolean) {
  if (incluido && r > 0) {
    const cobrado = cobradoDe(cantidad, precio, descuento, r);
    const base = baseDeImporteConIva(cobrado, r);
    return { base: base / 100, iva: (cobrado - base) / 100 };
  }
  const base = aCentavos(cantidad * precio - descuento);
  return { base: base / 100, iva: ivaDe(base, r) / 100 };
}

export interface ImporteEnvio {
  cantidad: number;
  precio_unitario: number;
  descuento: number;
  iva_porcentaje: number;
  incluido: boolean;
}

// A document's amounts in cents as the back end registers them (the one rule
// of sri/importes): the customer pays what the shelf says; a rate with lines
// at a shelf price with VAT has as base its amount with VAT / (1 + rate), to
// the cent, and the rest as VAT; a rate priced without VAT owes its base ×
// rate, halves up; the sale discount comes off the total after VAT, shared
// among the rates in proportion and taken off their bases, the last taxed
// rate taking as VAT the cent no base gives back; the lines' bases
// and VAT are shares of their rate's. Both languages' tests read their cases
// from tests/golden/importes_documento.json.
export interface ImportesDocumento {
  // Per rate, ascending: its base after the sale discount and its VAT.
  tarifas: { tarifa: number; base: number; iva: number }[];
  // Per line, in order: its base after the sale discount and its VAT.
  lineas: { base: number; iva: number }[];
  base: number;
  iva: number;
  total: number;
  // What the sale discount took off the bases.
  rebaja: number;
}

export function importesDocumento(lineas: readonly ImporteEnvio[], descuento: number): ImportesDocumento {
  const tasaDe = (l: ImporteEnvio) => (l.iva_porcentaje > 0 ? l.iva_porcentaje : 0);
  const tasas: number[] = [];
  for (const l of lineas) {
    const t = tasaDe(l);
    if (!tasas.some((x) => Math.abs(x - t) < 1e-9)) tasas.push(t);
  }
  tasas.sort((a, b) => a - b);
  const deTasa = tasas.map((t) => [...lineas.keys()].filter((i) => Math.abs(tasaDe(lineas[i]) - t) < 1e-9));
  const baseOriginal = lineas.map(() => 0);
  const conPrecio = tasas.map(() => false);
  const bruto = tasas.map(() => 0);
  const bases = tasas.map((t, k) => {
    let fija = 0;
    let cobrado = 0;
    const aPrecio: number[] = [];
    const pesos: number[] = [];
    for (const i of deTasa[k]) {
      const l = lineas[i];
      if (l.incluido && t > 0) {
        aPrecio.push(i);
        pesos.push(cobradoDe(l.cantidad, l.precio_unitario, l.descuento, t));
        cobrado += pesos[pesos.length - 1];
      } else {
        baseOriginal[i] = aCentavos(l.cantidad * l.precio_unitario - l.descuento);
        fija += baseOriginal[i];
      }
    }
    bruto[k] = fija + ivaDe(fija, t);
    if (aPrecio.length === 0) return fija;
    conPrecio[k] = true;
    bruto[k] += cobrado;
    const base = Math.max(fija, baseDeImporteConIva(bruto[k], t));
    enProporcion(base - fija, pesos).forEach((p, j) => (baseOriginal[aPrecio[j]] = p));
    return base;
  });
  const ivas = bases.map((b, k) => bruto[k] - b);
  const antes = bases.slice();
  const d = aCentavos(descuento);
  const brutoTotal = bruto.reduce((a, b) => a + Math.max(0, b), 0);
  if (d > 0 && d <= brutoTotal) {
    const cuotas = enProporcion(d, bruto);
    const orden = [...tasas.keys()].filter((k) => tasas[k] > 0).concat([...tasas.keys()].filter((k) => !(tasas[k] > 0)));
    let arrastre = 0;
    for (const k of orden) {
      if (bruto[k] <= 0) continue;
      const objetivo = cuotas[k] + arrastre;
      const queda = bruto[k] - objetivo;
      const b = Math.min(Math.max(conPrecio[k] ? baseDeImporteConIva(queda, tasas[k]) : baseDeBruto(queda, tasas[k]), 0), antes[k]);
      bases[k] = b;
      ivas[k] = conPrecio[k] ? Math.max(0, queda - b) : ivaDe(b, tasas[k]);
      arrastre = objetivo - (bruto[k] - b - ivas[k]);
    }
    // The customer pays the lines less the discount to the cent: a cent no
    // later rate could give back goes in the VAT of the last taxed rate,
    // within a cent of its base × rate.
    if (arrastre !== 0) {
      const k = [...orden].reverse().find((j) => tasas[j] > 0 && bruto[j] > 0 && ivas[j] - arrastre >= 0);
      if (k !== undefined) ivas[k] -= arrastre;
    }
  }
  const porLinea = lineas.map(() => ({ base: 0, iva: 0 }));
  tasas.forEach((_, k) => {
    const rebajas = enProporcion(antes[k] - bases[k], deTasa[k].map((i) => baseOriginal[i]));
    deTasa[k].forEach((i, j) => (porLinea[i].base = baseOriginal[i] - rebajas[j]));
    enProporcion(ivas[k], deTasa[k].map((i) => porLinea[i].base)).forEach((v, j) => (porLinea[deTasa[k][j]].iva = v));
  });
  const base = bases.reduce((a, b) => a + b, 0);
  const iva = ivas.reduce((a, b) => a + b, 0);
  const total = d > brutoTotal ? base + iva - d : base + iva;
  const tarifas = tasas.map((tarifa, k) => ({ tarifa, base: bases[k], iva: ivas[k] }));
  return { tarifas, lineas: porLinea, base, iva, total, rebaja: antes.reduce((a, b) => a + b, 0) - base };
}

// A line as it is sent, as the back end stores it: a price (and discount)
// that includes VAT goes net of it to six decimals; any other price and
// discount in cents. The subtotal is the line's base.
export function lineaParaEnvio(l: Pick<LineaCarrito, 'producto_id' | 'cantidad' | 'precio_unitario' | 'descuento' | 'iva_porcentaje' | 'incluye_iva' | 'info_adicional'>): DetalleEnvio {
  const r = l.iva_porcentaje;
  let precio: number;
  let descuento: number;
  const incluido = l.incluye_iva && r > 0;
  if (incluido) {
    const d = 1 + r / 100;
    precio = redondearA(l.precio_unitario / d, 6);
    descuento = redondearA(l.descuento / d, 6);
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
    subtotal: baseEIva(l.cantidad, precio, descuento, r, incluido).base,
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
  return baseEIva(e.cantidad, e.precio_unitario, e.descuento, e.iva_porcentaje, l.incluye_iva && l.iva_porcentaje > 0);
}

// What a line adds to the sale, on the basis of its price: with VAT for a
// price that includes it (quantity × shelf price − discount, to the cent,
// which the customer pays), without otherwise.
export function importeLinea(l: LineaCarrito): number {
  if (!(l.incluye_iva && l.iva_porcentaje > 0)) return centavosLinea(l).base;
  const e = lineaParaEnvio(l);
  return cobradoDe(e.cantidad, e.precio_unitario, e.descuento, e.iva_porcentaje) / 100;
}

// The figures of a sale computed exactly as the back end registers them
// (importesDocumento): the bases and VAT before the payment-method discount,
// and the total after it. What the screen shows is what the sale will say, to
// the cent.
export function totalesDe(lineas: readonly LineaCarrito[], descuentoFormaPago = 0): Totales {
  const envio = lineas.map((l) => {
    const e = lineaParaEnvio(l);
    return { ...e, incluido: l.incluye_iva && l.iva_porcentaje > 0 };
  });
  const sin = importesDocumento(envio, 0);
  const con = descuentoFormaPago > 0 ? importesDocumento(envio, descuentoFormaPago) : sin;
  return {
    subtotal: sin.base / 100,
    iva: sin.iva / 100,
    bruto: sin.total / 100,
    total: con.total / 100,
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
  efectivo: number;
  tarjeta: number;
  transfer: number;
  credito: number;
  minimo: number;
}

export function ajustesDescuentoFP(c: Record<string, string>): AjustesDescuentoFP {
  return {
    activo: c.descuento_forma_pago_activo === '1',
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

// The discount a payment method earns, or none: its percentage of what the
// customer pays (`total`, with VAT), whichever base the settings name, since
// the VAT falls with the bases; none below the minimum. The back end's rule
// (reglas/ventas) passes the same table, tests/golden/descuento_forma_pago.json.
export function descuentoFormaPago(a: AjustesDescuentoFP, metodo: string, total: number): DescuentoFP | null {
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
  if (a.minimo > 0 && total < a.minimo) return null;
  return { monto: round2((total * pct) / 100), etiqueta: `Descuento -${pct}% por pago en ${nombre}` };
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
// amount); lines without a product are left out. A line stored with a price
// beyond the cent was sold at a shelf price with VAT included, which went
// net of it to six decimals: it comes back at that shelf price, so that it
// charges what it charged.
export function lineasDeDocumento(doc: VentaCompleta, siguienteClave: () => number): LineaCarrito[] {
  return doc.detalles.flatMap((d) => {
    if (d.producto_id == null) return [];
    const r = d.iva_porcentaje ?? 0;
    const neto = d.precio_unitario ?? 0;
    const incluye = r > 0 && redondearA(neto, 2) !== neto;
    const aEstante = (v: number) => (incluye ? redondearA(v * (1 + r / 100), 4) : v);
    const precio = aEstante(neto);
    const descuento = aEstante(d.descuento ?? 0);
    const linea: LineaCarrito = {
      clave: siguienteClave(),
      producto_id: d.producto_id,
      nombre: d.nombre_producto ?? '',
      cantidad: d.cantidad ?? 0,
      precio_unitario: precio,
      descuento,
      descuento_dado: descuento > 0 ? { modo: 'monto', valor: descuento } : null,
      iva_porcentaje: r,
      incluye_iva: incluye,
      subtotal: d.subtotal ?? 0,
      stock_disponible: 999,
      precio_base: precio,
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
