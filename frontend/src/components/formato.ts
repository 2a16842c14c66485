// How figures and dates read on the screens, written here once: money as
// "$" and two decimals, counts and measures with a decimal point and no
// grouping (a "." between thousands would read as the decimal point money
// uses: "8.000" beside "$8000.00"), a share with "%", dates as dd/mm/aaaa
// (and HH:MM), a chart's day as dd/mm, codes by their label. A screen shows a
// figure, a stored date or a code through these; the text checker
// (scripts/comprobarTextos.mjs) refuses one written another way.

import { ETIQUETAS_DE_CODIGO, PALABRAS_DE_CODIGO } from '../api/etiquetas.gen';

// A negative amount carries its sign before the "$" ("-$0.19"); an amount
// that rounds to zero cents has none.
export function dinero(n: number | null | undefined): string {
  const c = redondearCentavos(Number(n) || 0);
  return c < 0 ? `-$${(-c).toFixed(2)}` : `$${(c + 0).toFixed(2)}`;
}

// A figure the back end may leave out (one a blind counter is not told):
// "—" when it is absent, never a false $0.00.
export function dineroOGuion(n: number | null | undefined): string {
  return n == null ? '—' : dinero(n);
}

// A figure with `d` decimals that the back end may leave out (a cost, for
// whoever may not see costs): "—" when it is absent.
export function cifraOGuion(n: number | null | undefined, d = 2): string {
  return n == null ? '—' : cifra(n, d);
}

// A measure with exactly `d` decimals (2.50 unidades base, a field's hint),
// rounded as money is: halves away from zero.
export function cifra(n: number | null | undefined, d = 2): string {
  return (redondearA(Number(n) || 0, d) + 0).toFixed(d);
}

// A count or a quantity: as many decimals as it has, up to `maximo` (8000,
// 1.5, 0.125); no grouping of thousands.
export function cantidad(n: number | null | undefined, maximo = 3): string {
  return String(redondearA(Number(n) || 0, maximo) + 0);
}

// A share, one decimal and "%" (12.5%).
export function porcentaje(n: number | null | undefined, d = 1): string {
  return `${cifra(n, d)}%`;
}

// A file's size: bytes, KB or MB with one decimal.
export function tamanoArchivo(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${cifra(bytes / 1024, 1)} KB`;
  return `${cifra(bytes / (1024 * 1024), 1)} MB`;
}

// A unit cost, which is kept to four decimals (a pack's cost over its units).
export function costoUnitario(n: number | null | undefined): string {
  return `$${redondearA(Number(n) || 0, 4).toFixed(4)}`;
}

// A whole-dollar amount, for a chart's axis and the quick cash buttons.
export function dineroEntero(n: number): string {
  return `$${Math.round(n)}`;
}

// `n` rounded to `decimales` places (0 to 9) as the back end rounds money:
// halves away from zero on the decimal amount the number stands for. The
// number is read to 15 significant digits first, which drops the binary
// representation error of what a person typed or of a product of such
// amounts (1.005; 8.50 × 0.15 = 1.2749999… read as 1.275).
export function redondearA(n: number, decimales: number): number {
  if (!Number.isFinite(n)) return n;
  const a = Math.abs(n);
  const f = 10 ** decimales;
  if (a >= 1e15) return Math.round(n * f) / f + 0;
  if (a === 0) return 0;
  const [mantisa, exp] = a.toExponential(14).split('e');
  const digitos = Number(mantisa.replace('.', ''));
  const escala = Number(exp) - 14 + decimales;
  if (escala >= 0) return (n < 0 ? -1 : 1) * Number(a.toPrecision(15)) + 0;
  if (escala < -16) return 0;
  const divisor = 10 ** -escala;
  const cociente = Math.floor(digitos / divisor);
  const resto = digitos - cociente * divisor;
  const r = (cociente + (2 * resto >= divisor ? 1 : 0)) / f;
  return (n < 0 ? -r : r) + 0;
}

// An amount to the cent: the one rounding of money on the page.
export function redondearCentavos(n: number): number {
  return redondearA(n, 2);
}

// A stored local date-time ("YYYY-MM-DD HH:MM:SS", or with "T") as a person
// reads it, dd/mm/aaaa HH:MM; a date alone as dd/mm/aaaa; "-" for none. The
// text is read as it stands: it is the shop's own clock, whatever the
// browser's time zone.
export function fechaHora(texto: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/.exec(texto ?? '');
  if (!m) return texto || '-';
  return m[4] === undefined ? `${m[3]}/${m[2]}/${m[1]}` : `${m[3]}/${m[2]}/${m[1]} ${m[4]}:${m[5]}`;
}

// The calendar date of a stored date or date-time, dd/mm/aaaa.
export function fechaDia(texto: string | null | undefined): string {
  return fechaHora((texto ?? '').slice(0, 10));
}

// The day and month of a stored date, dd/mm: a chart's axis.
export function diaMes(texto: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(texto ?? '');
  return m ? `${m[3]}/${m[2]}` : texto || '-';
}

// dd/mm HH:MM of a stored date-time, for lists of this year's movements.
export function diaMesHora(texto: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/.exec(texto ?? '');
  if (!m) return texto || '-';
  return m[4] === undefined ? `${m[3]}/${m[2]}` : `${m[3]}/${m[2]} ${m[4]}:${m[5]}`;
}

// A period "dd/mm/aaaa a dd/mm/aaaa".
export function periodo(desde: string | null | undefined, hasta: string | null | undefined, nexo = 'a'): string {
  return `${fechaDia(desde)} ${nexo} ${fechaDia(hasta)}`;
}

// A moment of the shop's clock (now, by default), dd/mm/aaaa HH:MM.
export function fechaHoraDe(d = ahoraNegocio()): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return fechaHora(`${fechaLocalISO(d)} ${p(d.getHours())}:${p(d.getMinutes())}`);
}

// The shop's clock as the back end read it ("YYYY-MM-DD HH:MM:SS", its local
// time) and when: the shop's day is the back end's, whatever time zone the
// browser runs in.
let relojNegocio: { campos: number; leido: number } | null = null;

// Takes the shop's local time as the back end answered it just now.
export function fijarRelojNegocio(ahora: string, leido = Date.now()): void {
  const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/.exec(ahora);
  if (!m) return;
  const [a, mes, d, h, min, s] = m.slice(1).map(Number);
  relojNegocio = { campos: Date.UTC(a, mes - 1, d, h, min, s), leido };
}

// Now on the shop's clock, as a Date whose local fields (year, month, day,
// hours) are the shop's; the browser's own clock until the back end answered.
export function ahoraNegocio(ahora = Date.now()): Date {
  if (!relojNegocio) return new Date(ahora);
  const u = new Date(relojNegocio.campos + (ahora - relojNegocio.leido));
  return new Date(u.getUTCFullYear(), u.getUTCMonth(), u.getUTCDate(), u.getUTCHours(), u.getUTCMinutes(), u.getUTCSeconds());
}

// The shop's today (or `d`'s local calendar date) as YYYY-MM-DD.
export function fechaLocalISO(d = ahoraNegocio()): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

// Characters 12 to 16 of a "YYYY-MM-DD HH:MM:SS" text: the time.
export function horaDe(fecha: string | null | undefined): string {
  return (fecha ?? '').slice(11, 16);
}

// A number typed by a person: a comma counts as the decimal point; anything
// else unparsable is NaN.
export function leerNumero(texto: string): number {
  const t = texto.trim().replace(',', '.');
  if (t === '') return Number.NaN;
  return Number(t);
}

// An amount typed by a person that can be paid: a number above zero, else null.
export function leerMonto(texto: string): number | null {
  const n = leerNumero(texto);
  return Number.isFinite(n) && n > 0 ? n : null;
}

export const MIME_XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

// The local date `n` days before `hoy`, as YYYY-MM-DD.
export function haceDias(n: number, hoy = ahoraNegocio()): string {
  const d = new Date(hoy);
  d.setDate(d.getDate() - n);
  return fechaLocalISO(d);
}

// The first day of the month of `hoy`, as YYYY-MM-DD.
export function inicioDeMes(hoy = ahoraNegocio()): string {
  return fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), 1));
}

// A code the back end keeps (EFECTIVO, NOTA_VENTA, EN_REPARACION) as a person
// reads it ("Efectivo", "Nota de venta", "En reparación"): the one way a
// state, a payment form or a document's type reaches the screen. A text that
// is no code is shown as it is. The table is the back end's
// (util/etiquetas_codigo.cpp, which its messages use too), written into
// etiquetas.gen.ts; the rule is the same on both sides.
export function etiquetaCodigo(codigo: string | null | undefined): string {
  const c = (codigo ?? '').trim();
  if (Object.hasOwn(ETIQUETAS_DE_CODIGO, c)) return ETIQUETAS_DE_CODIGO[c];
  if (!/^[A-Z][A-Z0-9_]*$/.test(c)) return c;
  const t = c.toLowerCase().split('_').filter(Boolean).map((w) => (Object.hasOwn(PALABRAS_DE_CODIGO, w) ? PALABRAS_DE_CODIGO[w] : w)).join(' ');
  return t.charAt(0).toUpperCase() + t.slice(1);
}
