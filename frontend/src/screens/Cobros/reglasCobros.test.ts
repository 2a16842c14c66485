import { describe, expect, it } from 'vitest';
import { accionesDeCuenta, accionesDePago, cuentaDeFormulario, etiquetaBanco, montoDePago, recortarObservacion } from './reglasCobros';

describe('cobros', () => {
  it('monto de un pago', () => {
    const casos: [string, number | null][] = [
      ['', null],
      ['0', null],
      ['-1', null],
      ['abc', null],
      ['12.345', 12.35],
      ['40', 40],
      ['7,5', 7.5],
    ];
    for (const [t, r] of casos) expect(montoDePago(t), t).toBe(r);
  });
  it('banco, observación y cuenta del formulario', () => {
    expect(etiquetaBanco({ nombre: 'Pichincha', numero_cuenta: '2200', activa: true })).toBe('Pichincha - 2200');
    expect(etiquetaBanco({ nombre: 'Caja chica', numero_cuenta: null, activa: true })).toBe('Caja chica');
    expect(recortarObservacion('a'.repeat(31))).toBe(`${'a'.repeat(30)}...`);
    expect(recortarObservacion('corto')).toBe('corto');
    expect(cuentaDeFormulario({ nombre: ' Banco Pichincha ', tipo: ' ', numero: '2200112233', titular: '' })).toEqual({
      nombre: 'Banco Pichincha',
      activa: true,
      numero_cuenta: '2200112233',
    });
  });
  it('una cuenta o un pago leídos sin acciones no permiten ninguna', () => {
    expect(accionesDeCuenta({ acciones: { registrar_pago: true } })).toEqual({ registrar_pago: true });
    expect(accionesDeCuenta({})).toEqual({ registrar_pago: false });
    expect(accionesDePago({ acciones: { confirmar: false, rechazar: true } })).toEqual({ confirmar: false, rechazar: true });
    expect(accionesDePago({ acciones: null })).toEqual({ confirmar: false, rechazar: false });
  });
});
