import { describe, expect, it } from 'vitest';
import type { ResumenDiario } from '../api/comandos.gen';
import { FORMAS_DE_COBRO, cobradoPorForma } from './formasDeCobro';

describe('formas de cobro de un resumen', () => {
  const resumen: ResumenDiario = {
    total_ventas: 139.97,
    num_ventas: 5,
    total_efectivo: 40,
    total_transferencia: 20,
    total_tarjeta: 29.97,
    total_cheque: 15,
    total_fiado: 35,
    utilidad_bruta: 0,
    total_notas_credito: 0,
    num_notas_credito: 0,
  };
  it('lista cada forma con su cifra, también la tarjeta y el cheque', () => {
    expect(cobradoPorForma(resumen)).toEqual([
      ['Efectivo', 40],
      ['Transferencia', 20],
      ['Tarjeta', 29.97],
      ['Cheque', 15],
      ['Fiado', 35],
    ]);
  });
  it('cada cifra total_ de una forma de pago del resumen tiene su forma en la lista', () => {
    const formas = new Set<string>(FORMAS_DE_COBRO.map((f) => f.campo));
    const cifras = Object.keys(resumen).filter((k) => k.startsWith('total_') && !['total_ventas', 'total_fiado', 'total_notas_credito'].includes(k));
    expect(cifras.filter((k) => !formas.has(k))).toEqual([]);
  });
});
