// The technical-service reports as the screen reads them. A reply is read
// field by field (a server of another version may send fewer), and a missing
// field is empty.
import type { GarantiaActiva, OrdenCancelada, ReporteCancelaciones, ReporteGarantiasActivas } from '../../api/comandos.gen';

export const CANCELACIONES_VACIO: ReporteCancelaciones = { total_canceladas: 0, total_abonos_devueltos: 0, monto_total_devuelto: 0, ordenes: [] };
export const GARANTIAS_VACIO: ReporteGarantiasActivas = { total_activas: 0, total_por_vencer_30d: 0, ordenes: [] };

type Objeto = Record<string, unknown>;

function objeto(v: unknown): Objeto {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? Object.fromEntries(Object.entries(v)) : {};
}
function num(o: Objeto, k: string): number {
  const v = Number(o[k]);
  return Number.isFinite(v) ? v : 0;
}
function txt(o: Objeto, k: string): string | null {
  const v = o[k];
  return v === null || v === undefined ? null : String(v);
}
function lista(o: Objeto, k: string): Objeto[] {
  const v = o[k];
  return Array.isArray(v) ? v.map(objeto) : [];
}

export function leerCancelaciones(v: unknown): ReporteCancelaciones {
  const o = objeto(v);
  return {
    total_canceladas: num(o, 'total_canceladas'),
    total_abonos_devueltos: num(o, 'total_abonos_devueltos'),
    monto_total_devuelto: num(o, 'monto_total_devuelto'),
    ordenes: lista(o, 'ordenes').map((x) => ({
      orden_id: num(x, 'orden_id'),
      numero: txt(x, 'numero') ?? '',
      fecha_ingreso: txt(x, 'fecha_ingreso') ?? '',
      fecha_cancelacion: txt(x, 'fecha_cancelacion'),
      cliente_nombre: txt(x, 'cliente_nombre'),
      cliente_telefono: txt(x, 'cliente_telefono'),
      equipo_descripcion: txt(x, 'equipo_descripcion') ?? '',
      equipo_marca: txt(x, 'equipo_marca'),
      equipo_modelo: txt(x, 'equipo_modelo'),
      usuario_cancelacion: txt(x, 'usuario_cancelacion'),
      observacion: txt(x, 'observacion'),
      abonos_devueltos: num(x, 'abonos_devueltos'),
      monto_devuelto: num(x, 'monto_devuelto'),
    })),
  };
}

export function leerGarantias(v: unknown): ReporteGarantiasActivas {
  const o = objeto(v);
  return {
    total_activas: num(o, 'total_activas'),
    total_por_vencer_30d: num(o, 'total_por_vencer_30d'),
    ordenes: lista(o, 'ordenes').map((x) => ({
      orden_id: num(x, 'orden_id'),
      numero: txt(x, 'numero') ?? '',
      fecha_entrega: txt(x, 'fecha_entrega'),
      cliente_nombre: txt(x, 'cliente_nombre'),
      cliente_telefono: txt(x, 'cliente_telefono'),
      equipo_descripcion: txt(x, 'equipo_descripcion') ?? '',
      equipo_marca: txt(x, 'equipo_marca'),
      equipo_modelo: txt(x, 'equipo_modelo'),
      equipo_serie: txt(x, 'equipo_serie'),
      garantia_dias: num(x, 'garantia_dias'),
      fecha_vence: txt(x, 'fecha_vence') ?? '',
      dias_restantes: num(x, 'dias_restantes'),
      monto_final: num(x, 'monto_final'),
    })),
  };
}

// What a failed service report shows: nothing when the module is unavailable
// (the text names the "modulo"), else the error text alone.
export function avisoDeFalla(texto: string): string | null {
  return texto.includes('modulo') ? null : texto;
}

const incluye = (t: string | null | undefined, q: string) => (t ?? '').toLowerCase().includes(q.toLowerCase());

export function buscarCancelaciones(l: readonly OrdenCancelada[], q: string): OrdenCancelada[] {
  if (q === '') return [...l];
  return l.filter((o) =>
    [o.numero, o.cliente_nombre, o.cliente_telefono, o.equipo_descripcion, o.equipo_marca, o.equipo_modelo, o.usuario_cancelacion, o.observacion].some((t) => incluye(t, q)),
  );
}

export function buscarGarantias(l: readonly GarantiaActiva[], q: string): GarantiaActiva[] {
  if (q === '') return [...l];
  return l.filter((o) => [o.numero, o.cliente_nombre, o.cliente_telefono, o.equipo_descripcion, o.equipo_marca, o.equipo_modelo, o.equipo_serie].some((t) => incluye(t, q)));
}

// "<n> día" / "<n> días", red up to 7 days, amber up to 30, green above.
export function diasRestantes(n: number): { texto: string; color: 'roja' | 'ambar' | 'verde' } {
  return { texto: `${n} ${n === 1 ? 'día' : 'días'}`, color: n <= 7 ? 'roja' : n <= 30 ? 'ambar' : 'verde' };
}
