import { describe, expect, it } from 'vitest';
import { nombreArchivoGuardado } from './useGuardarComo';

describe('nombre del archivo a guardar', () => {
  const csv = [{ nombre: 'CSV', extensiones: ['csv'] }];
  it.each([
    ['inventario.csv', 'inventario.csv'],
    ['  stock de hoy ', 'stock de hoy.csv'],
    ['INVENTARIO.CSV', 'INVENTARIO.CSV'],
    ['datos.txt', 'datos.txt.csv'],
    ['../../etc/passwd', '.._.._etc_passwd.csv'],
    ['a\\b', 'a_b.csv'],
    ['', ''],
    ['   ', ''],
    ['..', ''],
  ])('%j se guarda como %j', (escrito, esperado) => {
    expect(nombreArchivoGuardado(escrito, csv)).toBe(esperado);
  });
  it('sin filtros deja el nombre como está', () => {
    expect(nombreArchivoGuardado('informe', [])).toBe('informe');
  });
});
