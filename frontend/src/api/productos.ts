// The product catalogue: products, categories, unit types, price lists,
// presentations, combos, serial numbers, expiry batches and spreadsheets.
import { comando } from '../bridge';
import type {
  Categoria,
  ComboComponente,
  ComboGrupo,
  ListaPrecio,
  PrecioProducto,
  Producto,
  ProductoPresentacion,
} from './comandos.gen';

export type { Categoria, ComboComponente, ComboGrupo, ListaPrecio, PrecioProducto, Producto, ProductoPresentacion };

// A product as the catalogue screen lists it.
export interface ProductoCatalogo {
  id: number;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  descripcion?: string | null;
  precio_venta: number;
  precio_costo: number;
  precio_minimo: number;
  iva_porcentaje: number;
  incluye_iva: boolean;
  stock_actual: number;
  stock_minimo: number;
  categoria_nombre?: string | null;
  unidad_medida?: string | null;
  tiene_imagen: boolean;
  tipo_producto: string;
  es_servicio: boolean;
  no_controla_stock: boolean;
}

// The catalogue as the back end sends it: one array per field.
export function filasDeColumnas(c: Record<string, unknown[]>): ProductoCatalogo[] {
  const ids = (c.id ?? []) as number[];
  const campos = Object.keys(c);
  const out = new Array<ProductoCatalogo>(ids.length);
  for (let i = 0; i < ids.length; i++) {
    const p: Record<string, unknown> = {};
    for (const k of campos) p[k] = c[k][i];
    out[i] = p as unknown as ProductoCatalogo;
  }
  return out;
}

export interface TipoUnidad {
  id: number;
  nombre: string;
  abreviatura: string;
  factor_default: number;
  es_agrupada: boolean;
}

export interface PrecioLista {
  lista_precio_id: number;
  precio: number;
}

// A sale unit of a product (a presentation it is sold in).
export interface UnidadVenta {
  id?: number | null;
  tipo_unidad_id: number | null;
  nombre: string;
  abreviatura: string;
  factor: number;
  precio: number;
  es_base: boolean;
  activa?: boolean;
  precios_lista: PrecioLista[];
}

export interface PresentacionUnica {
  nombre: string;
  factor: number;
  usos: number;
}

export interface ProductoBusqueda {
  id: number;
  codigo?: string | null;
  nombre: string;
  precio_venta: number;
  precio_costo: number;
  stock_actual: number;
  es_servicio: boolean;
  no_controla_stock: boolean;
}

export interface Serie {
  id: number;
  serial: string;
  estado: string;
  fecha_ingreso?: string | null;
  fecha_venta?: string | null;
  cliente_nombre?: string | null;
  observacion?: string | null;
  producto_nombre?: string | null;
  producto_id?: number | null;
}

export interface LoteProducto {
  id: number;
  lote: string | null;
  fecha_caducidad: string;
  cantidad: number;
  cantidad_inicial: number;
  observacion: string | null;
  fecha_ingreso: string;
  fecha_elaboracion: string | null;
}

export interface LoteCaducidad {
  id: number;
  producto_nombre: string;
  producto_codigo?: string | null;
  producto_unidad?: string | null;
  lote?: string | null;
  cantidad: number;
  fecha_elaboracion?: string | null;
  fecha_caducidad: string;
  dias_restantes: number;
  estado: string;
  fecha_ingreso?: string | null;
  observacion?: string | null;
}

export interface ResumenLotes {
  lotes: LoteCaducidad[];
  vencidos: number;
  por_vencer: number;
  ok?: number;
  total_unidades?: number;
  dias_alerta: number;
}

export interface ResultadoImportacion {
  creados: number;
  actualizados: number;
  errores: number;
  lotes_creados?: number;
  warnings_caducidad?: string[];
  mensajes?: string[];
}

// A batch typed on the form of a product not stored yet.
export interface LotePendiente {
  lote: string | null;
  fecha_elaboracion: string | null;
  fecha_caducidad: string;
  cantidad: number;
}

// The catalogue screen's listing. A server of an earlier version (a client
// terminal's) may not answer it: the plain listing then stands in, without
// the types and flags it lacks.
export async function listarProductosCatalogo(): Promise<ProductoCatalogo[]> {
  try {
    return filasDeColumnas(((await comando('listar_productos_catalogo')) ?? {}) as unknown as Record<string, unknown[]>);
  } catch (e) {
    if (!String(e).includes('listar_productos_catalogo')) throw e;
    const l = ((await comando('listar_productos', { soloActivos: true, listaPrecioId: null })) ?? []) as ProductoCatalogo[];
    return l.map((p) => ({ ...p, tipo_producto: p.tipo_producto ?? 'SIMPLE' }));
  }
}
export const obtenerProducto = (id: number) => comando('obtener_producto', { id });
export const eliminarProducto = (id: number) => comando('eliminar_producto', { id });
export const buscarProductos = async (termino: string) =>
  ((await comando('buscar_productos', { termino, listaPrecioId: null })) ?? []) as ProductoBusqueda[];

// The whole form in one command: the product and every part sent, stored
// together (see the back end's guardar_producto_completo).
export const guardarProductoCompleto = (args: {
  producto: Producto;
  precios?: PrecioProducto[] | null;
  unidades?: UnidadVenta[] | null;
  presentaciones?: ProductoPresentacion[] | null;
  lotes?: LotePendiente[] | null;
  combo?: { grupos: ComboGrupo[]; componentes: ComboComponente[] } | null;
}) => comando('guardar_producto_completo', args as Parameters<typeof comando<'guardar_producto_completo'>>[1]);

export const listarCategorias = async () => ((await comando('listar_categorias')) ?? []) as Categoria[];
export const crearCategoria = (nombre: string) => comando('crear_categoria', { categoria: { nombre, activo: true } });
export const actualizarCategoria = (id: number, nombre: string) => comando('actualizar_categoria', { id, nombre });
export const eliminarCategoria = (id: number, accion: string | null = null) =>
  comando('eliminar_categoria', { id, accion, moverA: null });

export const listarListasPrecios = async () => ((await comando('listar_listas_precios')) ?? []) as ListaPrecio[];
export const obtenerPreciosProducto = async (productoId: number) =>
  ((await comando('obtener_precios_producto', { productoId })) ?? []) as { lista_precio_id: number; precio: number }[];

export const listarTiposUnidad = async () => ((await comando('listar_tipos_unidad')) ?? []) as TipoUnidad[];
export const crearTipoUnidad = (nombre: string, abreviatura: string, factorDefault: number, esAgrupada: boolean) =>
  comando('crear_tipo_unidad', { nombre, abreviatura, factorDefault, esAgrupada });
export const actualizarTipoUnidad = (id: number, nombre: string, abreviatura: string, factorDefault: number, esAgrupada: boolean) =>
  comando('actualizar_tipo_unidad', { id, nombre, abreviatura, factorDefault, esAgrupada });
export const eliminarTipoUnidad = (id: number) => comando('eliminar_tipo_unidad', { id });

export const listarUnidadesProducto = async (productoId: number) =>
  ((await comando('listar_unidades_producto', { productoId })) ?? []) as UnidadVenta[];
export const listarPresentacionesProducto = async (productoId: number) =>
  ((await comando('listar_presentaciones_producto', { productoId })) ?? []) as ProductoPresentacion[];
export const guardarPresentacionesProducto = async (productoId: number, presentaciones: ProductoPresentacion[]) =>
  ((await comando('guardar_presentaciones_producto', { productoId, presentaciones })) ?? []) as ProductoPresentacion[];
export const listarPresentacionesUnicas = async () => ((await comando('listar_presentaciones_unicas')) ?? []) as PresentacionUnica[];

export const listarComboGrupos = async (productoPadreId: number) =>
  ((await comando('listar_combo_grupos', { productoPadreId })) ?? []) as ComboGrupo[];
export const listarComboComponentes = async (productoPadreId: number) =>
  ((await comando('listar_combo_componentes', { productoPadreId })) ?? []) as ComboComponente[];

export { registrarMovimiento } from './inventario';

export const cargarImagenProducto = async (id: number, imagenPath: string) =>
  await comando('cargar_imagen_producto', { id, imagenPath });
export const leerImagenArchivo = async (imagenPath: string) => await comando('leer_imagen_archivo', { imagenPath });
export const guardarImagenProductoB64 = async (id: number, base64: string) =>
  await comando('guardar_imagen_producto_b64', { id, base64 });
export const eliminarImagenProducto = (id: number) => comando('eliminar_imagen_producto', { id });

export const listarSeriesProducto = async (productoId: number) =>
  ((await comando('listar_series_producto', { productoId, estado: null })) ?? []) as Serie[];
export const registrarSeries = async (productoId: number, seriales: string[]) =>
  (await comando('registrar_series', { productoId, seriales, compraId: null })) as { insertados: number; duplicados: number };
export const buscarSerie = async (serial: string) => ((await comando('buscar_serie', { serial })) ?? []) as Serie[];
export const devolverSerie = (serieId: number) => comando('devolver_serie', { serieId });

export const listarLotesProducto = async (productoId: number) =>
  ((await comando('listar_lotes_producto', { productoId })) ?? []) as LoteProducto[];
export const registrarLoteCaducidad = (productoId: number, l: LotePendiente) =>
  comando('registrar_lote_caducidad', {
    productoId,
    lote: l.lote,
    fechaCaducidad: l.fecha_caducidad,
    cantidad: l.cantidad,
    compraId: null,
    observacion: null,
    fechaElaboracion: l.fecha_elaboracion,
  });
export const eliminarLoteCaducidad = (loteId: number) => comando('eliminar_lote_caducidad', { loteId });
export const ajustarCantidadLote = (loteId: number, cantidad: number) => comando('ajustar_cantidad_lote', { loteId, cantidad });
export const alertasCaducidad = async () => (await comando('alertas_caducidad')) as ResumenLotes;
export const listarTodosLotes = async (filtroEstado: string, busquedaProducto: string | null) =>
  (await comando('listar_todos_lotes', { filtroEstado, busquedaProducto, incluirAgotados: false })) as ResumenLotes;
export const repararFechasCaducidad = () => comando('reparar_fechas_caducidad');

export const exportarPlantillaProductos = () => comando('exportar_plantilla_productos');
export const exportarProductosExcel = () => comando('exportar_productos_excel');
export const importarProductosExcel = async (archivoBytes: number[]) =>
  (await comando('importar_productos_excel', { archivoBytes })) as ResultadoImportacion;
