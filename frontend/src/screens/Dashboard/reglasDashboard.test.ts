import { describe, expect, it } from 'vitest';
import { cambioPorcentual, fechaLarga, horaDoce, saludo } from './reglasDashboard';

describe('dashboard', () => {
  it('saludo por la hora local', () => {
    expect([0, 11, 12, 18, 19, 23].map(saludo)).toEqual(['Buenos días', 'Buenos días', 'Buenas tardes', 'Buenas tardes', 'Buenas noches', 'Buenas noches']);
  });
  it('cambio contra ayer', () => {
    const casos: [number, number, number, number][] = [
      [150, 100, 50, 50],
      [50, 100, -50, -50],
      [20, 0, 20, 100],
      [0, 0, 0, 0],
    ];
    for (const [hoy, ayer, cambio, pct] of casos) expect(cambioPorcentual(hoy, ayer)).toEqual({ cambio, porcentaje: pct });
  });
  it('hora de apertura en reloj de 12 horas y fecha larga', () => {
    expect(horaDoce('2026-12-16 00:05:00')).toBe('12:05 a.m.');
    expect(horaDoce('2026-12-16 13:40:00')).toBe('1:40 p.m.');
    expect(fechaLarga(new Date(2026, 11, 16))).toBe('Miércoles, 16 de Diciembre');
  });
});
