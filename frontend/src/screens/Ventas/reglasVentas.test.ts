import { describe, expect, it } from 'vitest';
import { acotarCantidad, etiquetaPago, mensajesDevolucion, nombreSeguro } from './reglasVentas';

describe('devoluciones', () => {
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
