import { describe, expect, it } from 'vitest';
import { columnasDePreset, columnasFijas, enteroEn, medidaEn } from './etiquetas';

describe('diálogo de etiquetas', () => {
  it('fija las columnas de cada tipo de papel', () => {
    expect(columnasDePreset('zebra_50x25', 4)).toBe(1);
    expect(columnasDePreset('avery_65', 2)).toBe(5);
    expect(columnasDePreset('avery_24', 2)).toBe(3);
    expect(columnasDePreset('rollo_80', 5)).toBe(2);
    expect(columnasDePreset('a4', 1)).toBe(1);
    expect(columnasDePreset('personalizado', 4)).toBe(4);
    expect(columnasFijas('zebra_100x50')).toBe(true);
    expect(columnasFijas('avery_24')).toBe(true);
    expect(columnasFijas('rollo_80')).toBe(false);
  });

  it('limita los números escritos y usa el valor por omisión cuando no se leen', () => {
    expect(enteroEn('250', 1, 100, 1)).toBe(100);
    expect(enteroEn('0', 1, 100, 1)).toBe(1);
    expect(enteroEn('abc', 1, 100, 1)).toBe(1);
    expect(medidaEn('', 0, 30, 0)).toBe(0);
    expect(medidaEn('45', 0, 30, 0)).toBe(30);
    expect(medidaEn('x', 10, 500, 50)).toBe(50);
  });
});
