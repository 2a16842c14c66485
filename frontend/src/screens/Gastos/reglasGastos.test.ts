import { describe, expect, it } from 'vitest';
import { categoriasOfrecidas, fechasDePeriodo, montoDeGasto, textoCuenta } from './reglasGastos';

describe('gastos', () => {
  it('fechas de cada periodo', () => {
    const hoy = new Date(2026, 0, 15, 21, 30);
    const casos: [Parameters<typeof fechasDePeriodo>[0], string, string][] = [
      ['hoy', '2026-01-15', '2026-01-15'],
      ['ayer', '2026-01-14', '2026-01-14'],
      ['7d', '2026-01-09', '2026-01-15'],
      ['30d', '2025-12-17', '2026-01-15'],
      ['mes', '2026-01-01', '2026-01-15'],
      ['mes_anterior', '2025-12-01', '2025-12-31'],
      ['anio', '2026-01-01', '2026-01-15'],
    ];
    for (const [p, desde, hasta] of casos) expect(fechasDePeriodo(p, hoy), p).toEqual({ desde, hasta });
    expect(fechasDePeriodo('rango', hoy)).toBeNull();
    expect(fechasDePeriodo('mes_anterior', new Date(2026, 2, 31))).toEqual({ desde: '2026-02-01', hasta: '2026-02-28' });
  });

  it('un gasto necesita descripción y un monto mayor a cero', () => {
    const casos: [string, string, unknown][] = [
      ['', '5', { error: 'Descripción y monto son requeridos' }],
      ['Luz', '', { error: 'Descripción y monto son requeridos' }],
      ['Luz', '0', { error: 'El monto del gasto debe ser mayor a 0' }],
      ['Luz', '-3', { error: 'El monto del gasto debe ser mayor a 0' }],
      ['Luz', 'abc', { error: 'El monto del gasto debe ser mayor a 0' }],
      ['Luz', '12,345', { monto: 12.35 }],
      ['Luz', '0.01', { monto: 0.01 }],
    ];
    for (const [d, m, r] of casos) expect(montoDeGasto(d, m), `${d}/${m}`).toEqual(r);
  });

  it('categorías: las propias antes de "Otro" y las halladas al final, sin repetir', () => {
    const l = categoriasOfrecidas(['Limpieza'], [{ descripcion: 'a', monto: 1, categoria: 'Publicidad' }, { descripcion: 'b', monto: 1, categoria: 'Alquiler' }, { descripcion: 'c', monto: 1, categoria: null }]);
    expect(l).toEqual(['Compra mercaderia', 'Servicios basicos', 'Alquiler', 'Transporte', 'Sueldos', 'Limpieza', 'Otro', 'Publicidad']);
  });

  it('cuenta de gastos en singular y plural', () => {
    expect([0, 1, 2].map(textoCuenta)).toEqual(['0 gastos', '1 gasto', '2 gastos']);
  });
});
