import { describe, expect, it } from 'vitest';
import { acotarCantidad, etiquetaPago, mensajesDevolucion, montoLinea, nombreSeguro, totalesDevolucion, type LineaDevolucion } from './reglasVentas';

const linea = (d: Partial<LineaDevolucion>): LineaDevolucion => ({
  incluido: true,
  producto_id: 1,
  nombre_producto: 'X',
  cantidad_original: 3,
  cantidad: 3,
  precio_unitario: 10,
  descuento: 3,
  iva_porcentaje: 0,
  devolver_stock: true,
  ...d,
});

describe('devoluciones', () => {
  it('una devolución parcial descuenta solo su parte del descuento de la línea', () => {
    const casos: [number, number][] = [
      [1, 9],
      [2, 18],
      [3, 27],
    ];
    for (const [cantidad, monto] of casos) expect(montoLinea(linea({ cantidad }))).toBeCloseTo(monto, 10);
  });

  it('los totales separan tarifa 0 y gravada y dejan fuera lo excluido', () => {
    const t = totalesDevolucion([
      linea({ cantidad: 1 }),
      linea({ cantidad: 2, iva_porcentaje: 15 }),
      linea({ incluido: false, cantidad: 3 }),
    ]);
    expect(t.sub0).toBeCloseTo(9, 10);
    expect(t.subIva).toBeCloseTo(18, 10);
    expect(t.iva).toBeCloseTo(2.7, 10);
    expect(t.total).toBeCloseTo(29.7, 10);
  });

  it('la cantidad escrita queda entre 0.01 y lo vendido', () => {
    expect(acotarCantidad('5', 3)).toBe(3);
    expect(acotarCantidad('0', 3)).toBe(0.01);
    expect(acotarCantidad('abc', 3)).toBe(0.01);
    expect(acotarCantidad('1.5', 3)).toBe(1.5);
  });

  it('el mensaje de una devolución mixta tiene la línea de efectivo y la de crédito', () => {
    const m = mensajesDevolucion({ numero: '001', total: 10, monto_efectivo_devuelto: 4, monto_credito_devuelto: 6, retiro_caja_creado_id: null });
    expect(m).toHaveLength(3);
    expect(m[1].startsWith('⚠ $4.00')).toBe(true);
    expect(m[2].startsWith('📋 $6.00')).toBe(true);
  });
});

describe('etiquetas', () => {
  it('formas de pago y nombres de archivo', () => {
    expect(['TRANSFER', 'transferencia', 'FIADO', 'credito', 'OTRA', ''].map(etiquetaPago)).toEqual([
      'Transferencia',
      'Transferencia',
      'Fiado',
      'Fiado',
      'OTRA',
      '',
    ]);
    expect(nombreSeguro('001/002:3\\4')).toBe('001-002-3-4');
  });
});
