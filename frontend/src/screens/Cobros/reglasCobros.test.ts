import { describe, expect, it } from 'vitest';
import { accionesDeCuenta, accionesDePago, cuentaDeFormulario, etiquetaBanco, FORM_VACIO, montoDePago, montosDeRetencion, pagoDeFormulario, recortarObservacion } from './reglasCobros';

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
  it('el pago que envía el formulario, o lo que falta', () => {
    const transferencia = { ...FORM_VACIO, forma: 'TRANSFERENCIA' as const, monto: '40', bancoId: 3 };
    const casos: [string, typeof FORM_VACIO, ReturnType<typeof pagoDeFormulario>][] = [
      ['sin monto', FORM_VACIO, { falta: 'Ingrese un monto válido' }],
      ['transferencia sin banco', { ...transferencia, bancoId: null }, { falta: 'Seleccione un banco para pagos por transferencia' }],
      ['efectivo con observación', { ...FORM_VACIO, monto: '30', observacion: ' abono ' }, { pago: { cuenta_id: 7, monto: 30, forma_pago: 'EFECTIVO', observacion: 'abono' } }],
      [
        'efectivo sin los datos de una transferencia',
        { ...FORM_VACIO, monto: '30', bancoId: 3, comprobante: 'X', imagen: 'data:image/png;base64,AA' },
        { pago: { cuenta_id: 7, monto: 30, forma_pago: 'EFECTIVO' } },
      ],
      ['transferencia sin comprobante', transferencia, { pago: { cuenta_id: 7, monto: 40, forma_pago: 'TRANSFERENCIA', banco_id: 3 } }],
      [
        'transferencia con comprobante',
        { ...transferencia, comprobante: ' TRF-1 ', imagen: 'data:image/png;base64,AA' },
        { pago: { cuenta_id: 7, monto: 40, forma_pago: 'TRANSFERENCIA', banco_id: 3, numero_comprobante: 'TRF-1', comprobante_imagen: 'data:image/png;base64,AA' } },
      ],
    ];
    for (const [caso, f, r] of casos) expect(pagoDeFormulario(7, f), caso).toEqual(r);
  });
  it('la retención parte de las bases de la venta, que ya llevan el descuento', () => {
    // 30.15 of goods at 15% and 10.00 at 0%, less a 1.23 discount spread over both bases.
    expect(montosDeRetencion({ subtotal_sin_iva: 9.69, subtotal_con_iva: 29.23, iva: 4.38, total: 43.3 })).toEqual({ subtotal: 38.92, iva: 4.38, total: 43.3 });
  });
});
