// The expenses screen's own rules: the periods and their dates, the offered
// categories, the check of a new expense and the CSV of a period.
import type { Gasto } from '../../api/comandos.gen';
import { ahoraNegocio, fechaLocalISO, leerNumero, periodo, redondearCentavos } from '../../components/formato';

export type Periodo = 'hoy' | 'ayer' | '7d' | '30d' | 'mes' | 'mes_anterior' | 'anio' | 'rango';

export const PERIODOS: { clave: Periodo; boton: string; etiqueta: string }[] = [
  { clave: 'hoy', boton: 'Hoy', etiqueta: 'Hoy' },
  { clave: 'ayer', boton: 'Ayer', etiqueta: 'Ayer' },
  { clave: '7d', boton: '7 días', etiqueta: 'Últimos 7 días' },
  { clave: '30d', boton: '30 días', etiqueta: 'Últimos 30 días' },
  { clave: 'mes', boton: 'Este mes', etiqueta: 'Este mes' },
  { clave: 'mes_anterior', boton: 'Mes anterior', etiqueta: 'Mes anterior' },
  { clave: 'anio', boton: 'Este año', etiqueta: 'Este año' },
  { clave: 'rango', boton: '📅 Rango', etiqueta: '' },
];

function dia(d: Date, delta = 0): string {
  const c = new Date(d.getFullYear(), d.getMonth(), d.getDate() + delta);
  return fechaLocalISO(c);
}

// The local calendar dates a period spans; null for "rango" (the typed dates stay).
export function fechasDePeriodo(p: Periodo, hoy = ahoraNegocio()): { desde: string; hasta: string } | null {
  const y = hoy.getFullYear();
  const m = hoy.getMonth();
  switch (p) {
    case 'hoy':
      return { desde: dia(hoy), hasta: dia(hoy) };
    case 'ayer':
      return { desde: dia(hoy, -1), hasta: dia(hoy, -1) };
    case '7d':
      return { desde: dia(hoy, -6), hasta: dia(hoy) };
    case '30d':
      return { desde: dia(hoy, -29), hasta: dia(hoy) };
    case 'mes':
      return { desde: fechaLocalISO(new Date(y, m, 1)), hasta: dia(hoy) };
    case 'mes_anterior':
      // Day 0 of this month is the last day of the previous one, across years too.
      return { desde: fechaLocalISO(new Date(y, m - 1, 1)), hasta: fechaLocalISO(new Date(y, m, 0)) };
    case 'anio':
      return { desde: fechaLocalISO(new Date(y, 0, 1)), hasta: dia(hoy) };
    case 'rango':
      return null;
  }
}

export function etiquetaPeriodo(p: Periodo, desde: string, hasta: string): string {
  return p === 'rango' ? periodo(desde, hasta, '→') : (PERIODOS.find((x) => x.clave === p)?.etiqueta ?? '');
}

export const CATEGORIAS_BASE = ['Compra mercaderia', 'Servicios basicos', 'Alquiler', 'Transporte', 'Sueldos', 'Otro'];

// The base list with the categories typed on this screen just before "Otro",
// then every other category found in the loaded expenses, each once.
export function categoriasOfrecidas(propias: readonly string[], gastos: readonly Gasto[]): string[] {
  const out = [...CATEGORIAS_BASE.slice(0, -1), ...propias, 'Otro'];
  const vistas = new Set(out);
  for (const g of gastos) {
    const c = g.categoria ?? '';
    if (c && !vistas.has(c)) {
      vistas.add(c);
      out.push(c);
    }
  }
  return [...new Set(out)];
}

// The amount typed for a new expense, or the text that refuses it. An
// expense takes money out of the drawer: zero or less is never one.
export function montoDeGasto(descripcion: string, montoTexto: string): { monto: number } | { error: string } {
  if (descripcion.trim() === '' || montoTexto.trim() === '') return { error: 'Descripción y monto son requeridos' };
  const n = leerNumero(montoTexto);
  if (!Number.isFinite(n) || n <= 0) return { error: 'El monto del gasto debe ser mayor a 0' };
  return { monto: redondearCentavos(n) };
}

export function textoCuenta(n: number): string {
  return `${n} gasto${n === 1 ? '' : 's'}`;
}
