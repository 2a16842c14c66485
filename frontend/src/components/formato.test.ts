import { describe, expect, it } from 'vitest';
import tablaEtiquetas from '../../../tests/golden/etiquetas_codigo.json';
import { cantidad, cifra, diaMes, diaMesHora, dinero, dineroOGuion, etiquetaCodigo, fechaDia, fechaHora, fechaHoraDe, leerMonto, periodo, porcentaje, redondearA, redondearCentavos, tamanoArchivo } from './formato';

describe('formato', () => {
  it('monto que se puede pagar', () => {
    const casos: [string, number | null][] = [
      ['', null],
      ['   ', null],
      ['0', null],
      ['-5', null],
      ['abc', null],
      ['Infinity', null],
      ['12.345', 12.345],
      [' 40 ', 40],
      ['7,5', 7.5],
    ];
    for (const [t, r] of casos) expect(leerMonto(t), t).toBe(r);
  });

  // Half cents go away from zero on the amount as typed, as the back end
  // rounds them, not on the binary tail (1.005 is held as 1.00499…).
  it('medios centavos hacia arriba sobre el decimal', () => {
    const casos: [number, number][] = [
      [8.5 * 0.15, 1.28],
      [(8.5 * 15) / 100, 1.28],
      [1.005, 1.01],
      [2.675, 2.68],
      [0.125, 0.13],
      [1.015, 1.02],
      [0.285, 0.29],
      [10.075, 10.08],
      [1234567.895, 1234567.9],
      [0.1 + 0.2, 0.3],
      [6.389999999999999, 6.39],
      [1.2749, 1.27],
      [0.004999, 0],
      [2.5, 2.5],
      [0, 0],
      [-1.005, -1.01],
      [-8.5 * 0.15, -1.28],
      [-2.675, -2.68],
      [-0.125, -0.13],
      [-0.001, 0],
      [999999999999.995, 1000000000000],
    ];
    for (const [n, r] of casos) expect(redondearCentavos(n), String(n)).toBe(r);
    expect(Object.is(redondearCentavos(-0.001), -0)).toBe(false);
    expect(redondearA(0.3043478260869565, 6)).toBe(0.304348);
    expect(redondearA(2.00005, 4)).toBe(2.0001);
    expect(dinero(1.005)).toBe('$1.01');
    expect(dinero(8.5 * 0.15)).toBe('$1.28');
  });

  it.each([
    [-0.19, '-$0.19'],
    [-250, '-$250.00'],
    [-0.001, '$0.00'],
    [0, '$0.00'],
    [12.5, '$12.50'],
    [null, '$0.00'],
  ])('el monto %s se lee «%s»', (n, texto) => {
    expect(dinero(n)).toBe(texto);
  });

  // A figure the back end leaves out (a blind counter's cash) reads as a
  // dash, never as a false $0.00; a zero it sends is still $0.00.
  it.each([
    [null, '—'],
    [undefined, '—'],
    [0, '$0.00'],
    [52, '$52.00'],
  ])('la cifra %s que puede faltar se lee «%s»', (n, texto) => {
    expect(dineroOGuion(n)).toBe(texto);
  });

  it.each([
    ['2026-12-19 10:58:07', '19/12/2026 10:58'],
    ['2026-12-19T10:58:07', '19/12/2026 10:58'],
    ['2026-12-19', '19/12/2026'],
    ['', '-'],
    [null, '-'],
    ['Dec 19 16:02:49 2027 +00:00', 'Dec 19 16:02:49 2027 +00:00'],
  ])('la fecha %s se lee «%s»', (t, texto) => {
    expect(fechaHora(t)).toBe(texto);
  });

  it('el día de una fecha con hora', () => {
    expect([fechaDia('2026-12-19 10:58:07'), fechaDia('2027-12-19'), fechaDia(null)]).toEqual(['19/12/2026', '19/12/2027', '-']);
  });

  // One way of writing each figure and date: a decimal point, no grouping of
  // thousands (a "." between thousands would read as money's decimal point).
  it.each([
    ['cantidad(8000)', cantidad(8000), '8000'],
    ['cantidad(600008)', cantidad(600008), '600008'],
    ['cantidad(1.5)', cantidad(1.5), '1.5'],
    ['cantidad(0.1 + 0.2)', cantidad(0.1 + 0.2), '0.3'],
    ['cantidad(2.0005)', cantidad(2.0005), '2.001'],
    ['cantidad(1.255, 2)', cantidad(1.255, 2), '1.26'],
    ['cantidad(-0.0001)', cantidad(-0.0001), '0'],
    ['cantidad(null)', cantidad(null), '0'],
    ['cifra(2.5)', cifra(2.5), '2.50'],
    ['cifra(1.005)', cifra(1.005), '1.01'],
    ['cifra(-0.001)', cifra(-0.001), '0.00'],
    ['porcentaje(12.25)', porcentaje(12.25), '12.3%'],
    ['porcentaje(-3)', porcentaje(-3), '-3.0%'],
    ['tamanoArchivo(512)', tamanoArchivo(512), '512 B'],
    ['tamanoArchivo(1536)', tamanoArchivo(1536), '1.5 KB'],
    ['tamanoArchivo(5 * 1024 * 1024)', tamanoArchivo(5 * 1024 * 1024), '5.0 MB'],
    ['dinero(1234.56)', dinero(1234.56), '$1234.56'],
    ['diaMes(2026-12-29)', diaMes('2026-12-29'), '29/12'],
    ['diaMes(null)', diaMes(null), '-'],
    ['diaMesHora(2026-12-29 14:05:09)', diaMesHora('2026-12-29 14:05:09'), '29/12 14:05'],
    ['diaMesHora(2026-12-29)', diaMesHora('2026-12-29'), '29/12'],
    ['periodo', periodo('2026-12-01', '2026-12-29'), '01/12/2026 a 29/12/2026'],
    ['periodo al', periodo('2026-12-01', '2026-12-29', 'al'), '01/12/2026 al 29/12/2026'],
    ['fechaHoraDe', fechaHoraDe(new Date(2026, 11, 29, 9, 3, 59)), '29/12/2026 09:03'],
  ])('%s', (_nombre, obtenido, esperado) => {
    expect(obtenido).toBe(esperado);
  });
});

// The cases are the back end's too (tests/golden/etiquetas_codigo.json, read
// by test_texto.cpp): both sides label a code alike.
describe('etiquetaCodigo', () => {
  it.each(tablaEtiquetas as [string, string][])('%s → %s', (codigo, etiqueta) => {
    expect(etiquetaCodigo(codigo)).toBe(etiqueta);
  });
  it.each([null, undefined])('%s → ""', (codigo) => {
    expect(etiquetaCodigo(codigo)).toBe('');
  });
});
