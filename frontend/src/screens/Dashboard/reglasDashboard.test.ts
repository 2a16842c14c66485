import { describe, expect, it } from 'vitest';
import { alertasDelDia, cambioPorcentual, fechaLarga, horaDoce, saludo, type Pendientes } from './reglasDashboard';

describe('dashboard', () => {
  it('saludo por la hora local', () => {
    expect([0, 11, 12, 18, 19, 23].map(saludo)).toEqual(['Buenos días', 'Buenos días', 'Buenas tardes', 'Buenas tardes', 'Buenas noches', 'Buenas noches']);
  });
  it('cambio contra ayer', () => {
    // Nothing yesterday: no percentage (never "100%").
    const casos: [number, number, number, number | null][] = [
      [150, 100, 50, 50],
      [50, 100, -50, -50],
      [20, 0, 20, null],
      [0.01, 0, 0.01, null],
      [0, 0, 0, 0],
      [0, 30, -30, -100],
    ];
    for (const [hoy, ayer, cambio, pct] of casos) expect(cambioPorcentual(hoy, ayer)).toEqual({ cambio, porcentaje: pct });
  });
  it('hora de apertura en reloj de 12 horas y fecha larga', () => {
    expect(horaDoce('2026-12-16 00:05:00')).toBe('12:05 a.m.');
    expect(horaDoce('2026-12-16 13:40:00')).toBe('1:40 p.m.');
    expect(fechaLarga(new Date(2026, 11, 16))).toBe('Miércoles, 16 de Diciembre');
  });
  describe('alertas del día', () => {
    const nada: Pendientes = { transferencias: 0, pagosVencidos: 0, porCobrar: 0, lotesVencidos: 0, lotesPorVencer: 0, verCompras: true, verInventario: true };
    it.each<[string, Partial<Pendientes>, [string, string | null][]]>([
      ['sin pendientes', {}, []],
      ['una transferencia, en singular', { transferencias: 1 }, [['1 transferencia por verificar', null]]],
      ['varias de cada cosa, en plural', { transferencias: 3, pagosVencidos: 2, lotesVencidos: 4, lotesPorVencer: 5 }, [
        ['3 transferencias por verificar', null],
        ['2 pagos vencidos a proveedores', '/pagar'],
        ['4 lotes de productos vencidos', '/caducidad'],
        ['5 lotes por vencer pronto', '/caducidad'],
      ]],
      ['uno de cada lote, en singular', { pagosVencidos: 1, lotesVencidos: 1, lotesPorVencer: 1 }, [
        ['1 pago vencido a proveedores', '/pagar'],
        ['1 lote de productos vencido', '/caducidad'],
        ['1 lote por vencer pronto', '/caducidad'],
      ]],
      ['lo por cobrar, en dinero', { porCobrar: 12.5 }, [['$12.50 pendiente de cobro a clientes', '/cuentas']]],
      ['sin permiso de compras ni de inventario', { pagosVencidos: 2, lotesVencidos: 1, lotesPorVencer: 1, verCompras: false, verInventario: false }, []],
    ])('%s', (_caso, pendientes, esperado) => {
      expect(alertasDelDia({ ...nada, ...pendientes }).map((a) => [a.texto, a.destino])).toEqual(esperado);
    });
  });
});
