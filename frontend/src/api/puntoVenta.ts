// The commands of the sale screen: products to sell, customers, prices,
// registration, drafts and quotations, tickets and invoice emission, with the
// records the screen reads from their replies.
import { comandoLocal, comando, type Opciones } from '../bridge';
import type { CuentaBanco } from './caja';
import type { Cliente, ConvertirGuiaAVentaArgs, NuevaVenta, Producto, VentaCompleta } from './comandos.gen';

export type { Cliente, NuevaVenta, VentaCompleta };

// Commands whose declarations the command map does not carry yet (areas still
// being built): they go over the same bridge by name, and their error text,
// such as the back end's "Command … not found", reaches the user unchanged.
// ---------------------------------------------------------------- products

// A search result (buscar_productos).
export interface ProductoBusqueda {
  id: number;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  precio_venta: number;
  precio_minimo?: number | null;
  precio_lista?: number | null;
  iva_porcentaje: number;
  incluye_iva?: boolean | null;
  stock_actual?: number | null;
  es_servicio?: boolean;
  no_controla_stock?: boolean;
}

// A tile of the touch grid (listar_productos_tactil).
export interface ProductoTactil {
  id: number;
  nombre: string;
  precio_venta: number;
  iva_porcentaje: number;
  incluye_iva?: boolean | null;
  stock_actual?: number | null;
  categoria_id?: number | null;
  categoria_nombre?: string | null;
  imagen?: string | null;
  es_servicio?: boolean;
  no_controla_stock?: boolean;
  tipo_producto?: string;
  descripcion?: string | null;
  codigo?: string | null;
  codigo_barras?: string | null;
  stock_combo?: number | null;
}

export interface CategoriaProducto {
  id: number;
  nombre: string;
}

export interface PresentacionVenta {
  id: number;
  nombre: string;
  abreviatura?: string | null;
  factor: number;
  precio: number;
}

export interface LoteVenta {
  id: number;
  lote?: string | null;
  fecha_caducidad: string;
  fecha_elaboracion?: string | null;
  cantidad: number;
}

export interface ComboGrupoVenta {
  id: number;
  nombre: string;
  minimo: number;
  maximo: number;
}

export interface ComboComponenteVenta {
  id?: number | null;
  producto_hijo_id: number;
  grupo_id?: number | null;
  cantidad: number;
  precio_extra?: number;
  etiqueta?: string | null;
  hijo_nombre?: string | null;
  hijo_codigo?: string | null;
  hijo_unidad_medida?: string | null;
  hijo_stock_actual?: number | null;
  hijo_es_servicio?: boolean | null;
}

export interface PrecioListaVenta {
  lista_precio_id: number;
  lista_nombre: string;
  precio: number;
}

export interface ListaPrecios {
  id: number;
  nombre: string;
  es_default: boolean;
  activo: boolean;
}

export const buscarProductos = (termino: string, listaPrecioId: number | null, opciones?: Opciones) =>
  comando('buscar_productos', { termino, listaPrecioId }, opciones) as Promise<ProductoBusqueda[]>;

// What a sale line needs of the one product whose code or barcode was
// scanned, beside the search results (escanear_producto).
export interface ProductoEscaneado {
  producto: ProductoBusqueda;
  tipo_producto: string;
  requiere_caducidad: boolean;
  unidades: PresentacionVenta[];
  precios: PrecioListaVenta[];
}
export interface ResultadoEscaneo {
  resultados: ProductoBusqueda[];
  exacto: ProductoEscaneado | null;
}
export const escanearProducto = (termino: string, listaPrecioId: number | null, opciones?: Opciones) =>
  comando('escanear_producto', { termino, listaPrecioId }, opciones) as Promise<ResultadoEscaneo>;

// One page of the touch grid: the tiles after `despues` (the last tile of the
// previous page) that pass the filters, in the grid's order.
export interface PaginaTactil {
  categoriaId: number | null;
  sinStock: boolean;
  ocultarSinStock: boolean;
  texto: string;
  despues: { nombre: string; id: number } | null;
  limite: number;
}
export const listarProductosTactil = (p: PaginaTactil, opciones?: Opciones) =>
  comando(
    'listar_productos_tactil',
    {
      categoriaId: p.categoriaId,
      sinStock: p.sinStock,
      ocultarSinStock: p.ocultarSinStock,
      texto: p.texto === '' ? null : p.texto,
      despuesNombre: p.despues?.nombre ?? null,
      despuesId: p.despues?.id ?? null,
      limite: p.limite,
    },
    opciones,
  ) as Promise<ProductoTactil[]>;
export const listarCategorias = () => comando('listar_categorias') as Promise<CategoriaProducto[]>;
export const obtenerProducto = (id: number): Promise<Producto> => comando('obtener_producto', { id });
export const listarUnidadesProducto = (productoId: number) =>
  comando('listar_unidades_producto', { productoId }) as Promise<PresentacionVenta[]>;
export const listarLotesProducto = (productoId: number) =>
  comando('listar_lotes_producto', { productoId }) as Promise<LoteVenta[]>;
export const listarComboGrupos = (productoPadreId: number) =>
  comando('listar_combo_grupos', { productoPadreId }) as Promise<ComboGrupoVenta[]>;
export const listarComboComponentes = (productoPadreId: number) =>
  comando('listar_combo_componentes', { productoPadreId }) as Promise<ComboComponenteVenta[]>;

// ---------------------------------------------------------------- prices

export const listarListasPrecios = () => comando('listar_listas_precios') as Promise<ListaPrecios[]>;
export const obtenerPreciosProducto = (productoId: number) =>
  comando('obtener_precios_producto', { productoId }) as Promise<PrecioListaVenta[]>;
export const resolverPrecioProducto = (productoId: number, clienteId: number | null) =>
  comando('resolver_precio_producto', { productoId, clienteId });

// ---------------------------------------------------------------- customers

export const buscarClientes = (termino: string) => comando('buscar_clientes', { termino }) as Promise<Cliente[]>;
export const consultarIdentificacion = (identificacion: string) =>
  comando('consultar_identificacion', { identificacion });
export const crearCliente = (cliente: Cliente) => comando('crear_cliente', { cliente }) as Promise<number>;
export const actualizarCliente = (cliente: Cliente) => comando('actualizar_cliente', { cliente });

// ---------------------------------------------------------------- cash session, accounts

export const obtenerCajaAbierta = () => comando('obtener_caja_abierta');

export type { CuentaBanco } from './caja';

export const listarCuentasBanco = async () => (await comando('listar_cuentas_banco')) as CuentaBanco[];

// ---------------------------------------------------------------- sales and documents

export const registrarVenta = async (venta: NuevaVenta) => (await comando('registrar_venta', { venta })) as VentaCompleta;
export const guardarBorrador = (venta: NuevaVenta) => comando('guardar_borrador', { venta }) as Promise<VentaCompleta>;
export const guardarCotizacion = (venta: NuevaVenta) =>
  comando('guardar_cotizacion', { venta }) as Promise<VentaCompleta>;
export const guardarGuiaRemision = (venta: NuevaVenta) => comando('guardar_guia_remision', { venta });
export const convertirGuiaAVenta = (args: ConvertirGuiaAVentaArgs) => comando('convertir_guia_a_venta', args);

// Remembered transport data of delivery notes.
export const listarChoferes = () => comando('listar_choferes') as Promise<unknown[]>;
export const listarVehiculos = () => comando('listar_vehiculos');
export interface SugerenciaPlaca {
  placa: string;
  chofer: string;
  transportista_nombre?: string | null;
  veces: number;
}
export const sugerirPorPlaca = (placa: string) => comando('sugerir_por_placa', { placa });
export const guardarChofer = (nombre: string, placa: string | null) => comando('guardar_chofer', { nombre, placa });
export const aprenderPlacaChofer = (placa: string, chofer: string, transportistaNombre?: string) =>
  comando('aprender_placa_chofer', transportistaNombre ? { placa, chofer, transportistaNombre } : { placa, chofer });
export const guardarVehiculo = (placa: string) => comando('guardar_vehiculo', { placa, descripcion: null });
export interface DireccionGuardada {
  id: number;
  direccion: string;
  etiqueta?: string | null;
}
export const listarDireccionesCliente = (clienteId: number) =>
  comando('listar_direcciones_cliente', { clienteId }) as Promise<DireccionGuardada[]>;
export const guardarDireccionCliente = (clienteId: number, direccion: string) =>
  comando('guardar_direccion_cliente', { clienteId, direccion, etiqueta: null });

export const obtenerVenta = (id: number) => comando('obtener_venta', { id });
export const eliminarBorrador = (id: number) => comando('eliminar_borrador', { id });

export interface DocumentoReciente {
  id: number;
  numero: string;
  tipo_estado: string;
  tipo_documento: string;
  cliente_nombre?: string | null;
  total: number;
  fecha: string;
}

export const listarDocumentosRecientes = (limite: number) =>
  comando('listar_documentos_recientes', { limite }) as Promise<DocumentoReciente[]>;

export interface ProductoStockBajo {
  nombre: string;
  stock_actual: number;
}

export const alertasStockBajo = () => comando('alertas_stock_bajo');

// ---------------------------------------------------------------- printing (always this machine)

export const imprimirTicket = (ventaId: number) => comandoLocal('imprimir_ticket', { ventaId }) as Promise<string>;
export const imprimirTicketPdf = (ventaId: number) => comandoLocal('imprimir_ticket_pdf', { ventaId }) as Promise<string>;
export const generarNotaVentaPdf = (ventaId: number) => comandoLocal('generar_nota_venta_pdf', { ventaId });
export const generarCotizacionPdf = (ventaId: number) => comandoLocal('generar_cotizacion_pdf', { ventaId });
export const imprimirRide = (ventaId: number) => comandoLocal('imprimir_ride', { ventaId });
export const imprimirGuiaRemisionPdf = (ventaId: number) => comandoLocal('imprimir_guia_remision_pdf', { ventaId });

// ---------------------------------------------------------------- electronic invoice

export interface ResultadoEmision {
  exito: boolean;
  numero_factura?: string | null;
  clave_acceso?: string | null;
  numero_autorizacion?: string | null;
  mensaje?: string | null;
}

export const emitirFacturaSri = (ventaId: number) => comando('emitir_factura_sri', { ventaId });
export const enviarNotificacionSri = (ventaId: number, email: string) =>
  comando('enviar_notificacion_sri', { ventaId, email });
export const procesarEmailsPendientes = () => comando('procesar_emails_pendientes');
export const cambiarAmbienteSri = (ambiente: string) => comando('cambiar_ambiente_sri', { ambiente });
