// The calls of the sale screen, kept here while that screen is being
// reorganised: once its parts call `comando('nombre', args)` themselves, the
// forwarding ones go. The records are the generated ones, under the names the
// screen reads them by.
import { comandoLocal, comando, type Opciones } from '../bridge';
import { guardados, type Guardado } from './comandos';
import type { Categoria, Cliente, ComboGrupo, ConvertirGuiaAVentaArgs, NuevaVenta } from './comandos.gen';

export type { Cliente, DocumentoReciente, NuevaVenta, ProductoEscaneado, ProductoTactil, VentaCompleta } from './comandos.gen';
export type {
  ComboComponente as ComboComponenteVenta,
  DireccionCliente as DireccionGuardada,
  ListaPrecio as ListaPrecios,
  LoteProducto as LoteVenta,
  PrecioListaProducto as PrecioListaVenta,
  ProductoResumen as ProductoBusqueda,
  SugerenciaTransporte as SugerenciaPlaca,
  UnidadProducto as PresentacionVenta,
} from './comandos.gen';
export type { CuentaBancoGuardada as CuentaBanco } from './bancos';
export type CategoriaProducto = Guardado<Categoria>;
export type ComboGrupoVenta = Guardado<ComboGrupo>;

// ---------------------------------------------------------------- products

export const escanearProducto = (termino: string, listaPrecioId: number | null, opciones?: Opciones) =>
  comando('escanear_producto', { termino, listaPrecioId }, opciones);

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
  );
export const listarCategorias = async () => guardados(await comando('listar_categorias'));
export const obtenerProducto = (id: number) => comando('obtener_producto', { id });
export const listarUnidadesProducto = (productoId: number) =>
  comando('listar_unidades_producto', { productoId });
export const listarLotesProducto = (productoId: number) =>
  comando('listar_lotes_producto', { productoId });
export const listarComboGrupos = async (productoPadreId: number) => guardados(await comando('listar_combo_grupos', { productoPadreId }));
export const listarComboComponentes = (productoPadreId: number) =>
  comando('listar_combo_componentes', { productoPadreId });

// ---------------------------------------------------------------- prices

export const listarListasPrecios = () => comando('listar_listas_precios');
export const obtenerPreciosProducto = (productoId: number) =>
  comando('obtener_precios_producto', { productoId });
export const resolverPrecioProducto = (productoId: number, clienteId: number | null) =>
  comando('resolver_precio_producto', { productoId, clienteId });

// ---------------------------------------------------------------- customers

export const actualizarCliente = (cliente: Cliente) => comando('actualizar_cliente', { cliente });

// ---------------------------------------------------------------- cash session, accounts

export const obtenerCajaAbierta = () => comando('obtener_caja_abierta');

export const listarCuentasBanco = async () => guardados(await comando('listar_cuentas_banco'));

// ---------------------------------------------------------------- sales and documents

export const registrarVenta = (venta: NuevaVenta) => comando('registrar_venta', { venta });
export const guardarBorrador = (venta: NuevaVenta) => comando('guardar_borrador', { venta });
export const guardarCotizacion = (venta: NuevaVenta) =>
  comando('guardar_cotizacion', { venta });
export const guardarGuiaRemision = (venta: NuevaVenta) => comando('guardar_guia_remision', { venta });
export const convertirGuiaAVenta = (args: ConvertirGuiaAVentaArgs) => comando('convertir_guia_a_venta', args);

// Remembered transport data of delivery notes.
export const listarChoferes = () => comando('listar_choferes');
export const listarVehiculos = () => comando('listar_vehiculos');
export const sugerirPorPlaca = (placa: string) => comando('sugerir_por_placa', { placa });
export const guardarChofer = (nombre: string, placa: string | null) => comando('guardar_chofer', { nombre, placa });
export const aprenderPlacaChofer = (placa: string, chofer: string, transportistaNombre?: string) =>
  comando('aprender_placa_chofer', transportistaNombre ? { placa, chofer, transportistaNombre } : { placa, chofer });
export const guardarVehiculo = (placa: string) => comando('guardar_vehiculo', { placa, descripcion: null });
export const listarDireccionesCliente = (clienteId: number) =>
  comando('listar_direcciones_cliente', { clienteId });
export const guardarDireccionCliente = (clienteId: number, direccion: string) =>
  comando('guardar_direccion_cliente', { clienteId, direccion, etiqueta: null });

export const obtenerVenta = (id: number) => comando('obtener_venta', { id });
export const eliminarBorrador = (id: number) => comando('eliminar_borrador', { id });

export const listarDocumentosRecientes = (limite: number) =>
  comando('listar_documentos_recientes', { limite });

export const alertasStockBajo = () => comando('alertas_stock_bajo');

// ---------------------------------------------------------------- printing (always this machine)

export const imprimirTicket = (ventaId: number) => comandoLocal('imprimir_ticket', { ventaId });
export const imprimirTicketPdf = (ventaId: number) => comandoLocal('imprimir_ticket_pdf', { ventaId });
export const generarNotaVentaPdf = (ventaId: number) => comandoLocal('generar_nota_venta_pdf', { ventaId });
export const generarCotizacionPdf = (ventaId: number) => comandoLocal('generar_cotizacion_pdf', { ventaId });
export const imprimirRide = (ventaId: number) => comandoLocal('imprimir_ride', { ventaId });
export const imprimirGuiaRemisionPdf = (ventaId: number) => comandoLocal('imprimir_guia_remision_pdf', { ventaId });

// ---------------------------------------------------------------- electronic invoice

export const emitirFacturaSri = (ventaId: number) => comando('emitir_factura_sri', { ventaId });
export const enviarNotificacionSri = (ventaId: number, email: string) =>
  comando('enviar_notificacion_sri', { ventaId, email });
export const procesarEmailsPendientes = () => comando('procesar_emails_pendientes');
export const cambiarAmbienteSri = (ambiente: string) => comando('cambiar_ambiente_sri', { ambiente });
