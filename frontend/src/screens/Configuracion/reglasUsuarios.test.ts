import { describe, expect, it } from 'vitest';
import { leerPermisos, soloDigitos } from './reglasUsuarios';

describe('los permisos guardados de un usuario', () => {
  it.each([
    ['un objeto de permisos', '{"ver_reportes":true,"anular_ventas":false}', { ver_reportes: true, anular_ventas: false }],
    ['un valor que no es true', '{"ver_reportes":"si","caja":1}', { ver_reportes: false, caja: false }],
    ['un texto ilegible', '{ver_reportes', {}],
    ['una lista', '["ver_reportes"]', {}],
    ['null', 'null', {}],
    ['un texto vacío', '', {}],
  ])('se leen de %s', (_caso, texto, esperado) => {
    expect(leerPermisos(texto)).toEqual(esperado);
  });
});

describe('el campo del PIN', () => {
  it.each([
    ['', true],
    ['1234', true],
    ['123456', true],
    ['1234567', false],
    ['12a4', false],
    [' 123', false],
  ])('acepta "%s": %s', (texto, acepta) => {
    expect(soloDigitos(texto)).toBe(acepta);
  });
});
