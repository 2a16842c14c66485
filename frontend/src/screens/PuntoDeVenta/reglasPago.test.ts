import { describe, expect, it } from 'vitest';
import type { VentaCompleta } from '../../api/comandos.gen';
import { lineaParaEnvio, lineasDeDocumento, recalcular, totalesDe, type LineaCarrito } from './carrito';
import {
  cambioDe,
  errorEfectivo,
  errorMixto,
  errorTransferencia,
  metodoDeDocumento,
  mixtoCuadra,
  parteMixta,
  sumaDePagos,
  transferenciaCompleta,
  ventaParaDocumento,
  ventaParaRegistrar,
  type EstadoCobro,
  type PagoParte,
} from './reglasPago';

function linea(cambios: Partial<LineaCarrito>): LineaCarrito {
  return recalcular({
    clave: 1,
    producto_id: 7,
    nombre: 'Arroz',
    cantidad: 2,
    precio_unitario: 1.15,
    descuento: 0,
    descuento_dado: null,
    iva_porcentaje: 15,
    incluye_iva: true,
    subtotal: 0,
    stock_disponible: null,
    precio_base: 1.15,
    precio_minimo: 0,
    precios_disponibles: [],
    unidad_id: null,
    unidad_nombre: null,
    factor_unidad: null,
    lote_id: null,
    lote_numero: null,
    lote_fecha_caducidad: null,
    lote_dias_restantes: null,
    lote_cantidad_disponible: null,
    combo_seleccion: null,
    combo_componentes_fijos: null,
    info_adicional: null,
    exento_stock: false,
    ...cambios,
  });
}

const parte = (forma_pago: string, monto: number): PagoParte => ({ forma_pago, monto, banco_id: null, referencia: null, comprobante_imagen: null });

describe('efectivo recibido y cambio', () => {
  it.each([
    // recibido, total, cambio, error
    [20, 12.35, 7.65, null],
    [12.35, 12.35, 0, null],
    // Nothing typed charges the exact total.
    [0, 12.35, -12.35, null],
    [10, 12.35, -2.35, 'Monto recibido ($10.00) es menor al total ($12.35). Diferencia: $2.35.'],
    // 0.1 + 0.2 taken from 0.3 leaves no stray fraction of a cent.
    [0.3, 0.1 + 0.2, 0, null],
  ])('recibe %s de %s', (recibido, total, cambio, error) => {
    expect(cambioDe(recibido, total)).toBe(cambio);
    expect(errorEfectivo(recibido, total)).toBe(error);
  });
});

describe('pago mixto', () => {
  it('cuadra con el total al centavo', () => {
    expect(mixtoCuadra(10, 10)).toBe(true);
    expect(mixtoCuadra(0.1 + 0.2, 0.3)).toBe(true);
    expect(mixtoCuadra(9.99, 10)).toBe(false);
    expect(mixtoCuadra(10.01, 10)).toBe(false);
    expect(sumaDePagos([parte('EFECTIVO', 4), parte('TRANSFER', 6.5)])).toBe(10.5);
  });

  it.each([
    { nombre: 'suma distinta del total', pagos: [parte('EFECTIVO', 5)], identificado: true, error: 'La suma de pagos ($5.00) no coincide con el total ($10.00)' },
    { nombre: 'fiado sin cliente identificado', pagos: [parte('EFECTIVO', 4), parte('CREDITO', 6)], identificado: false, error: 'Para pago mixto con CRÉDITO seleccione un cliente identificado' },
    { nombre: 'fiado con cliente identificado', pagos: [parte('EFECTIVO', 4), parte('CREDITO', 6)], identificado: true, error: null },
  ])('$nombre', ({ pagos, identificado, error }) => {
    expect(errorMixto(pagos, 10, identificado)).toBe(error);
  });

  it.each([
    { nombre: 'monto vacío', a: { forma: 'EFECTIVO', monto: '', cuenta: null }, req: [false, false], r: 'Monto debe ser mayor a 0' },
    { nombre: 'monto cero', a: { forma: 'EFECTIVO', monto: '0', cuenta: null }, req: [false, false], r: 'Monto debe ser mayor a 0' },
    { nombre: 'transferencia sin cuenta', a: { forma: 'TRANSFER', monto: '3', cuenta: null }, req: [false, false], r: 'Seleccione cuenta bancaria' },
    { nombre: 'transferencia sin referencia obligatoria', a: { forma: 'TRANSFER', monto: '3', cuenta: 2 }, req: [true, false], r: 'La referencia de transferencia es obligatoria' },
    { nombre: 'transferencia sin comprobante obligatorio', a: { forma: 'TRANSFER', monto: '3', cuenta: 2, referencia: 'R1' }, req: [true, true], r: 'El comprobante de transferencia es obligatorio' },
    {
      nombre: 'transferencia completa',
      a: { forma: 'TRANSFER', monto: '3.5', cuenta: 2, referencia: ' R1 ' },
      req: [true, false],
      r: { forma_pago: 'TRANSFER', monto: 3.5, banco_id: 2, referencia: 'R1', comprobante_imagen: null },
    },
    // Only a transfer keeps the bank details typed for it.
    { nombre: 'efectivo sin datos de banco', a: { forma: 'EFECTIVO', monto: '2', cuenta: 2, referencia: 'X' }, req: [true, true], r: parte('EFECTIVO', 2) },
  ])('parte: $nombre', ({ a, req, r }) => {
    expect(parteMixta({ referencia: '', comprobante: null, ...a }, req[0], req[1])).toEqual(r);
  });
});

describe('transferencia de un solo método', () => {
  const completa = { cuenta: 1, hayCuentas: true, referencia: '123', comprobante: 'data:x', requiereReferencia: true, requiereComprobante: true };
  it.each([
    { cambios: {}, error: null },
    { cambios: { cuenta: null }, error: 'Seleccione una cuenta bancaria para la transferencia' },
    // With no account registered the transfer goes without one.
    { cambios: { cuenta: null, hayCuentas: false }, error: null },
    { cambios: { referencia: '  ' }, error: 'El número de referencia es obligatorio para transferencias' },
    { cambios: { referencia: '', requiereReferencia: false }, error: null },
    { cambios: { comprobante: null }, error: 'El comprobante de transferencia es obligatorio' },
  ])('%o', ({ cambios, error }) => {
    const t = { ...completa, ...cambios };
    expect(errorTransferencia(t)).toBe(error);
    expect(transferenciaCompleta(t)).toBe(error === null && t.cuenta !== null);
  });
});

describe('venta que se registra', () => {
  const base: EstadoCobro = {
    carrito: [linea({})],
    clienteId: null,
    metodo: 'EFECTIVO',
    credito: false,
    pagoMixto: false,
    pagos: [],
    recibido: '5',
    total: 2.3,
    descuento: null,
    tipoDocumento: 'NOTA_VENTA',
    cuenta: 3,
    referencia: ' ref ',
    comprobante: 'data:img',
  };

  it('efectivo: consumidor final, lo recibido en centavos, sin datos de banco', () => {
    const v = ventaParaRegistrar({ ...base, recibido: '5.005' });
    expect(v).toMatchObject({ cliente_id: 1, forma_pago: 'EFECTIVO', monto_recibido: 5.01, es_fiado: false, banco_id: null, referencia_pago: null, comprobante_imagen: null, descuento: 0 });
    expect(v.items).toEqual([
      { producto_id: 7, cantidad: 2, precio_unitario: 1, descuento: 0, iva_porcentaje: 15, subtotal: 2, info_adicional: null, unidad_id: null, unidad_nombre: null, factor_unidad: null, lote_id: null, combo_seleccion: null },
    ]);
    expect(v.pagos).toBeUndefined();
    expect(v.observacion).toBeUndefined();
  });

  it('una unidad vendida por número de serie lleva su serie; las demás líneas, ninguna', () => {
    const v = ventaParaRegistrar({ ...base, carrito: [linea({ series: ['IMEI-1'] }), linea({ series: [] })] });
    expect(v.items[0].series).toEqual(['IMEI-1']);
    expect(v.items[1]).not.toHaveProperty('series');
  });

  it.each([
    { metodo: 'TRANSFER' as const, banco: 3, ref: 'ref', img: 'data:img' },
    { metodo: 'TARJETA' as const, banco: null, ref: 'ref', img: null },
    { metodo: 'CHEQUE' as const, banco: null, ref: 'ref', img: null },
  ])('$metodo lleva solo los datos que le tocan', ({ metodo, banco, ref, img }) => {
    expect(ventaParaRegistrar({ ...base, metodo })).toMatchObject({ forma_pago: metodo, banco_id: banco, referencia_pago: ref, comprobante_imagen: img });
  });

  it('fiado: no recibe nada y queda como cuenta por cobrar', () => {
    expect(ventaParaRegistrar({ ...base, credito: true, metodo: 'CREDITO', clienteId: 9 })).toMatchObject({
      cliente_id: 9,
      forma_pago: 'CREDITO',
      monto_recibido: 0,
      es_fiado: true,
      referencia_pago: null,
    });
  });

  it('mixto: recibe el total en sus partes, sin fiado ni datos de banco sueltos', () => {
    const pagos = [parte('EFECTIVO', 1), parte('CREDITO', 1.3)];
    const v = ventaParaRegistrar({ ...base, credito: true, pagoMixto: true, pagos, metodo: 'TRANSFER' });
    expect(v).toMatchObject({ forma_pago: 'MIXTO', monto_recibido: 2.3, es_fiado: false, banco_id: null, referencia_pago: null, comprobante_imagen: null, pagos });
  });

  it('el descuento por forma de pago va con su etiqueta', () => {
    const v = ventaParaRegistrar({ ...base, descuento: { monto: 0.2, etiqueta: 'Descuento -10% por pago en EFECTIVO' } });
    expect(v.descuento).toBe(0.2);
    expect(v.observacion).toBe('Descuento -10% por pago en EFECTIVO');
  });

  it('un documento no cobra nada ni lleva descuento', () => {
    expect(ventaParaDocumento([linea({})], 4, false, 'TRANSFER', 'FACTURA')).toEqual({
      cliente_id: 4,
      items: [
        { producto_id: 7, cantidad: 2, precio_unitario: 1, descuento: 0, iva_porcentaje: 15, subtotal: 2, info_adicional: null, unidad_id: null, unidad_nombre: null, factor_unidad: null },
      ],
      forma_pago: 'TRANSFER',
      monto_recibido: 0,
      descuento: 0,
      tipo_documento: 'FACTURA',
      es_fiado: false,
    });
    expect(ventaParaDocumento([], null, true, 'EFECTIVO', 'NOTA_VENTA')).toMatchObject({ cliente_id: 1, forma_pago: 'CREDITO' });
  });

  it('un documento lleva la unidad de venta de cada línea, como la venta', () => {
    const seis = linea({ unidad_id: 3, unidad_nombre: 'Six', factor_unidad: 6 });
    expect(ventaParaDocumento([seis], 4, false, 'EFECTIVO', 'NOTA_VENTA').items[0]).toMatchObject({ unidad_id: 3, unidad_nombre: 'Six', factor_unidad: 6 });
  });
});

describe('documento cargado de vuelta al carrito', () => {
  it.each([
    ['CREDITO', { credito: true, metodo: 'CREDITO' }],
    ['TARJETA', { credito: false, metodo: 'TARJETA' }],
    ['TRANSFER', { credito: false, metodo: 'TRANSFER' }],
    ['MIXTO', { credito: false, metodo: 'EFECTIVO' }],
  ])('forma de pago %s', (fp, m) => expect(metodoDeDocumento(fp)).toEqual(m));

  it('cada detalle con producto es una línea con claves nuevas; el descuento queda como monto', () => {
    const doc: VentaCompleta = {
      venta: { numero: 'B-1', subtotal_sin_iva: 0, subtotal_con_iva: 0, descuento: 0, iva: 0, total: 0, forma_pago: 'EFECTIVO', monto_recibido: 0, cambio: 0, estado: 'BORRADOR', tipo_documento: 'NOTA_VENTA', estado_sri: 'NO_APLICA' },
      detalles: [
        { producto_id: 5, nombre_producto: 'Pan', cantidad: 3, precio_unitario: 0.5, descuento: 0.25, iva_porcentaje: 0, subtotal: 1.25, info_adicional: 'Obs: tostado' },
        { producto_id: null, nombre_producto: 'Servicio sin producto', cantidad: 1 },
        { producto_id: 6, cantidad: 1, precio_unitario: 2 },
      ],
    };
    let clave = 40;
    const ls = lineasDeDocumento(doc, () => ++clave);
    expect(ls.map((l) => [l.clave, l.producto_id, l.nombre, l.cantidad, l.descuento, l.subtotal, l.info_adicional])).toEqual([
      [41, 5, 'Pan', 3, 0.25, 1.25, 'Obs: tostado'],
      [42, 6, '', 1, 0, 0, null],
    ]);
    expect(ls[0].descuento_dado).toEqual({ modo: 'monto', valor: 0.25 });
    expect(ls[1].descuento_dado).toBeNull();
  });

  it('una línea vendida a precio con IVA incluido vuelve a ese precio y cobra lo mismo', () => {
    const doc: VentaCompleta = {
      venta: { numero: 'B-2', subtotal_sin_iva: 0, subtotal_con_iva: 30.43, descuento: 0, iva: 4.56, total: 34.99, forma_pago: 'EFECTIVO', monto_recibido: 0, cambio: 0, estado: 'BORRADOR', tipo_documento: 'NOTA_VENTA', estado_sri: 'NO_APLICA' },
      detalles: [
        { producto_id: 7, nombre_producto: 'Chicle', cantidad: 100, precio_unitario: 0.304348, iva_porcentaje: 15, subtotal: 30.43 },
        { producto_id: 8, nombre_producto: 'Aceite', cantidad: 1, precio_unitario: 8.5, iva_porcentaje: 15, subtotal: 8.5 },
      ],
    };
    const ls = lineasDeDocumento(doc, () => 1);
    expect(ls.map((l) => [l.precio_unitario, l.incluye_iva])).toEqual([
      [0.35, true],
      [8.5, false],
    ]);
    expect(lineaParaEnvio(ls[0])).toMatchObject({ precio_unitario: 0.304348, subtotal: 30.43 });
    // 35.00 at the shelf and 8.50 + 1.28: 44.78, which 38.94 + 5.84 gives back.
    expect(totalesDe(ls)).toMatchObject({ iva: 5.84, total: 44.78 });
  });
});
