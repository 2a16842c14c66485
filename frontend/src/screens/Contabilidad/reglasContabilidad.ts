// The accounting screen's own rules: the withholding codes it offers, the
// value of a withholding line, the suggested lines for a purchase, the totals
// of the settlement and debit-note dialogs, the ATS period offered first, the
// purchases a withholding may be issued on and the state badges and the
// emission label.
import { ahoraNegocio, fechaDia, fechaLocalISO, redondearCentavos } from '../../components/formato';

export type TipoRetencion = 'RENTA' | 'IVA';

export interface CodigoRetencion {
  tipo: TipoRetencion;
  codigo: string;
  etiqueta: string;
  porcentaje: number;
}

export const CODIGOS_RETENCION: readonly CodigoRetencion[] = [
  { tipo: 'RENTA', codigo: '303', etiqueta: '303 — Honorarios profesionales (10%)', porcentaje: 10 },
  { tipo: 'RENTA', codigo: '304', etiqueta: '304 — Servicios predomina intelecto (8%)', porcentaje: 8 },
  { tipo: 'RENTA', codigo: '307', etiqueta: '307 — Servicios entre sociedades (2%)', porcentaje: 2 },
  { tipo: 'RENTA', codigo: '308', etiqueta: '308 — Servicios predomina mano de obra (2%)', porcentaje: 2 },
  { tipo: 'RENTA', codigo: '312', etiqueta: '312 — Transferencia de bienes muebles (1.75%)', porcentaje: 1.75 },
  { tipo: 'RENTA', codigo: '320', etiqueta: '320 — Arrendamiento bienes inmuebles (8%)', porcentaje: 8 },
  { tipo: 'IVA', codigo: '9', etiqueta: '9  — Retención 30% IVA (bienes)', porcentaje: 30 },
  { tipo: 'IVA', codigo: '10', etiqueta: '10 — Retención 70% IVA (servicios)', porcentaje: 70 },
  { tipo: 'IVA', codigo: '11', etiqueta: '11 — Retención 100% IVA (honorarios, arriendos)', porcentaje: 100 },
  { tipo: 'IVA', codigo: '725', etiqueta: '725 — Retención 10% (RIMPE)', porcentaje: 10 },
  { tipo: 'IVA', codigo: '726', etiqueta: '726 — Retención 20% (RIMPE)', porcentaje: 20 },
];

export const TIPOS_CONTRIBUYENTE: readonly [string, string][] = [
  ['SOCIEDAD', 'Sociedad / Persona Jurídica'],
  ['PERSONA_NATURAL_OBLIGADA', 'Persona Natural obligada a llevar contabilidad'],
  ['PERSONA_NATURAL_NO_OBLIGADA', 'Persona Natural NO obligada'],
  ['ESPECIAL', 'Contribuyente Especial'],
  ['RIMPE_EMPRENDEDOR', 'RIMPE Emprendedor'],
  ['RIMPE_POPULAR', 'RIMPE Popular (NO es agente, normalmente)'],
];

export const codigosDe = (tipo: TipoRetencion) => CODIGOS_RETENCION.filter((c) => c.tipo === tipo);

// The percentage a code fills in; 0 for a code outside the table.
export function porcentajeDe(tipo: TipoRetencion, codigo: string | null | undefined): number {
  return CODIGOS_RETENCION.find((c) => c.tipo === tipo && c.codigo === codigo)?.porcentaje ?? 0;
}

export interface LineaRetencion {
  tipo: TipoRetencion;
  codigo_sri: string;
  base_imponible: number;
  porcentaje: number;
  valor: number;
}

export const valorRetenido = (base: number, porcentaje: number) => redondearCentavos((base * porcentaje) / 100);

// A line with one field changed: setting the base or the percentage works the
// value out again; a value typed by hand stays until then.
export function cambiarLinea(l: LineaRetencion, cambio: Partial<LineaRetencion>): LineaRetencion {
  const n = { ...l, ...cambio };
  if (cambio.base_imponible !== undefined || cambio.porcentaje !== undefined) n.valor = valorRetenido(n.base_imponible, n.porcentaje);
  return n;
}

// The line of a code chosen from the list: its code, its percentage and the value.
export function elegirCodigo(l: LineaRetencion, codigo: string): LineaRetencion {
  return cambiarLinea(l, { codigo_sri: codigo, porcentaje: porcentajeDe(l.tipo, codigo) });
}

export const lineaVacia = (tipo: TipoRetencion): LineaRetencion => ({ tipo, codigo_sri: '', base_imponible: 0, porcentaje: 0, valor: 0 });

// The lines suggested for a purchase from the default codes: income tax on
// the subtotal, VAT on the VAT amount, each only when its base is above 0.
export function lineasSugeridas(
  compra: { subtotal: number; iva: number },
  renta: string | null | undefined,
  iva: string | null | undefined,
): LineaRetencion[] {
  const r: LineaRetencion[] = [];
  if (renta && compra.subtotal > 0) r.push(elegirCodigo({ ...lineaVacia('RENTA'), base_imponible: compra.subtotal }, renta));
  if (iva && compra.iva > 0) r.push(elegirCodigo({ ...lineaVacia('IVA'), base_imponible: compra.iva }, iva));
  return r;
}

// Keeps only the digits of what is typed (establishment, point, sequence).
export const soloDigitos = (t: string) => t.replace(/\D/g, '');

export const MESES = ['Enero', 'Febrero', 'Marzo', 'Abril', 'Mayo', 'Junio', 'Julio', 'Agosto', 'Septiembre', 'Octubre', 'Noviembre', 'Diciembre'];

// The ATS period offered first: the previous month (December of the previous
// year in January).
export function periodoAnterior(hoy = ahoraNegocio()): { anio: number; mes: number } {
  const m = hoy.getMonth();
  return m === 0 ? { anio: hoy.getFullYear() - 1, mes: 12 } : { anio: hoy.getFullYear(), mes: m };
}

// The years offered: this one and the five before it, newest first.
export function aniosAts(hoy = ahoraNegocio()): number[] {
  return Array.from({ length: 6 }, (_, i) => hoy.getFullYear() - i);
}

// The local date `dias` days before today (or a year before, for purchases).
export function diasAtras(dias: number, hoy = ahoraNegocio()): string {
  const d = new Date(hoy);
  d.setDate(d.getDate() - dias);
  return fechaLocalISO(d);
}

export function haceUnAnio(hoy = ahoraNegocio()): string {
  return fechaLocalISO(new Date(hoy.getFullYear() - 1, hoy.getMonth(), hoy.getDate()));
}

// Badge of the SRI state in the guide, settlement and debit-note lists.
export function insigniaSri(estado: string | null | undefined, anulada = false): { texto: string; color: string } {
  if (anulada) return { texto: 'Anulada', color: '' };
  if (estado === 'AUTORIZADA') return { texto: '✓ Autorizada', color: 'verde' };
  if (estado === 'PENDIENTE') return { texto: 'Pendiente', color: 'ambar' };
  if (estado === 'RECHAZADA') return { texto: 'Rechazada', color: 'roja' };
  return { texto: 'Sin emitir', color: '' };
}

// The label of the emission button of a settlement or debit note: a document
// already sent once is sent again. Whether it is offered at all is the
// reply's (`acciones.emitir_sri`).
export function etiquetaEmitir(estado: string | null | undefined): string {
  return estado === 'PENDIENTE' || estado === 'RECHAZADA' ? '↻ Reintentar SRI' : '📤 Emitir SRI';
}

// Dates of the lists: day, month and two-digit year, or "-".
export function fechaCorta(texto: string | null | undefined): string {
  return fechaDia(texto);
}
