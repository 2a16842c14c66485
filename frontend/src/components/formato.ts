// How amounts and dates read on the screens: "$" and two decimals, dates in
// the es-EC locale, calendar dates as year-month-day.

export function dinero(n: number | null | undefined): string {
  return `$${(Number(n) || 0).toFixed(2)}`;
}

// Rounded to cents as the back end expects amounts (halves upward).
export function redondearCentavos(n: number): number {
  return Math.round(n * 100 + Number.EPSILON * 100) / 100;
}

export function fechaHoraLocal(texto: string | null | undefined): string {
  if (!texto) return '-';
  const d = new Date(texto.replace(' ', 'T'));
  return Number.isNaN(d.getTime()) ? texto : d.toLocaleString('es-EC');
}

// Today's (or `d`'s) local calendar date as YYYY-MM-DD.
export function fechaLocalISO(d = new Date()): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

// The current UTC date as YYYY-MM-DD (names of exported files).
export function fechaUTC(): string {
  return new Date().toISOString().slice(0, 10);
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
export function haceDias(n: number, hoy = new Date()): string {
  const d = new Date(hoy);
  d.setDate(d.getDate() - n);
  return fechaLocalISO(d);
}

// The first day of the month of `hoy`, as YYYY-MM-DD.
export function inicioDeMes(hoy = new Date()): string {
  return fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), 1));
}
