import { describe, expect, it } from 'vitest';
import { desdeResumen, despuesDeProducto, faltaListadoCatalogo, type ProductoCatalogo } from '../../api/catalogo';
import { CommandError, mensajeError, tipoError } from '../../bridge';
import { htmlListaImprimible, margen, ORDENES, textoErrorEliminar, textoErrorGuardar, textoImportacion, type Orden } from './catalogo';

function prod(id: number, nombre: string, extra: Partial<ProductoCatalogo> = {}): ProductoCatalogo {
  return {
    id,
    nombre,
    codigo: `P${id}`,
    codigo_barras: null,
    descripcion: null,
    precio_venta: 1,
    precio_costo: 0.5,
    precio_minimo: 0,
    iva_porcentaje: 15,
    incluye_iva: true,
    stock_actual: 5,
    stock_minimo: 0,
    categoria_nombre: null,
    unidad_medida: 'UND',
    tiene_imagen: false,
    tipo_producto: 'SIMPLE',
    es_servicio: false,
    no_controla_stock: false,
    ...extra,
  };
}

describe('lista imprimible', () => {
  it('escribe nombres, códigos y categorías como texto, nunca como marcado', () => {
    const html = htmlListaImprimible(
      [prod(1, '<img src=x onerror=alert(1)>', { codigo: '"><script>x</script>', categoria_nombre: 'A&B <b>' })],
      'TODOS',
      '1/1/2026',
    );
    expect(html).not.toContain('<img');
    expect(html).not.toContain('<script>');
    expect(html).not.toContain('<b>');
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(html).toContain('A&amp;B &lt;b&gt;');
    expect(html).toContain('1 producto(s) · 1/1/2026');
  });
});

describe('páginas del catálogo', () => {
  it('cada orden sigue tras el valor por el que ordena y el id de la última fila', () => {
    const p = prod(7, 'Sal', { precio_venta: 1.25, stock_actual: -2 });
    const esperado: Record<Orden, object> = {
      nombre_asc: { despuesId: 7, despuesNombre: 'Sal' },
      nombre_desc: { despuesId: 7, despuesNombre: 'Sal' },
      precio_asc: { despuesId: 7, despuesNumero: 1.25 },
      precio_desc: { despuesId: 7, despuesNumero: 1.25 },
      stock_asc: { despuesId: 7, despuesNumero: -2 },
      stock_desc: { despuesId: 7, despuesNumero: -2 },
      recientes: { despuesId: 7 },
    };
    for (const [orden] of ORDENES) expect(despuesDeProducto(orden, p)).toEqual(esperado[orden]);
  });
});

describe('margen', () => {
  it('el margen es "-" sin costo o sin precio, y toma color por tramo', () => {
    expect(margen({ precio_venta: 10, precio_costo: 0 }).texto).toBe('-');
    expect(margen({ precio_venta: 10, precio_costo: 9 })).toEqual({ texto: '10.0%', clase: 'gs-advertencia' });
    expect(margen({ precio_venta: 10, precio_costo: 12 }).clase).toBe('gs-peligro');
    expect(margen({ precio_venta: 10, precio_costo: 5 }).clase).toBe('gs-exito');
  });
});

// A failed call as the command hook answers it.
const rechazo = (e: CommandError) => ({ error: mensajeError(e), tipo: tipoError(e), datos: e.datos });

describe('textos de error', () => {
  it('traduce los rechazos de guardar y eliminar por su tipo', () => {
    const duplicado = (titulares: string) =>
      rechazo(new CommandError(`DUPLICATE_BARCODE:789:${titulares}`, 'codigo_duplicado', { codigo: '789', titulares }));
    expect(textoErrorGuardar(duplicado('Agua: 1L, Otra'))).toBe('El código de barras "789" ya está asignado a: Agua: 1L, Otra');
    expect(textoErrorGuardar(duplicado(''))).toBe('El código de barras "789" ya está asignado a: otro producto');
    expect(textoErrorGuardar(rechazo(new CommandError('UNIQUE constraint failed: productos.codigo', 'interno')))).toBe(
      'Ya existe otro producto con ese código. Use un código diferente.',
    );
    expect(textoErrorGuardar(rechazo(new CommandError('UNIQUE constraint failed: productos.codigo_barras', 'interno')))).toContain('código de barras (puede estar inactivo)');
    expect(textoErrorGuardar(rechazo(new CommandError('Error guardando combo: sin grupos')))).toBe('Error guardando combo: sin grupos');
    expect(textoErrorGuardar(rechazo(new CommandError('boom')))).toBe('Error: boom');
    // Only the kind counts: a text that looks like a refusal is an ordinary failure.
    expect(textoErrorGuardar(rechazo(new CommandError('DUPLICATE_BARCODE:789:x', 'invalido')))).toBe('Error: DUPLICATE_BARCODE:789:x');
    expect(textoErrorEliminar(rechazo(new CommandError('BLOCK_DELETE_STOCK:12.5', 'con_stock', { stock: '12.5' })))).toContain('aún tiene 12.5 en stock');
    expect(textoErrorEliminar(rechazo(new CommandError('BLOCK_DELETE_STOCK:12.5')))).toBe('Error: BLOCK_DELETE_STOCK:12.5');
  });
});

describe('avisos de una importación', () => {
  const base = { creados: 2, actualizados: 1, errores: 0, lotes_creados: 0, mensajes: [], warnings_caducidad: [] };
  it.each([
    ['solo las cifras', base, 'Importación: 2 creados, 1 actualizados, 0 errores', []],
    ['con lotes creados', { ...base, lotes_creados: 3 }, 'Importación: 2 creados, 1 actualizados, 0 errores, 3 lote(s) de caducidad', []],
    [
      'con las primeras cinco filas rechazadas',
      { ...base, errores: 6, mensajes: ['f1', 'f2', 'f3', 'f4', 'f5', 'f6'] },
      'Importación: 2 creados, 1 actualizados, 6 errores',
      ['f1', 'f2', 'f3', 'f4', 'f5'],
    ],
    [
      'con productos de caducidad sin lote',
      { ...base, warnings_caducidad: ['a', 'b', 'c', 'd', 'e', 'f', 'g'] },
      'Importación: 2 creados, 1 actualizados, 0 errores',
      ['7 producto(s) con caducidad sin fecha (stock = 0): a, b, c, d, e y 2 más. Agregue lotes manualmente.'],
    ],
  ])('%s', (_caso, r, exito, errores) => {
    expect(textoImportacion(r)).toEqual({ exito, errores });
  });
});

describe('el listado del catálogo en un servidor anterior', () => {
  it('solo la falta del comando del catálogo da paso al listado simple', () => {
    expect(faltaListadoCatalogo('Comando desconocido: listar_productos_catalogo')).toBe(true);
    expect(faltaListadoCatalogo('disk I/O error')).toBe(false);
    expect(faltaListadoCatalogo(null)).toBe(false);
  });

  it('una fila del listado simple toma la forma del catálogo como producto simple', () => {
    const r = desdeResumen({
      id: 3,
      nombre: 'Pan',
      precio_venta: 0.25,
      precio_costo: 0.1,
      precio_minimo: 0,
      iva_porcentaje: 0,
      incluye_iva: false,
      stock_actual: 40,
      stock_minimo: 5,
      tiene_imagen: false,
      es_servicio: false,
      no_controla_stock: false,
    });
    expect(r).toMatchObject({ id: 3, nombre: 'Pan', codigo: null, codigo_barras: null, descripcion: null, categoria_nombre: null, unidad_medida: null, tipo_producto: 'SIMPLE' });
  });
});
