// The bank movements screen's own rules: the periods, the starting filters
// read from the address, the type and state filters, and the figures.
import type { MovimientoBancario } from '../../api/comandos.gen';
import { ahoraNegocio, dinero, fechaHora, fechaLocalISO } from '../../components/formato';

export type PeriodoBanco = 'hoy' | '7dias' | 'mes' | 'custom';
export type FiltroTipo = '' | 'ventas' | 'RETIRO_CAJA' | 'PAGO_PROVEEDOR' | 'COBRO_CREDITO';

// What the rules read of a movement.
export type MovimientoRegla = Pick<MovimientoBancario, 'tipo' | 'origen_id' | 'fecha' | 'monto' | 'pago_estado'>;

export const claveMovimiento = (m: Pick<MovimientoBancario, 'tipo' | 'origen_id'>) => `${m.tipo}:${m.origen_id}`;

export function fechasPeriodoBanco(p: PeriodoBanco, hoy = ahoraNegocio()): { desde: string; hasta: string } | null {
  const h = fechaLocalISO(hoy);
  switch (p) {
    case 'hoy':
      return { desde: h, hasta: h };
    case '7dias':
      return { desde: fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), hoy.getDate() - 7)), hasta: h };
    case 'mes':
      return { desde: fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), 1)), hasta: h };
    case 'custom':
      return null;
  }
}

// The screen's starting period, dates and state filter from the address's
// query (`desde`, `hasta`, `estado`), as the dashboard links here.
export function filtrosDeConsulta(search: string, hoy = ahoraNegocio()): { periodo: PeriodoBanco; desde: string; hasta: string; estado: string } {
  const q = new URLSearchParams(search);
  const mes = fechasPeriodoBanco('mes', hoy)!;
  const desde = q.get('desde');
  return {
    periodo: desde ? 'custom' : 'mes',
    desde: desde || mes.desde,
    hasta: q.get('hasta') || mes.hasta,
    estado: q.get('estado') ?? '',
  };
}

export function pasaFiltros(m: MovimientoRegla, tipo: FiltroTipo, estado: string): boolean {
  if (tipo === 'ventas' && !TIPOS_DE_VENTA.includes(m.tipo)) return false;
  if (tipo !== '' && tipo !== 'ventas' && m.tipo !== tipo) return false;
  if (estado !== '' && m.pago_estado !== estado) return false;
  return true;
}

// The movements of sales: a sale's transfer, a mixed sale's transfer part,
// and the void of either made in a later month (the money going back out).
export const TIPOS_DE_VENTA: readonly string[] = ['VENTA', 'PAGO_VENTA', 'ANULACION_VENTA', 'ANULACION_PAGO_VENTA'];

export const TIPOS: Record<string, { etiqueta: string; clase: string }> = {
  VENTA: { etiqueta: 'Venta', clase: 'verde' },
  PAGO_VENTA: { etiqueta: 'Venta (mixto)', clase: 'verde' },
  ANULACION_VENTA: { etiqueta: 'Anulación de venta', clase: 'roja' },
  ANULACION_PAGO_VENTA: { etiqueta: 'Anulación de venta (mixto)', clase: 'roja' },
  RETIRO_CAJA: { etiqueta: 'Retiro Caja', clase: 'naranja' },
  PAGO_PROVEEDOR: { etiqueta: 'Pago Proveedor', clase: 'roja' },
  COBRO_CREDITO: { etiqueta: 'Cobro Crédito', clase: 'azul' },
};

export const ESTADOS: Record<string, { etiqueta: string; clase: string; filtro: string }> = {
  REGISTRADO: { etiqueta: '⏱ Por verificar', clase: 'ambar', filtro: '⏱ Por verificar' },
  VERIFICADO: { etiqueta: '✓ Verificada', clase: 'verde', filtro: '✓ Verificadas' },
  RECHAZADO: { etiqueta: '✗ Rechazada', clase: 'roja', filtro: '✗ Rechazadas' },
  EN_TRANSITO: { etiqueta: '⏱ En tránsito', clase: 'ambar', filtro: '⏱ Depósitos en tránsito' },
};

// "+$12.00" for money in, "-$12.00" for money out.
export function montoConSigno(v: number): string {
  const n = Number(v) || 0;
  return `${n >= 0 ? '+' : ''}${dinero(n)}`;
}

// day/month/year hours:minutes of a stored local date-time.
export function fechaCorta(f: string | null | undefined): string {
  return fechaHora(f);
}
