import { describe, expect, it } from 'vitest';
import { importesGuia, lecturasGuia, lineaGuia, type LineaGuia } from './reglasGuias';

describe('notas de entrega', () => {
  // The back end spreads a presentation's price over its factor: the line
  // travels at the presentation's price, its quantity in base units; a price
  // with VAT travels net of it, as the sale screen's lines do.
  it.each<{ nombre: string; precio: number; incluye_iva: boolean; cantidad: number; precio_unitario: number; factor: number }>([
    { nombre: 'una jaba de 12 por 2 a 24 sin IVA', precio: 24, incluye_iva: false, cantidad: 24, precio_unitario: 24, factor: 12 },
    { nombre: 'un six-pack a 6.90 con IVA incluido', precio: 6.9, incluye_iva: true, cantidad: 12, precio_unitario: 6, factor: 6 },
  ])('$nombre', ({ precio, incluye_iva, cantidad, precio_unitario, factor }) => {
    const l = lineaGuia(
      { clave: 1, producto_id: 1, nombre: 'X', cantidad: 1, precio_tecleado: precio, precio_unitario: 0, factor: 1, iva_porcentaje: incluye_iva ? 15 : 0, incluye_iva, presentacion_id: 7, cantidad_presentacion: 2 },
      [{ id: 7, nombre: 'Jaba', factor, orden: 0 }],
    );
    expect([l.cantidad, l.precio_unitario, l.factor]).toEqual([cantidad, precio_unitario, factor]);
  });
  it('una presentación que no es del producto no cuenta', () => {
    const l = lineaGuia(
      { clave: 1, producto_id: 1, nombre: 'X', cantidad: 3, precio_tecleado: 2, precio_unitario: 0, factor: 1, iva_porcentaje: 0, incluye_iva: false, presentacion_id: 99, cantidad_presentacion: 2 },
      [{ id: 7, nombre: 'Jaba', factor: 12, orden: 0 }],
    );
    expect([l.cantidad, l.precio_unitario, l.presentacion_id]).toEqual([3, 2, null]);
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
  // as its product's price is. A shelf price with VAT charges the shelf.
  it.each<{ nombre: string; lineas: (Partial<LineaGuia> & { factor_presentacion?: number })[]; bases: number[]; subtotal: number; iva: number; total: number }>([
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
      // The shelf's 5 x 1.89 = 9.45 is what the note charges.
      nombre: 'producto con IVA incluido',
      lineas: [{ cantidad: 5, precio_unitario: 1.89, incluye_iva: true }],
      bases: [8.22],
      subtotal: 8.22,
      iva: 1.23,
      total: 9.45,
    },
    {
      nombre: 'dos six-packs a 6.90 con IVA incluido',
      lineas: [{ cantidad_presentacion: 2, presentacion_id: 7, factor_presentacion: 6, precio_unitario: 6.9, incluye_iva: true }],
      bases: [12],
      subtotal: 12,
      iva: 1.8,
      total: 13.8,
    },
  ])('$nombre', ({ lineas, bases, subtotal, iva, total }) => {
    const ls = lineas.map(({ factor_presentacion, precio_unitario, ...l }, i) =>
      lineaGuia(
        {
          clave: i + 1,
          producto_id: i + 1,
          nombre: 'X',
          cantidad: 1,
          precio_tecleado: precio_unitario ?? 0,
          precio_unitario: 0,
          factor: 1,
          iva_porcentaje: 15,
          incluye_iva: false,
          presentacion_id: null,
          cantidad_presentacion: null,
          ...l,
        },
        factor_presentacion ? [{ id: 7, nombre: 'Six-pack', factor: factor_presentacion, orden: 0 }] : [],
      ),
    );
    expect(importesGuia(ls)).toEqual({ bases, subtotal, iva, total });
  });
});
