import { describe, expect, it } from 'vitest';
import {
  acotar,
  compraParaEnvio,
  conCantidad,
  conPresentacion,
  errorCompra,
  FORMULARIO_VACIO,
  itemParaEnvio,
  limiteDevolucion,
  lineaNueva,
  mensajeImportacion,
  seriesDeTexto,
  subtotalLinea,
  totalesCompra,
  type LineaCompra,
  type PresentacionLinea,
} from './reglasCompras';

const paca: PresentacionLinea = { id: 7, nombre: 'Paca', factor: 12, costo: 8.5, origen: 'compra' };
const sixPack: PresentacionLinea = { id: 31, nombre: 'Six pack', factor: 6, costo: null, origen: 'venta' };
const linea = (d: Partial<LineaCompra>): LineaCompra => ({ ...lineaNueva(), producto_id: 5, nombre: 'Agua', descripcion: 'Agua', ...d });

describe('líneas de compra', () => {
  it('dos pacas de 12 a 9.00 suman 18.00 y se envían como 24 unidades con la paca', () => {
    const l = conCantidad(conPresentacion(linea({ precio_unitario: 9 }), paca), 2);
    expect(subtotalLinea(l)).toBeCloseTo(18);
    expect(itemParaEnvio(l)).toMatchObject({ cantidad: 24, presentacion_id: 7, cantidad_presentacion: 2, precio_unitario: 9 });
  });

  it('una unidad de venta se envía en unidades base al precio por unidad, sin presentación', () => {
    const l = conCantidad(conPresentacion(linea({ precio_unitario: 4.8 }), sixPack), 2);
    const item = itemParaEnvio(l);
    expect(item.cantidad).toBe(12);
    expect(item.precio_unitario).toBeCloseTo(0.8);
    expect(item.presentacion_id).toBeUndefined();
    expect(item.cantidad_presentacion).toBeUndefined();
    // What the back end books is what the line shows.
    expect(item.cantidad * item.precio_unitario).toBeCloseTo(subtotalLinea(l));
  });

  it('un producto con número de serie envía una serie por fila; los demás, ninguna', () => {
    expect(seriesDeTexto(' IMEI-1 \r\n\n  \nimei-2\n')).toEqual(['IMEI-1', 'imei-2']);
    expect(itemParaEnvio(linea({ cantidad: 2, requiere_serie: true, series: 'IMEI-1\n\nimei-2' })).series).toEqual(['IMEI-1', 'imei-2']);
    expect(itemParaEnvio(linea({ requiere_serie: true, series: '' })).series).toEqual([]);
    expect(itemParaEnvio(linea({ series: 'IMEI-1' }))).not.toHaveProperty('series');
  });

  it('elegir una paca con precio 0 toma su costo de referencia; con precio lo conserva', () => {
    expect(conPresentacion(linea({ precio_unitario: 0 }), paca).precio_unitario).toBe(8.5);
    expect(conPresentacion(linea({ precio_unitario: 3 }), paca).precio_unitario).toBe(3);
    expect(conPresentacion(linea({ cantidad: 0 }), paca).cantidad_presentacion).toBe(1);
    expect(conPresentacion(conPresentacion(linea({}), paca), null).presentacion).toBeNull();
  });

  it('totales como se guardan: cada tarifa con el IVA de su base', () => {
    const t = totalesCompra([linea({ cantidad: 3, precio_unitario: 1.1 }), linea({ cantidad: 1, precio_unitario: 10, iva_porcentaje: 0 })]);
    // 3.30 at 15 % is 0.495, stored as 0.50: the figures are the stored ones.
    expect(t).toEqual({ subtotal: 13.3, iva: 0.5, total: 13.8 });
  });
});

const SIN_AUTORIZACION = 'Ingrese el número de autorización del comprobante del proveedor: 10 dígitos si es impreso, 49 si es electrónico';

describe('registro de la compra', () => {
  it('revisa en orden', () => {
    const f = { ...FORMULARIO_VACIO, proveedor_id: 1 };
    const casos: [Parameters<typeof errorCompra>[0], LineaCompra[], string | null][] = [
      [FORMULARIO_VACIO, [linea({ precio_unitario: 1 })], 'Seleccione un proveedor'],
      [f, [], 'Agregue al menos un ítem'],
      [f, [linea({ precio_unitario: 0 })], 'Todos los ítems deben tener cantidad y precio mayor a 0'],
      [f, [linea({ producto_id: null, descripcion: ' ', precio_unitario: 1 })], 'Cada ítem debe tener un producto o descripción'],
      [{ ...f, forma_pago: 'TRANSFERENCIA' }, [linea({ precio_unitario: 1 })], 'Seleccione una cuenta bancaria para esta forma de pago'],
      [{ ...f, forma_pago: 'TARJETA' }, [linea({ precio_unitario: 1 })], null],
      [{ ...f, tipo_documento: 'FACTURA' }, [linea({ precio_unitario: 1 })], 'Ingrese el número de factura del proveedor'],
      [{ ...f, tipo_documento: 'NOTA_VENTA' }, [linea({ precio_unitario: 1 })], 'Ingrese el número de nota de venta del proveedor'],
      [{ ...f, tipo_documento: 'FACTURA', numero_factura: '001-001-9' }, [linea({ precio_unitario: 1 })], SIN_AUTORIZACION],
      [{ ...f, tipo_documento: 'NOTA_VENTA', numero_factura: '9', autorizacion: '12345' }, [linea({ precio_unitario: 1 })], SIN_AUTORIZACION],
      [{ ...f, tipo_documento: 'FACTURA', numero_factura: '9', autorizacion: ' 1234567890 ' }, [linea({ precio_unitario: 1 })], null],
      [{ ...f, tipo_documento: 'FACTURA', numero_factura: '9', autorizacion: '7'.repeat(49) }, [linea({ precio_unitario: 1 })], null],
    ];
    for (const [form, lineas, error] of casos) expect(errorCompra(form, lineas)).toBe(error);
  });

  it('una compra informal no lleva número; tarjeta de crédito no lleva cuenta', () => {
    const c = compraParaEnvio(
      { ...FORMULARIO_VACIO, proveedor_id: 1, numero_factura: '001-001-1', forma_pago: 'TARJETA', banco_id: 3, referencia_pago: 'x' },
      [linea({ precio_unitario: 1 })],
    );
    expect(c.numero_factura).toBeNull();
    expect(c.autorizacion).toBeNull();
    expect(c.banco_id).toBeNull();
    expect(c.referencia_pago).toBeNull();
    expect(c.dias_credito).toBeNull();
    const credito = compraParaEnvio({ ...FORMULARIO_VACIO, proveedor_id: 1, es_credito: true, dias_credito: '45' }, []);
    expect(credito.dias_credito).toBe(45);
  });
});

describe('devoluciones', () => {
  it('en mercancía no pasa del stock salvo forzando; en ajuste de precio llega a lo pendiente', () => {
    const base = { pendiente: 10, stock: 4, conProducto: true, tipo: 'MERCANCIA' as const, forzar: false };
    expect(limiteDevolucion(base)).toBe(4);
    expect(limiteDevolucion({ ...base, forzar: true })).toBe(10);
    expect(limiteDevolucion({ ...base, tipo: 'AJUSTE_PRECIO' })).toBe(10);
    expect(limiteDevolucion({ ...base, conProducto: false })).toBe(10);
    expect(limiteDevolucion({ ...base, stock: -2 })).toBe(0);
    expect(acotar(7, 4)).toBe(4);
    expect(acotar(Number.NaN, 4)).toBe(0);
    expect(acotar(-1, 4)).toBe(0);
  });
});

describe('importación', () => {
  it('mensaje', () => {
    expect(mensajeImportacion({ compra_id: 3, productos_creados: 2, gastos_creados: 1 })).toBe('2 producto(s) creado(s) · 1 gasto(s) creado(s) · Compra registrada');
    expect(mensajeImportacion({ compra_id: null, productos_creados: 0, gastos_creados: 0 })).toBe('Importación completada');
  });
});
