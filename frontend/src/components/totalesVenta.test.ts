import { describe, expect, it } from 'vitest';
import { baseImponibleVenta, filasTotalesVenta, type FilaTotal } from './totalesVenta';

// What the rows give read down: the bases plus VAT, less a discount shown
// after them; when a subtotal is shown above, the discount it carries is
// already inside the bases and their VAT.
function leido(filas: FilaTotal[]): number {
  const valor = (c: FilaTotal['concepto']) => filas.find((f) => f.concepto === c)?.valor ?? 0;
  const conSubtotal = filas.some((f) => f.concepto === 'subtotal');
  const cents = conSubtotal
    ? Math.round((valor('base0') + valor('baseIva') + valor('iva')) * 100)
    : Math.round((valor('base0') + valor('baseIva') + valor('iva') - valor('descuento')) * 100);
  return cents / 100;
}

describe('totales de una venta', () => {
  const casos: { nombre: string; v: Parameters<typeof filasTotalesVenta>[0]; lineas: number; conceptos: FilaTotal['concepto'][] }[] = [
    {
      // 2 x 10.555 at 15 % and 4.50 at 0 %, 1.00 off the total: the bases
      // keep 0.89 less and the VAT 0.11 less, as registering stores them.
      nombre: 'venta con el descuento dentro de las bases',
      v: { subtotal_sin_iva: 4.34, subtotal_con_iva: 20.38, descuento: 1, iva: 3.06, total: 27.78 },
      lineas: 25.61,
      conceptos: ['subtotal', 'descuento', 'base0', 'baseIva', 'iva'],
    },
    {
      nombre: 'cotización con el descuento sobre el total',
      v: { subtotal_sin_iva: 4.5, subtotal_con_iva: 21.11, descuento: 1, iva: 3.17, total: 27.78 },
      lineas: 25.61,
      conceptos: ['base0', 'baseIva', 'iva', 'descuento'],
    },
    {
      nombre: 'sin descuento',
      v: { subtotal_sin_iva: 10, subtotal_con_iva: 20, descuento: 0, iva: 3, total: 33 },
      lineas: 30,
      conceptos: ['base0', 'baseIva', 'iva'],
    },
  ];
  for (const c of casos)
    it(c.nombre, () => {
      const filas = filasTotalesVenta(c.v, c.lineas);
      expect(filas.map((f) => f.concepto)).toEqual(c.conceptos);
      expect(leido(filas)).toBe(c.v.total);
    });

  it('una venta con descuento muestra como subtotal la suma de sus líneas y el descuento que se dio', () => {
    // 5.00 at 5 % with 0.25 off the 5.25: base 4.76, VAT 0.24.
    const filas = filasTotalesVenta({ subtotal_sin_iva: 0, subtotal_con_iva: 4.76, descuento: 0.25, iva: 0.24, total: 5 }, 5);
    expect(filas.slice(0, 2)).toEqual([
      { concepto: 'subtotal', valor: 5 },
      { concepto: 'descuento', valor: 0.25 },
    ]);
  });

  it('la base imponible es la de las dos tarifas, ya sin el descuento', () => {
    expect(baseImponibleVenta({ subtotal_sin_iva: 4.34, subtotal_con_iva: 20.38 })).toBe(24.72);
  });
});
