import { describe, expect, it } from 'vitest';
import { csvLotes, textoDias } from './caducidad';

describe('CSV de lotes', () => {
  it('cambia comas y saltos de la observación por espacios y entrecomilla los demás valores con comas', () => {
    const csv = csvLotes([
      {
        id: 1,
        producto_nombre: 'Leche, entera',
        producto_codigo: 'P1',
        producto_unidad: 'UND',
        lote: 'L"1',
        cantidad: 3,
        fecha_elaboracion: null,
        fecha_caducidad: '2026-01-01',
        dias_restantes: -1,
        estado: 'VENCIDO',
        fecha_ingreso: '2025-12-01',
        observacion: 'a, b',
      },
    ]);
    expect(csv.split('\n')[1]).toBe('"Leche, entera",P1,"L""1",3,UND,,2026-01-01,-1,VENCIDO,2025-12-01,a  b');
    expect(textoDias(-1)).toBe('-1 días');
    expect(textoDias(4)).toBe('4 días');
  });
});
