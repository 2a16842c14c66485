import { describe, expect, it } from 'vitest';
import { lecturasGuia, lineaGuia } from './reglasGuias';

describe('notas de entrega', () => {
  it('una presentación de 12 por 2 a 24 da 24 unidades a 2', () => {
    const l = lineaGuia(
      { clave: 1, producto_id: 1, nombre: 'X', cantidad: 1, precio_tecleado: 24, precio_unitario: 24, iva_porcentaje: 0, presentacion_id: 7, cantidad_presentacion: 2 },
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
});
