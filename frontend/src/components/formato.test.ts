import { describe, expect, it } from 'vitest';
import { leerMonto } from './formato';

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
});
