import { describe, expect, it } from 'vitest';
import {
  aniosAts,
  cambiarLinea,
  elegirCodigo,
  etiquetaEmitir,
  insigniaSri,
  lineaVacia,
  lineasSugeridas,
  periodoAnterior,
  porcentajeDe,
  soloDigitos,
} from './reglasContabilidad';

describe('retenciones emitidas', () => {
  it('cada código da su porcentaje y uno desconocido da 0', () => {
    const casos: [Parameters<typeof porcentajeDe>[0], string, number][] = [
      ['RENTA', '303', 10],
      ['RENTA', '312', 1.75],
      ['IVA', '9', 30],
      ['IVA', '726', 20],
      ['IVA', '303', 0],
      ['RENTA', '999', 0],
    ];
    for (const [tipo, codigo, pct] of casos) expect([tipo, codigo, porcentajeDe(tipo, codigo)]).toEqual([tipo, codigo, pct]);
  });

  it('una compra sin IVA con código IVA por defecto sugiere solo la línea de renta', () => {
    expect(lineasSugeridas({ subtotal: 100, iva: 0 }, '312', '9')).toEqual([
      { tipo: 'RENTA', codigo_sri: '312', base_imponible: 100, porcentaje: 1.75, valor: 1.75 },
    ]);
    expect(lineasSugeridas({ subtotal: 200, iva: 30 }, '303', '10')).toEqual([
      { tipo: 'RENTA', codigo_sri: '303', base_imponible: 200, porcentaje: 10, valor: 20 },
      { tipo: 'IVA', codigo_sri: '10', base_imponible: 30, porcentaje: 70, valor: 21 },
    ]);
    expect(lineasSugeridas({ subtotal: 200, iva: 30 }, null, undefined)).toEqual([]);
  });

  it('el valor tecleado se mantiene hasta que cambia la base o el porcentaje, y se redondea a centavos', () => {
    let l = elegirCodigo({ ...lineaVacia('RENTA'), base_imponible: 33.33 }, '312');
    expect(l.valor).toBe(0.58);
    l = cambiarLinea(l, { valor: 5 });
    expect(l.valor).toBe(5);
    l = cambiarLinea(l, { codigo_sri: '999' });
    expect(l.valor).toBe(5);
    l = cambiarLinea(l, { porcentaje: 10 });
    expect(l.valor).toBe(3.33);
  });

  it('el secuencial guarda solo los dígitos', () => {
    expect(soloDigitos('00a12-b3')).toBe('00123');
  });
});

describe('liquidaciones y notas de débito', () => {
  it('insignias y etiqueta de emisión según el estado', () => {
    // Whether emission is offered is the reply's; only its label is the screen's.
    const casos: [string | null, boolean, string, string][] = [
      ['AUTORIZADA', false, '✓ Autorizada', '📤 Emitir SRI'],
      ['PENDIENTE', false, 'Pendiente', '↻ Reintentar SRI'],
      ['RECHAZADA', false, 'Rechazada', '↻ Reintentar SRI'],
      [null, false, 'Sin emitir', '📤 Emitir SRI'],
      ['NO_APLICA', false, 'Sin emitir', '📤 Emitir SRI'],
      ['AUTORIZADA', true, 'Anulada', '📤 Emitir SRI'],
    ];
    for (const [estado, anulada, texto, etiqueta] of casos) {
      expect([estado, anulada, insigniaSri(estado, anulada).texto, etiquetaEmitir(estado)]).toEqual([estado, anulada, texto, etiqueta]);
    }
  });
});

describe('generador ATS', () => {
  it('ofrece primero el mes anterior; en enero, diciembre del año anterior', () => {
    expect(periodoAnterior(new Date(2027, 0, 15))).toEqual({ anio: 2026, mes: 12 });
    expect(periodoAnterior(new Date(2026, 6, 1))).toEqual({ anio: 2026, mes: 6 });
    expect(aniosAts(new Date(2026, 6, 1))).toEqual([2026, 2025, 2024, 2023, 2022, 2021]);
  });
});
