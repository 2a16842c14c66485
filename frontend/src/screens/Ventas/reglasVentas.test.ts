import { describe, expect, it } from 'vitest';
import { accionesDeNota, accionesDeVenta, acotarCantidad, devueltaToda, esPresupuesto, lineasADevolver, etiquetaPago, lineasPorDevolver, mensajesDevolucion, nombreDeNota, nombreSeguro, ventasDePestana } from './reglasVentas';

describe('devoluciones', () => {
  it('la cantidad escrita queda entre 0 y lo vendido, y una línea en 0 no se envía', () => {
    expect(acotarCantidad('5', 3)).toBe(3);
    expect(acotarCantidad('0', 3)).toBe(0);
    expect(acotarCantidad('abc', 3)).toBe(0);
    expect(acotarCantidad('-2', 3)).toBe(0);
    expect(acotarCantidad('1.5', 3)).toBe(1.5);
    const lineas = [
      { producto_id: 1, incluido: true, cantidad: 0 },
      { producto_id: 2, incluido: true, cantidad: 2 },
      { producto_id: 3, incluido: false, cantidad: 1 },
    ];
    expect(lineasADevolver(lineas).map((l) => l.producto_id)).toEqual([2]);
  });

  it('ofrece una línea por producto con lo que queda por devolver, y ninguna del que ya se devolvió todo', () => {
    const detalles = [
      { producto_id: 1, nombre_producto: 'Arroz', precio_unitario: 2.5, iva_porcentaje: 0 },
      { producto_id: 1, nombre_producto: 'Arroz', precio_unitario: 2.5, iva_porcentaje: 0 },
      { producto_id: 2, nombre_producto: '', precio_unitario: 10, iva_porcentaje: 15 },
      { producto_id: 3, nombre_producto: 'Aceite', precio_unitario: 4, iva_porcentaje: 15 },
      { producto_id: null, nombre_producto: 'Servicio', precio_unitario: 5, iva_porcentaje: 15 },
    ];
    const pendientes = [
      { producto_id: 1, cantidad: 3 },
      { producto_id: 2, cantidad: 1.5 },
      { producto_id: 3, cantidad: 0 },
    ];
    const lineas = lineasPorDevolver(detalles, pendientes);
    expect(lineas.map((l) => [l.producto_id, l.nombre_producto, l.cantidad, l.cantidad_original, l.precio_unitario, l.iva_porcentaje])).toEqual([
      [1, 'Arroz', 3, 3, 2.5, 0],
      [2, 'Producto #2', 1.5, 1.5, 10, 15],
    ]);
    expect(lineas.every((l) => l.incluido && l.devolver_stock)).toBe(true);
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

describe('ventas de cada pestaña', () => {
  const filas = [
    { id: 1, tipo_estado: 'COMPLETADA', caja_id: 7 },
    { id: 2, tipo_estado: '', caja_id: 8 },
    { id: 3, tipo_estado: 'BORRADOR', caja_id: 7 },
    { id: 4, tipo_estado: 'COTIZACION', caja_id: null },
  ];
  it.each([
    { pestana: 'COMPLETADA' as const, sesion: false, caja: 7, ids: [1, 2] },
    { pestana: 'COMPLETADA' as const, sesion: true, caja: 7, ids: [1] },
    { pestana: 'BORRADOR' as const, sesion: false, caja: null, ids: [3] },
    { pestana: 'TODOS' as const, sesion: true, caja: 7, ids: [1, 3] },
    // Without an open session the filter has nothing to keep to.
    { pestana: 'TODOS' as const, sesion: true, caja: null, ids: [1, 2, 3, 4] },
  ])('$pestana, solo sesión $sesion', ({ pestana, sesion, caja, ids }) => {
    expect(ventasDePestana(filas, pestana, sesion, caja).map((v) => v.id)).toEqual(ids);
  });
});

describe('venta devuelta del todo', () => {
  const notas = [
    { venta_id: 1, total: 4 },
    { venta_id: 1, total: 5.995 },
    { venta_id: 2, total: 3 },
  ];
  it.each([
    { v: { id: 1, total: 10 }, toda: true },
    { v: { id: 2, total: 10 }, toda: false },
    { v: { id: 3, total: 0 }, toda: false },
  ])('venta $v.id', ({ v, toda }) => expect(devueltaToda(notas, v)).toBe(toda));
});

describe('nombreDeNota', () => {
  const clave = (ambiente: string) => `17122026041790012345001${ambiente}0010010000000011234567811`;
  it.each([
    ['devolución interna', { numero: '001-001-000000001', estado_sri: 'NO_APLICA' }, 'Devolución 001-001-000000001'],
    ['nota emitida en pruebas', { numero: '001-001-000000002', numero_factura_nc: '001-001-000000001', estado_sri: 'AUTORIZADA', clave_acceso: clave('1') }, 'NC 001-001-000000001 (pruebas)'],
    ['nota emitida en producción', { numero: '001-001-000000002', numero_factura_nc: '001-001-000000002', estado_sri: 'AUTORIZADA', clave_acceso: clave('2') }, 'NC 001-001-000000002'],
    ['nota registrada sin emitir', { numero: '001-001-000000003', estado_sri: 'PENDIENTE' }, 'NC 001-001-000000003'],
  ])('%s', (_nombre, nota, texto) => {
    expect(nombreDeNota(nota)).toBe(texto);
  });
});

describe('acciones de una venta', () => {
  it('son las que trae la venta; sin ellas no hay ninguna', () => {
    const todas = { emitir_sri: true, anular: true, devolver: true, nota_credito: true, documentos_sri: true };
    expect(accionesDeVenta({ acciones: todas })).toEqual(todas);
    const ninguna = { emitir_sri: false, anular: false, devolver: false, nota_credito: false, documentos_sri: false };
    expect(accionesDeVenta({})).toEqual(ninguna);
    expect(accionesDeVenta({ acciones: null })).toEqual(ninguna);
  });

  it('una nota de crédito leída sin acciones no permite ninguna', () => {
    const todas = { emitir_sri: true, ride: true, pdf_interno: true, xml: true };
    expect(accionesDeNota({ acciones: todas })).toEqual(todas);
    const ninguna = { emitir_sri: false, ride: false, pdf_interno: false, xml: false };
    expect(accionesDeNota({})).toEqual(ninguna);
    expect(accionesDeNota({ acciones: null })).toEqual(ninguna);
  });
});

describe('cotizaciones y borradores', () => {
  it('solo una cotización o un borrador son presupuestos', () => {
    const casos: [string | null, boolean][] = [
      ['COTIZACION', true],
      ['BORRADOR', true],
      ['COMPLETADA', false],
      ['GUIA_REMISION', false],
      [null, false],
    ];
    for (const [tipo, espera] of casos) expect(esPresupuesto({ tipo_estado: tipo }), String(tipo)).toBe(espera);
  });
});
