import { describe, expect, it } from 'vitest';
import type { ComboComponente, ListaPrecio, Producto } from '../../api/comandos.gen';
import { argumentosGuardado, BULTO_VACIO, cambiarBulto, faltaParaGuardar, mimeImagen, nuevoProducto, opcionesUnidad, type Edicion } from './reglasProducto';
import type { FilaPresentacion } from './SeccionPresentaciones';

const producto = (extra: Partial<Producto> = {}): Producto => ({ ...nuevoProducto(true), nombre: 'Agua', ...extra });
const listas: ListaPrecio[] = [
  { id: 1, nombre: 'Mayorista', es_default: false, activo: true },
  { id: 2, nombre: 'Minorista', es_default: true, activo: true },
];
const componente = (hijo: number, costo: number, cantidad: number): ComboComponente => ({
  id: -hijo,
  producto_padre_id: 0,
  producto_hijo_id: hijo,
  cantidad,
  hijo_precio_costo: costo,
});
const fila = (nombre: string, factor: number): FilaPresentacion => ({
  nombre,
  factor,
  precio: 1,
  es_base: false,
  tipo_unidad_id: null,
  abreviatura: '',
  precios_lista: [],
  abierta: true,
});
const edicion = (extra: Partial<Edicion> = {}): Edicion => ({
  producto: producto(),
  existente: false,
  listas,
  precios: {},
  presentaciones: [],
  bulto: BULTO_VACIO,
  lotesPendientes: [],
  grupos: [],
  componentes: [],
  costoCombo: 0,
  ...extra,
});

describe('el guardado de un producto', () => {
  it('un producto nuevo envía solo lo que tiene; uno guardado envía siempre sus precios y unidades', () => {
    const nuevo = argumentosGuardado(edicion());
    expect([nuevo.precios, nuevo.unidades, nuevo.presentaciones, nuevo.lotes, nuevo.combo]).toEqual([null, null, null, null, null]);
    const guardado = argumentosGuardado(edicion({ producto: producto({ id: 9 }), existente: true }));
    expect([guardado.precios, guardado.unidades]).toEqual([[], []]);
  });

  it('los precios por lista aceptan coma decimal y omiten los vacíos o en cero', () => {
    const a = argumentosGuardado(edicion({ producto: producto({ id: 9 }), existente: true, precios: { 1: '1,25', 2: '0' } }));
    expect(a.precios).toEqual([{ lista_precio_id: 1, producto_id: 9, precio: 1.25 }]);
  });

  it('las unidades de venta sin nombre o sin factor no se envían, y tampoco el estado de la fila', () => {
    const a = argumentosGuardado(edicion({ presentaciones: [fila('Six', 6), fila('  ', 2), fila('Caja', 0)] }));
    expect(a.unidades).toHaveLength(1);
    expect(a.unidades).toMatchObject([{ nombre: 'Six', factor: 6 }]);
    expect(a.unidades?.[0]).not.toHaveProperty('abierta');
  });

  it('los textos se recortan y los opcionales vacíos quedan sin valor', () => {
    const a = argumentosGuardado(edicion({ producto: producto({ nombre: '  Agua 1L ', codigo: ' ', codigo_barras: '786', descripcion: '' }) }));
    expect(a.producto).toMatchObject({ nombre: 'Agua 1L', codigo: null, codigo_barras: '786', descripcion: null });
  });

  it('el bulto inicial va como presentación solo en un producto nuevo con nombre y unidades', () => {
    const bulto = { activo: true, nombre: ' Jaba ', unidades: 12, cantidad: 2, costo: 6 };
    expect(argumentosGuardado(edicion({ bulto })).presentaciones).toEqual([
      { producto_id: 0, nombre: 'Jaba', factor: 12, precio_costo: 6, codigo_barras: null, activo: true, orden: 0 },
    ]);
    expect(argumentosGuardado(edicion({ bulto: { ...bulto, costo: 0 } })).presentaciones?.[0].precio_costo).toBeNull();
    expect(argumentosGuardado(edicion({ bulto: { ...bulto, unidades: 0 } })).presentaciones).toBeNull();
    expect(argumentosGuardado(edicion({ bulto, existente: true, producto: producto({ id: 9 }) })).presentaciones).toBeNull();
  });

  it('los lotes pendientes se envían solo si el producto controla caducidad', () => {
    const lotesPendientes = [{ lote: null, fecha_elaboracion: null, fecha_caducidad: '2027-01-31', cantidad: 3 }];
    expect(argumentosGuardado(edicion({ lotesPendientes })).lotes).toBeNull();
    expect(argumentosGuardado(edicion({ lotesPendientes, producto: producto({ requiere_caducidad: true }) })).lotes).toEqual(lotesPendientes);
  });

  it('un combo lleva su estructura y el costo que suman sus componentes', () => {
    const componentes = [componente(1, 0.5, 2)];
    const a = argumentosGuardado(edicion({ producto: producto({ tipo_producto: 'COMBO_FIJO', precio_costo: 99 }), componentes, costoCombo: 1 }));
    expect(a.producto.precio_costo).toBe(1);
    expect(a.combo).toEqual({ grupos: [], componentes });
  });

  it.each([
    ['sin nombre', producto({ nombre: '  ' }), 0, 0, 'El nombre es obligatorio'],
    ['un combo sin componentes', producto({ tipo_producto: 'COMBO_FIJO' }), 0, 0, 'Este combo no tiene componentes'],
    ['un combo flexible sin grupos', producto({ tipo_producto: 'COMBO_FLEXIBLE' }), 0, 1, 'requiere al menos 1 grupo'],
    ['un combo fijo con componentes', producto({ tipo_producto: 'COMBO_FIJO' }), 0, 1, null],
    ['un producto simple', producto(), 0, 0, null],
  ])('se guarda o no: %s', (_caso, p, nGrupos, nComponentes, falta) => {
    const grupos = Array.from({ length: nGrupos }, (_, i) => ({ id: -i, producto_padre_id: 0, nombre: 'G', minimo: 1, maximo: 1, orden: i }));
    const componentes = Array.from({ length: nComponentes }, (_, i) => componente(i + 1, 1, 1));
    const r = faltaParaGuardar(p, grupos, componentes);
    if (falta === null) expect(r).toBeNull();
    else expect(r).toContain(falta);
  });
});

describe('el ingreso inicial por bulto', () => {
  it('el stock y el costo unitario salen de los bultos', () => {
    const r = cambiarBulto({ ...BULTO_VACIO, activo: true, unidades: 12 }, { cantidad: 3, costo: 6 }, null);
    expect(r.bulto).toMatchObject({ unidades: 12, cantidad: 3, costo: 6 });
    expect(r.producto).toEqual({ stock_actual: 36, precio_costo: 0.5 });
  });

  it('un nombre conocido trae sus unidades; sin costo, el costo del producto no cambia', () => {
    const sugerencias = [{ nombre: 'Jaba x12', factor: 12 }];
    const r = cambiarBulto({ ...BULTO_VACIO, activo: true, cantidad: 2 }, { nombre: ' jaba X12 ' }, sugerencias);
    expect(r.bulto.unidades).toBe(12);
    expect(r.producto).toEqual({ stock_actual: 24 });
    // Changing another field keeps the units typed by hand.
    expect(cambiarBulto({ ...r.bulto, unidades: 10 }, { cantidad: 1 }, sugerencias).bulto.unidades).toBe(10);
  });
});

describe('opciones del formulario', () => {
  it('las unidades son los tipos guardados, con COMBO para un combo que la usa, o una lista fija', () => {
    const tipos = [{ id: 1, nombre: 'Unidad', abreviatura: 'UND', factor_default: 1, es_agrupada: false }];
    expect(opcionesUnidad(tipos, 'UND')).toEqual([['UND', 'Unidad (UND)']]);
    expect(opcionesUnidad(tipos, 'COMBO')).toEqual([
      ['UND', 'Unidad (UND)'],
      ['COMBO', 'Combo (COMBO)'],
    ]);
    expect(opcionesUnidad([], 'UND').map(([v]) => v)).toEqual(['UND', 'COMBO', 'KG', 'LB', 'LT', 'MT']);
  });

  it.each([
    ['iVBORw0KGgoAAAA', 'image/png'],
    ['/9j/4AAQSkZJRg', 'image/jpeg'],
    ['R0lGODlhAQABAA', 'image/gif'],
    ['UklGRiQAAABXRUJQ', 'image/webp'],
    ['Qk02AAAAAAAAADYA', 'image/bmp'],
    ['PHN2ZyB4bWxucz0', 'image/svg+xml'],
    ['AAAAAAAAAAAA', 'image/png'],
    ['abc', 'image/png'],
  ])('el tipo de la imagen %s es %s', (b64, mime) => {
    expect(mimeImagen(b64)).toBe(mime);
  });
});
