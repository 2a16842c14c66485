import { describe, expect, it } from 'vitest';
import { baseImponibleVenta, filasTotalesVenta, type FilaTotal } from './totalesVenta';

// What the rows give read down: the subtotal, less the discount, and then
// either the bases (when a subtotal was shown they are what it left) or the
// bases plus VAT less a discount shown after them.
function leido(filas: FilaTotal[]): number {
  const valor = (c: FilaTotal['concepto']) => filas.find((f) => f.concepto === c)?.valor ?? 0;
  const conSubtotal = filas.some((f) => f.concepto === 'subtotal');
  const cents = conSubtotal
    ? Math.round((valor('subtotal') - valor('descuento') + valor('iva')) * 100)
    : Math.round((valor('base0') + valor('baseIva') + valor('iva') - valor('descuento')) * 100);
  if (conSubtotal) expect(Math.round((valor('subtotal') - valor('descuento')) * 100)).toBe(Math.round((valor('base0') + valor('baseIva')) * 100));
  return cents / 100;
}

describe('totales de una venta', () => {
  const casos: { nombre: string; v: Parameters<typeof filasTotalesVenta>[0]; conceptos: FilaTotal['concepto'][] }[] = [
    {
      // 2 x 10.555 at 15 % and 4.50 at 0 %, 1.00 off the total: the bases
      // keep 0.89 less, as registering stores them.
      nombre: 'venta con el descuento dentro de las bases',
      v: { subtotal_sin_iva: 4.34, subtotal_con_iva: 20.38, descuento: 0.89, iva: 3.06, total: 27.78 },
      conceptos: ['subtotal', 'descuento', 'base0', 'baseIva', 'iva'],
    },
    {
      nombre: 'cotización con el descuento sobre el total',
      v: { subtotal_sin_iva: 4.5, subtotal_con_iva: 21.11, descuento: 1, iva: 3.17, total: 27.78 },
      conceptos: ['base0', 'baseIva', 'iva', 'descuento'],
    },
    {
      nombre: 'sin descuento',
      v: { subtotal_sin_iva: 10, subtotal_con_iva: 20, descuento: 0, iva: 3, total: 33 },
      conceptos: ['base0', 'baseIva', 'iva'],
    },
  ];
  for (const c of casos)
    it(c.nombre, () => {
      const filas = filasTotalesVenta(c.v);
      expect(filas.map((f) => f.concepto)).toEqual(c.conceptos);
      expect(leido(filas)).toBe(c.v.total);
    });

  it('el subtotal de una venta con descuento es la suma de sus líneas antes de él', () => {
    const filas = filasTotalesVenta({ subtotal_sin_iva: 4.34, subtotal_con_iva: 20.38, descuento: 0.89, iva: 3.06, total: 27.78 });
    expect(filas[0]).toEqual({ concepto: 'subtotal', valor: 25.61 }); // 21.11 + 4.50
  });

  it('la base imponible es la de las dos tarifas, ya sin el descuento', () => {
    expect(baseImponibleVenta({ subtotal_sin_iva: 4.34, subtotal_con_iva: 20.38 })).toBe(24.72);
  });
});
