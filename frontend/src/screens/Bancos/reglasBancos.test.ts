import { describe, expect, it } from 'vitest';
import { fechaCorta, fechasPeriodoBanco, filtrosDeConsulta, montoConSigno, pasaFiltros, type MovimientoRegla } from './reglasBancos';

const mov = (tipo: string, monto: number, pago_estado = 'NO_APLICA'): MovimientoRegla => ({ tipo, origen_id: 1, fecha: '2026-01-05 20:30:00', monto, pago_estado });

describe('movimientos bancarios', () => {
  it('periodos: los 7 días abarcan ocho fechas y de noche sigue siendo hoy', () => {
    const noche = new Date(2026, 0, 5, 21, 15);
    expect(fechasPeriodoBanco('hoy', noche)).toEqual({ desde: '2026-01-05', hasta: '2026-01-05' });
    expect(fechasPeriodoBanco('7dias', noche)).toEqual({ desde: '2025-12-29', hasta: '2026-01-05' });
    expect(fechasPeriodoBanco('mes', noche)).toEqual({ desde: '2026-01-01', hasta: '2026-01-05' });
  });
  it('filtros iniciales desde la dirección', () => {
    const hoy = new Date(2026, 0, 20);
    expect(filtrosDeConsulta('?desde=2026-01-05&hasta=2026-01-05&estado=REGISTRADO', hoy)).toEqual({
      periodo: 'custom',
      desde: '2026-01-05',
      hasta: '2026-01-05',
      estado: 'REGISTRADO',
    });
    expect(filtrosDeConsulta('?estado=REGISTRADO', hoy)).toEqual({ periodo: 'mes', desde: '2026-01-01', hasta: '2026-01-20', estado: 'REGISTRADO' });
    expect(filtrosDeConsulta('', hoy)).toEqual({ periodo: 'mes', desde: '2026-01-01', hasta: '2026-01-20', estado: '' });
  });
  it('el monto lleva su signo', () => {
    expect(['+$100.00', '-$250.00', '+$0.00']).toEqual([100, -250, 0].map(montoConSigno));
  });
  it('"Ventas" toma las ventas, sus partes mixtas y sus anulaciones; el estado filtra aparte', () => {
    const l = [
      mov('VENTA', 1, 'REGISTRADO'),
      mov('PAGO_VENTA', 1, 'VERIFICADO'),
      mov('RETIRO_CAJA', 1),
      mov('PAGO_PROVEEDOR', -1),
      mov('ANULACION_VENTA', -1, 'VERIFICADO'),
      mov('ANULACION_PAGO_VENTA', -1, 'VERIFICADO'),
    ];
    const tipos = (t: Parameters<typeof pasaFiltros>[1], e = '') => l.filter((m) => pasaFiltros(m, t, e)).map((m) => m.tipo);
    expect(tipos('ventas')).toEqual(['VENTA', 'PAGO_VENTA', 'ANULACION_VENTA', 'ANULACION_PAGO_VENTA']);
    expect(tipos('PAGO_PROVEEDOR')).toEqual(['PAGO_PROVEEDOR']);
    expect(tipos('', 'REGISTRADO')).toEqual(['VENTA']);
    expect(tipos('')).toHaveLength(6);
    expect(fechaCorta('2026-01-05 20:30:00')).toBe('05/01/2026 20:30');
    expect(fechaCorta(null)).toBe('-');
  });
});
