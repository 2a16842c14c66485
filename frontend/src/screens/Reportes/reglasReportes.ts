// The reports screen's own rules: the tabs, the quick periods, the CSV
// writer, the export descriptions of every tab and the small display rules
// (margin colours, dates cut to minutes, movement labels).
import type { NombreComando, ResultadoDe } from '../../api/comandos';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { ahoraNegocio, fechaLocalISO, periodo, redondearCentavos } from '../../components/formato';
export type { ReporteUtilidad, ReporteBalance } from '../../api/comandos.gen';
import type { ReporteUtilidad, ReporteBalance } from '../../api/comandos.gen';

export type ClaveTab =
  | 'utilidad'
  | 'balance'
  | 'ventas'
  | 'productos'
  | 'iva'
  | 'cxc'
  | 'cxp'
  | 'compras'
  | 'depositos'
  | 'inventario'
  | 'valuacion'
  | 'kardex'
  | 'cajeros'
  | 'gastos'
  | 'cancelaciones_st'
  | 'garantias_st';

// `comando`: what the tab reads, when a client till may not do it (the till then offers no such tab).
export const TABS: { clave: ClaveTab; etiqueta: string; servicioTecnico?: boolean; comando?: NombreComando }[] = [
  { clave: 'utilidad', etiqueta: 'Estado de Resultados', comando: 'reporte_utilidad' },
  { clave: 'balance', etiqueta: 'Balance', comando: 'reporte_balance' },
  { clave: 'ventas', etiqueta: 'Ventas detalladas' },
  { clave: 'productos', etiqueta: 'Rentabilidad por Producto', comando: 'reporte_productos_rentabilidad' },
  { clave: 'iva', etiqueta: 'Declaración IVA', comando: 'reporte_iva_mensual' },
  { clave: 'cxc', etiqueta: 'Cuentas por Cobrar' },
  { clave: 'cxp', etiqueta: 'Cuentas por Pagar' },
  { clave: 'compras', etiqueta: 'Compras' },
  { clave: 'depositos', etiqueta: '🏦 Depósitos en tránsito' },
  { clave: 'inventario', etiqueta: 'Inventario' },
  { clave: 'valuacion', etiqueta: '💼 Valuación' },
  { clave: 'kardex', etiqueta: 'Kardex Multi' },
  { clave: 'cajeros', etiqueta: 'Cajeros' },
  { clave: 'gastos', etiqueta: '💸 Gastos' },
  { clave: 'cancelaciones_st', etiqueta: '🚫 Cancelaciones ST', servicioTecnico: true },
  { clave: 'garantias_st', etiqueta: '🛡 Garantías ST', servicioTecnico: true },
];

// Whether this terminal offers the tab (a client till offers none whose report its back end refuses).
export function tabOfrecida(clave: ClaveTab): boolean {
  const c = TABS.find((t) => t.clave === clave)?.comando;
  return c === undefined || seHaceEnEstaCaja(c);
}

// The tab shown first: the one asked for when offered here, else the first offered.
export function tabInicial(pedida: ClaveTab | null): ClaveTab {
  if (pedida !== null && tabOfrecida(pedida)) return pedida;
  return TABS.find((t) => tabOfrecida(t.clave))?.clave ?? 'ventas';
}

export function esClaveTab(v: unknown): v is ClaveTab {
  return typeof v === 'string' && TABS.some((t) => t.clave === v);
}

// The key another screen leaves in the window's session storage to ask for a tab.
export const CLAVE_TAB_GUARDADA = 'reportes_tab';
export const EVENTO_TAB = 'zarquentovila:reportes-tab';

// ---------------------------------------------------------------- periods

export type ClavePeriodo = 'hoy' | 'ayer' | '7d' | 'semana' | 'mes' | 'mes_anterior' | 'anio';

export const PERIODOS: { clave: ClavePeriodo; boton: string }[] = [
  { clave: 'hoy', boton: 'Hoy' },
  { clave: 'ayer', boton: 'Ayer' },
  { clave: '7d', boton: '7 días' },
  { clave: 'semana', boton: 'Esta semana' },
  { clave: 'mes', boton: 'Este mes' },
  { clave: 'mes_anterior', boton: 'Mes anterior' },
  { clave: 'anio', boton: 'Este año' },
];

export interface Rango {
  desde: string;
  hasta: string;
}

function dia(y: number, m: number, d: number): string {
  return fechaLocalISO(new Date(y, m, d));
}

// The local calendar dates of a quick period; weeks start on Monday.
export function rangoDePeriodo(p: ClavePeriodo, hoy = ahoraNegocio()): Rango {
  const y = hoy.getFullYear();
  const m = hoy.getMonth();
  const d = hoy.getDate();
  const hasta = dia(y, m, d);
  switch (p) {
    case 'hoy':
      return { desde: hasta, hasta };
    case 'ayer': {
      const a = dia(y, m, d - 1);
      return { desde: a, hasta: a };
    }
    case '7d':
      return { desde: dia(y, m, d - 7), hasta };
    case 'semana':
      return { desde: dia(y, m, d - ((hoy.getDay() + 6) % 7)), hasta };
    case 'mes':
      return { desde: dia(y, m, 1), hasta };
    case 'mes_anterior':
      return { desde: dia(y, m - 1, 1), hasta: dia(y, m, 0) };
    case 'anio':
      return { desde: dia(y, 0, 1), hasta };
  }
}

// The quick period a range is, if any (its button shows as chosen).
export function periodoDeRango(r: Rango, hoy = ahoraNegocio()): ClavePeriodo | null {
  const p = PERIODOS.find((x) => {
    const q = rangoDePeriodo(x.clave, hoy);
    return q.desde === r.desde && q.hasta === r.hasta;
  });
  return p?.clave ?? null;
}

// ---------------------------------------------------------------- CSV

export type Celda = string | number | boolean | null | undefined;

// The page's one CSV writer.
export { celdaCsv, textoCsv } from '../../components/csv';

// ---------------------------------------------------------------- display

export const d2 = (n: number | null | undefined) => (Number(n) || 0).toFixed(2);
export const pct1 = (n: number | null | undefined) => `${(Number(n) || 0).toFixed(1)}%`;

// A date-time text cut to `n` characters with the "T" as a blank, as the
// files write it (a screen shows fechaHora's dd/mm/aaaa HH:MM).
export function fechaCorta(t: string | null | undefined, n = 16): string {
  return (t ?? '').slice(0, n).replace('T', ' ');
}

// Every character but A–Z, a–z and 0–9 becomes "_" (file names).
export function sanear(t: string): string {
  return t.replace(/[^A-Za-z0-9]/g, '_');
}

export type ColorMargen = 'roja' | 'ambar' | 'verde';

// Red below 10 %, amber below 25 %, green from 25 %.
export function colorMargen(m: number): ColorMargen {
  if (m < 10) return 'roja';
  if (m < 25) return 'ambar';
  return 'verde';
}

// The width of the margin bar: the margin held between 0 and 100 %.
export function anchoMargen(m: number): number {
  return Math.max(0, Math.min(100, Number(m) || 0));
}

// The kardex's label of a movement type.
export function etiquetaTipo(tipo: string | null | undefined): string {
  const t = (tipo ?? '').toUpperCase();
  if (t === 'GUIA_REMISION') return 'Nota de Entrega';
  if (t === 'AJUSTE_GUIA') return 'Ajuste N. Entrega';
  return tipo ?? '';
}

export const MESES = ['Enero', 'Febrero', 'Marzo', 'Abril', 'Mayo', 'Junio', 'Julio', 'Agosto', 'Septiembre', 'Octubre', 'Noviembre', 'Diciembre'];

export function nombreMes(m: number): string {
  return m >= 1 && m <= 12 ? MESES[m - 1] : String(m);
}

// ---------------------------------------------------------------- exports

// What "📊 Excel" and "📄 PDF" write for a tab.
export interface DescripcionExport {
  titulo: string;
  subtitulo: string;
  base: string;
  encabezados: string[];
  filas: string[][];
  numericas: number[] | null;
}

export type FilaRentabilidad = ResultadoDe<'reporte_productos_rentabilidad'>[number];
// One rate's line of the monthly VAT report: its taxed base and its VAT.
export interface LineaTarifa {
  tarifa: number;
  base: number;
  iva: number;
}

// The monthly VAT figures. The command answers a plain JSON object; it is
// read field by field, a missing figure counting as 0. The taxed sales,
// credit notes and purchases come one line per rate above 0 % (the 0 % base
// has its own figure), the highest rate first.
export interface ReporteIva {
  ventas_tarifas: LineaTarifa[];
  nc_tarifas: LineaTarifa[];
  compras_tarifas: LineaTarifa[];
  anio: number;
  mes: number;
  fecha_desde: string;
  fecha_hasta: string;
  ventas_0: number;
  ventas_15_base: number;
  iva_ventas: number;
  nc_base: number;
  nc_iva: number;
  iva_ventas_neto: number;
  compras_0: number;
  compras_15_base: number;
  iva_compras: number;
  total_ventas: number;
  total_compras: number;
  iva_a_pagar: number;
  // The month's documents the SRI has not settled, which no figure counts yet.
  avisos: string[];
}

export function leerIva(v: unknown): ReporteIva {
  const o: Record<string, unknown> = v !== null && typeof v === 'object' ? Object.fromEntries(Object.entries(v)) : {};
  const n = (k: string) => {
    const x = Number(o[k]);
    return Number.isFinite(x) ? x : 0;
  };
  const t = (k: string) => (o[k] === null || o[k] === undefined ? '' : String(o[k]));
  // The lines of a rate list above 0 %; a reply without the list gives one
  // line of its 15 % base and its VAT.
  const tarifas = (k: string, base: number, iva: number): LineaTarifa[] => {
    const lista = o[k];
    if (!Array.isArray(lista)) return base !== 0 || iva !== 0 ? [{ tarifa: 15, base, iva }] : [];
    const out: LineaTarifa[] = [];
    for (const x of lista) {
      if (x === null || typeof x !== 'object') continue;
      const f: Record<string, unknown> = Object.fromEntries(Object.entries(x));
      const num = (c: string) => {
        const y = Number(f[c]);
        return Number.isFinite(y) ? y : 0;
      };
      if (num('tarifa') > 0) out.push({ tarifa: num('tarifa'), base: num('base'), iva: num('iva') });
    }
    return out;
  };
  return {
    ventas_tarifas: tarifas('ventas_por_tarifa', n('ventas_15_base'), n('iva_ventas')),
    nc_tarifas: tarifas('nc_por_tarifa', n('nc_base'), n('nc_iva')),
    compras_tarifas: tarifas('compras_por_tarifa', n('compras_15_base'), n('iva_compras')),
    anio: n('anio'),
    mes: n('mes'),
    fecha_desde: t('fecha_desde'),
    fecha_hasta: t('fecha_hasta'),
    ventas_0: n('ventas_0'),
    ventas_15_base: n('ventas_15_base'),
    iva_ventas: n('iva_ventas'),
    nc_base: n('nc_base'),
    nc_iva: n('nc_iva'),
    iva_ventas_neto: n('iva_ventas_neto'),
    compras_0: n('compras_0'),
    compras_15_base: n('compras_15_base'),
    iva_compras: n('iva_compras'),
    total_ventas: n('total_ventas'),
    total_compras: n('total_compras'),
    iva_a_pagar: n('iva_a_pagar'),
    avisos: Array.isArray(o.avisos) ? o.avisos.filter((a): a is string => typeof a === 'string') : [],
  };
}

// The years the VAT tab offers: those the VAT reply lists as holding sales or
// purchases (`anios_con_datos`), with the present year always among them,
// oldest first. A reply without the list offers the present year alone.
export function aniosDeIva(v: unknown, anioActual: number): number[] {
  const lista = v !== null && typeof v === 'object' && 'anios_con_datos' in v ? v.anios_con_datos : null;
  const anios = new Set<number>([anioActual]);
  if (Array.isArray(lista))
    for (const x of lista) {
      const n = Number(x);
      if (Number.isInteger(n) && n >= 1000 && n <= 9999) anios.add(n);
    }
  return [...anios].sort((a, b) => a - b);
}

export function exportUtilidad(r: ReporteUtilidad, desde: string, hasta: string): DescripcionExport {
  const pc = (n: number | null | undefined) => `${d2(n)}%`;
  return {
    titulo: 'Estado de Resultados',
    subtitulo: periodo(desde, hasta),
    base: `estado-resultados-${desde}-${hasta}`,
    encabezados: ['Concepto', 'Monto USD'],
    filas: [
      ['Ventas brutas', d2(r.ventas_brutas)],
      ['(-) Costo de ventas', d2(r.costo_ventas)],
      ['= Utilidad bruta', d2(r.utilidad_bruta)],
      ['Margen bruto', pc(r.margen_bruto)],
      ['(-) Gastos', d2(r.total_gastos)],
      ['(-) Devoluciones', d2(r.total_devoluciones)],
      ['= UTILIDAD NETA', d2(r.utilidad_neta)],
      ['Margen neto', pc(r.margen_neto)],
      ['Num transacciones', String(Math.round(Number(r.num_ventas) || 0))],
      ['Promedio por venta', d2(r.promedio_por_venta)],
    ],
    numericas: [1],
  };
}

// The balance as it reads on screen: incomes, expenses by category, the result.
export function exportBalance(r: ReporteBalance, desde: string, hasta: string): DescripcionExport {
  const filas: string[][] = [
    ['Efectivo', d2(r.ingresos_efectivo)],
    ['Transferencias', d2(r.ingresos_transferencia)],
    ['Créditos cobrados', d2(r.ingresos_credito_cobrado)],
    ['Tarjeta', d2(r.ingresos_tarjeta)],
    ['Cheque', d2(r.ingresos_cheque)],
    ['Ingresos de caja', d2(r.ingresos_caja)],
    ['TOTAL INGRESOS', d2(r.total_ingresos)],
    ...r.gastos_por_categoria.map((g) => [`Gastos: ${g.categoria}`, d2(g.monto)]),
  ];
  if (r.total_devoluciones > 0) filas.push(['Devoluciones', d2(r.total_devoluciones)]);
  filas.push(
    ['TOTAL EGRESOS', d2(r.total_egresos)],
    [r.resultado >= 0 ? 'RESULTADO (Ganancia del periodo)' : 'RESULTADO (Perdida del periodo)', d2(r.resultado)],
    ['Cuentas por cobrar', d2(r.cuentas_por_cobrar)],
  );
  if (r.valor_inventario !== undefined) filas.push(['Valor inventario', d2(r.valor_inventario)]);
  return {
    titulo: 'Balance',
    subtitulo: periodo(desde, hasta),
    base: `balance-${desde}-${hasta}`,
    encabezados: ['Concepto', 'Monto USD'],
    filas,
    numericas: [1],
  };
}

export function exportRentabilidad(filas: readonly FilaRentabilidad[], desde: string, hasta: string): DescripcionExport {
  return {
    titulo: 'Rentabilidad por Producto',
    subtitulo: periodo(desde, hasta),
    base: `rentabilidad-productos-${desde}-${hasta}`,
    encabezados: ['Producto', 'Unidades', 'Ingresos', 'Costo', 'Utilidad', 'Margen %'],
    filas: filas.map((p) => [p.nombre, String(p.cantidad), d2(p.ingreso), d2(p.costo), d2(p.utilidad), `${d2(p.margen)}%`]),
    numericas: [1, 2, 3, 4],
  };
}

// The monthly VAT declaration as CSV lines.
export function csvIva(r: ReporteIva): { nombre: string; texto: string } {
  const mes = nombreMes(r.mes);
  const lineas = [
    `Declaración IVA - ${mes} ${r.anio}`,
    `Periodo:,${periodo(r.fecha_desde, r.fecha_hasta)}`,
    '',
    'Concepto,Monto USD',
    `Ventas tarifa 0%,${d2(r.ventas_0)}`,
    ...r.ventas_tarifas.flatMap((l) => [`Ventas tarifa ${l.tarifa}% (base imponible),${d2(l.base)}`, `IVA ${l.tarifa}% en ventas,${d2(l.iva)}`]),
    `IVA cobrado en ventas (débito fiscal),${d2(r.iva_ventas)}`,
    `(-) Notas de crédito base,${d2(r.nc_base)}`,
    ...r.nc_tarifas.map((l) => `(-) Notas de crédito tarifa ${l.tarifa}% (base / IVA),${d2(l.base)} / ${d2(l.iva)}`),
    `(-) Notas de crédito IVA,${d2(r.nc_iva)}`,
    `IVA ventas neto,${d2(r.iva_ventas_neto)}`,
    '',
    `Compras tarifa 0%,${d2(r.compras_0)}`,
    ...r.compras_tarifas.flatMap((l) => [`Compras tarifa ${l.tarifa}% (base),${d2(l.base)}`, `IVA ${l.tarifa}% en compras,${d2(l.iva)}`]),
    `IVA pagado en compras (crédito tributario),${d2(r.iva_compras)}`,
    '',
    `Total ventas,${d2(r.total_ventas)}`,
    `Total compras,${d2(r.total_compras)}`,
    `IVA A PAGAR AL SRI,${d2(r.iva_a_pagar)}`,
  ];
  return { nombre: `declaracion-iva-${r.anio}-${String(r.mes).padStart(2, '0')}.csv`, texto: lineas.join('\n') };
}

// A table as shown (headers and cell texts) as a description, for the
// per-table export buttons.
export function exportDeTabla(titulo: string, subtitulo: string, base: string, encabezados: string[], filas: Celda[][], numericas: number[] | null = null): DescripcionExport {
  return { titulo, subtitulo, base, encabezados, filas: filas.map((f) => f.map((c) => (c === null || c === undefined ? '' : String(c)))), numericas };
}

export function hoyISO(): string {
  return fechaLocalISO();
}

// What the balance's income total holds beyond the named lines its reply
// carries (cash, transfers, collections, card, cheque, cash put into the
// till): nothing when the reply is whole; a line the page shows only then.
export function otrosIngresos(
  r: Pick<ReporteBalance, 'total_ingresos' | 'ingresos_efectivo' | 'ingresos_transferencia' | 'ingresos_credito_cobrado'> &
    Partial<Pick<ReporteBalance, 'ingresos_tarjeta' | 'ingresos_cheque' | 'ingresos_caja'>>,
): number {
  const resto =
    r.total_ingresos - r.ingresos_efectivo - r.ingresos_transferencia - r.ingresos_credito_cobrado -
    (r.ingresos_tarjeta ?? 0) - (r.ingresos_cheque ?? 0) - (r.ingresos_caja ?? 0);
  return redondearCentavos(resto);
}
