import { describe, expect, it } from 'vitest';
import { importesGuia, lecturasGuia, lineaGuia, type LineaGuia } from './reglasGuias';

describe('notas de entrega', () => {
  it('una presentación de 12 por 2 a 24 da 24 unidades a 2', () => {
    const l = lineaGuia(
      { clave: 1, producto_id: 1, nombre: 'X', cantidad: 1, precio_tecleado: 24, precio_unitario: 24, iva_porcentaje: 0, incluye_iva: false, presentacion_id: 7, cantidad_presentacion: 2 },
      [{ id: 7, nombre: 'Jaba', factor: 12, orden: 0 }],
    );
    expect(l.cantidad).toBe(24);
    expect(l.precio_unitario).toBe(2);
  });
  it('las tres lecturas de una nota', () => {
    const casos: [Parameters<typeof lecturasGuia>[0], string, string, string][] = [
      [{ estado: 'PENDIENTE' }, 'En tránsito', 'Pendiente venta', 'Sin guía SRI'],
      [{ estado: 'FACTURADA', estado_sri: 'AUTORIZADA' }, 'Entregada', 'Convertida en venta', 'Guía autorizada SRI'],
      [{ estado: 'RECHAZADA' }, 'Devuelta', 'Sin venta', 'Sin guía SRI'],
      [{ estado: 'PENDIENTE', anulada: 1 }, 'Anulada', 'Sin venta', 'Sin guía SRI'],
      [{ estado: 'PENDIENTE', despacho_estado: 'parcial' }, 'Entrega parcial', 'Pendiente venta', 'Sin guía SRI'],
    ];
    for (const [g, op, com, trib] of casos) {
      const l = lecturasGuia(g);
      expect([l.operativo.texto, l.comercial.texto, l.tributario.texto]).toEqual([op, com, trib]);
    }
  });

  // The dialog's figures are the ones the note stores: each rate's VAT on its
  // base, the price as sent (over the presentation's factor), the line marked
  // as its product's price is.
  it.each<{ nombre: string; lineas: Partial<LineaGuia>[]; bases: number[]; subtotal: number; iva: number; total: number }>([
    {
      // Line by line 1.42 + 0.57 = 1.99; 13.23 at 15 % is 1.98.
      nombre: 'dos líneas al 15 % sobre la suma de sus bases',
      lineas: [{ cantidad: 5, precio_unitario: 1.89 }, { cantidad: 2, precio_unitario: 1.89 }],
      bases: [9.45, 3.78],
      subtotal: 13.23,
      iva: 1.98,
      total: 15.21,
    },
    {
      nombre: 'una línea sin IVA y otra al 15 %',
      lineas: [{ cantidad: 3, precio_unitario: 1.1, iva_porcentaje: 0 }, { cantidad: 1, precio_unitario: 8.5 }],
      bases: [3.3, 8.5],
      subtotal: 11.8,
      iva: 1.28,
      total: 13.08,
    },
    {
      // The price is sent as typed; a product whose price includes VAT marks
      // the line, whose base is then the one whose amount with VAT does not
      // pass quantity x the price with VAT to four decimals (5 x 2.1735).
      nombre: 'producto con IVA incluido',
      lineas: [{ cantidad: 5, precio_unitario: 1.89, incluye_iva: true }],
      bases: [9.45],
      subtotal: 9.45,
      iva: 1.42,
      total: 10.87,
    },
  ])('$nombre', ({ lineas, bases, subtotal, iva, total }) => {
    const ls = lineas.map((l, i) => ({
      clave: i + 1,
      producto_id: i + 1,
      nombre: 'X',
      cantidad: 1,
      precio_tecleado: l.precio_unitario ?? 0,
      precio_unitario: 0,
      iva_porcentaje: 15,
      incluye_iva: false,
      presentacion_id: null,
      cantidad_presentacion: null,
      ...l,
    }));
    expect(importesGuia(ls)).toEqual({ bases, subtotal, iva, total });
  });
});
