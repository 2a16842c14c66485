import { describe, expect, it } from 'vitest';
import type { TipoError } from '../../bridge';
import {
  type DatosCierre,
  errorApertura,
  errorRazonCierre,
  esIngreso,
  leerErrorCierre,
  montoMovimiento,
  motivoApertura,
  razonDeCierre,
} from './reglasCaja';

describe('rechazos del cierre', () => {
  const rechazo = (error: string, tipo: TipoError, datos: Record<string, string> = {}) => ({ error, tipo, datos });
  it('abre el PIN o avisa según el tipo del rechazo, con su mensaje', () => {
    expect(
      leerErrorCierre(
        rechazo('REQUIERE_PIN_SUPERVISOR:PIN de supervisor incorrecto.', 'requiere_pin_supervisor', { mensaje: 'PIN de supervisor incorrecto.' }),
      ),
    ).toEqual({ tipo: 'pin', clase: 'permiso', mensaje: 'PIN de supervisor incorrecto.' });
    expect(
      leerErrorCierre(
        rechazo('REQUIERE_PIN_DESCUADRE:0.50:40.00:Descuadre de $40.00 (40.0%) supera el umbral del 0.5%.', 'requiere_pin_descuadre', {
          umbral: '0.50',
          diferencia: '40.00',
          mensaje: 'Descuadre de $40.00 (40.0%) supera el umbral del 0.5%.',
        }),
      ),
    ).toEqual({ tipo: 'pin', clase: 'descuadre', mensaje: 'Descuadre de $40.00 (40.0%) supera el umbral del 0.5%.' });
    expect(
      leerErrorCierre(
        rechazo('REQUIERE_PIN_DESCUADRE:PIN de supervisor incorrecto para autorizar descuadre.', 'requiere_pin_descuadre', {
          mensaje: 'PIN de supervisor incorrecto para autorizar descuadre.',
        }),
      ).mensaje,
    ).toBe('PIN de supervisor incorrecto para autorizar descuadre.');
    expect(
      leerErrorCierre(rechazo('DESCUADRE_CIERRE:1.00:2.00:Hay un descuadre', 'descuadre_cierre', { mensaje: 'Hay un descuadre' })),
    ).toEqual({ tipo: 'aviso', mensaje: 'Hay un descuadre' });
    // A text that only looks like a refusal is an ordinary failure.
    expect(leerErrorCierre(rechazo('REQUIERE_PIN_SUPERVISOR:falso', 'invalido'))).toEqual({
      tipo: 'aviso',
      mensaje: 'Error: REQUIERE_PIN_SUPERVISOR:falso',
    });
    expect(leerErrorCierre(rechazo('No hay caja abierta', 'conflicto'))).toEqual({ tipo: 'aviso', mensaje: 'Error: No hay caja abierta' });
  });
});

describe('motivo de apertura', () => {
  it('etiqueta el excedente y deja el faltante con su texto', () => {
    expect(motivoApertura(12.5, 'SOBRANTE', '')).toBe('[SOBRANTE] excedente $12.50');
    expect(motivoApertura(3, 'INGRESO', ' aporte del dueño ')).toBe('[INGRESO DE CAJA] aporte del dueño');
    expect(motivoApertura(-4, null, ' faltó cobro ')).toBe('faltó cobro');
    expect(motivoApertura(0, null, '  ')).toBeNull();
  });
});

describe('apertura con diferencia', () => {
  it.each([
    { nombre: 'sin diferencia', dif: 0, just: false, tipo: null, motivo: '', error: null },
    { nombre: 'un centavo no cuenta', dif: -0.01, just: false, tipo: null, motivo: '', error: null },
    { nombre: 'excedente sin decir qué es', dif: 5, just: false, tipo: null, motivo: '', error: 'Indique si el excedente es un Ingreso de caja o un Sobrante.' },
    { nombre: 'excedente como sobrante', dif: 5, just: false, tipo: 'SOBRANTE' as const, motivo: '', error: null },
    {
      nombre: 'faltante sin motivo suficiente',
      dif: -3,
      just: false,
      tipo: null,
      motivo: ' uno ',
      error: 'El monto inicial es menor al disponible ($40.00). Debe explicar el motivo (mínimo 5 caracteres).',
    },
    { nombre: 'faltante explicado', dif: -3, just: false, tipo: null, motivo: 'tomado por el dueño', error: null },
    // Explained already at the closing: no second explanation.
    { nombre: 'faltante ya justificado al cerrar', dif: -3, just: true, tipo: null, motivo: '', error: null },
  ])('$nombre', ({ dif, just, tipo, motivo, error }) => {
    expect(errorApertura(dif, just, tipo, motivo, 40)).toBe(error);
  });
});

describe('cierre con descuadre', () => {
  const base: DatosCierre = { diferencia: -2.5, razonObligatoria: true, ciego: false, observacion: '', motivo: '' };
  it.each([
    { nombre: 'cuadrada', cambios: { diferencia: 0.01 }, error: null, razon: null },
    { nombre: 'sin razón obligatoria', cambios: { razonObligatoria: false, motivo: ' x ' }, error: null, razon: 'x' },
    { nombre: 'falta el motivo', cambios: {}, error: 'Hay un descuadre de -$2.50. Debe explicar el motivo (mínimo 5 caracteres).', razon: null },
    { nombre: 'con motivo', cambios: { motivo: ' faltó vuelto ', observacion: 'nota' }, error: null, razon: 'faltó vuelto' },
    {
      nombre: 'cajero a ciegas sin observación',
      cambios: { ciego: true, motivo: 'ignorado' },
      error: 'El monto contado no coincide con lo registrado. Escriba una observación (mínimo 5 caracteres) en el campo de abajo y vuelva a cerrar la caja.',
      razon: null,
    },
    // The blind cashier's observation is the explanation sent.
    { nombre: 'cajero a ciegas con observación', cambios: { ciego: true, observacion: ' conté dos veces ' }, error: null, razon: 'conté dos veces' },
    // The expected cash is not told to a blind cashier: the back end weighs the count.
    { nombre: 'a ciegas sin cifra, sin observación', cambios: { ciego: true, diferencia: null }, error: null, razon: null },
    { nombre: 'a ciegas sin cifra, con observación', cambios: { ciego: true, diferencia: null, observacion: ' conté dos veces ' }, error: null, razon: 'conté dos veces' },
  ])('$nombre', ({ cambios, error, razon }) => {
    const d = { ...base, ...cambios };
    expect(errorRazonCierre(d)).toBe(error);
    expect(razonDeCierre(d)).toBe(razon);
  });
});

describe('montos', () => {
  it.each([
    ['12.50', 12.5],
    ['0', null],
    ['-3', null],
    ['', null],
    ['abc', null],
  ])('monto de un movimiento %s', (texto, m) => expect(montoMovimiento(texto)).toBe(m));
});

describe('movimientos de caja', () => {
  it.each([
    ['INGRESO', true],
    ['RETIRO', false],
    ['', false],
    [null, false],
  ])('%s pone efectivo en la caja: %s', (tipo, ingreso) => expect(esIngreso({ tipo })).toBe(ingreso));
});
