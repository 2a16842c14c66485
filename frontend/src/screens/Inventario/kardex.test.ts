import { describe, expect, it } from 'vitest';
import type { MovimientoInventario } from '../../api/comandos.gen';
import { etiquetaTipo, filtrarMovimientos, unidadesDeCantidad } from './kardex';

const fila = (p: Partial<MovimientoInventario>): MovimientoInventario => ({
  id: 1,
  producto_id: 1,
  producto_nombre: 'Arroz',
  producto_codigo: null,
  tipo: 'ENTRADA',
  cantidad: 1,
  stock_anterior: 0,
  stock_nuevo: 1,
  costo_unitario: null,
  referencia_id: null,
  motivo: null,
  usuario: null,
  created_at: null,
  ...p,
});

describe('kardex', () => {
  it('filtra por nombre, motivo, usuario o tipo sin distinguir mayúsculas', () => {
    const filas = [fila({ id: 1, tipo: 'AJUSTE' }), fila({ id: 2, motivo: 'Pedido semanal' }), fila({ id: 3, usuario: 'Rocío' }), fila({ id: 4, producto_nombre: 'Leche' })];
    expect(filtrarMovimientos(filas, ' ajuste ').map((f) => f.id)).toEqual([1]);
    expect(filtrarMovimientos(filas, 'SEMANAL').map((f) => f.id)).toEqual([2]);
    expect(filtrarMovimientos(filas, 'ROCÍO').map((f) => f.id)).toEqual([3]);
    expect(filtrarMovimientos(filas, 'leche').map((f) => f.id)).toEqual([4]);
    expect(filtrarMovimientos(filas, '  ')).toHaveLength(4);
  });

  it('nombra los tipos de las notas de entrega', () => {
    expect(etiquetaTipo('GUIA_REMISION')).toBe('Nota de Entrega');
    expect(etiquetaTipo('AJUSTE_GUIA')).toBe('Ajuste N. Entrega');
    expect(etiquetaTipo('VENTA')).toBe('Venta');
    expect(etiquetaTipo('INGRESO_COMPRA')).toBe('Ingreso por compra');
    expect(etiquetaTipo('OTRO_TIPO')).toBe('Otro tipo');
  });

  it('ofrece las unidades de venta y luego las presentaciones de compra con otro nombre', () => {
    const u = unidadesDeCantidad(
      [
        { nombre: 'UND', factor: 1, es_base: true },
        { nombre: 'Paca', factor: 12 },
        { nombre: 'Media', factor: 6, activa: false },
      ],
      [
        { nombre: ' paca ', factor: 24 },
        { nombre: 'Jaba', factor: 30 },
        { nombre: 'Vieja', factor: 2, activo: false },
      ],
    );
    expect(u).toEqual([
      { nombre: 'Paca', factor: 12 },
      { nombre: 'Jaba', factor: 30 },
    ]);
  });
});
