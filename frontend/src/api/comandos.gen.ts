// Generated from the command declarations of the back end; do not edit.
// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing a declaration.

// A command that takes no arguments.
export type SinArgs = Record<string, never>;

export interface AbrirCajaArgs {
  montoInicial: number;
  motivoDiferencia?: string | null;
  desglose?: string | null;
}

export interface ActualizacionDisponible {
  version: string;
  body: string;
}

export interface ActualizarCategoriaArgs {
  id: number;
  nombre: string;
}

export interface ActualizarCategoriaClienteArgs {
  categoria: CategoriaCliente;
}

export interface ActualizarClienteArgs {
  cliente: Cliente;
}

export interface ActualizarEstablecimientoArgs {
  establecimiento: Establecimiento;
}

export interface ActualizarListaPrecioArgs {
  lista: ListaPrecio;
}

export interface ActualizarProductoArgs {
  producto: Producto;
}

export interface ActualizarPuntoEmisionArgs {
  punto: PuntoEmision;
}

export interface ActualizarSecuencialArgs {
  establecimiento: string;
  puntoEmision: string;
  tipoDocumento: string;
  secuencial: number;
}

export interface ActualizarTipoUnidadArgs {
  id: number;
  nombre: string;
  abreviatura: string;
  factorDefault?: number | null;
  esAgrupada?: boolean | null;
}

export interface ActualizarUsuarioArgs {
  id: number;
  nombre?: string | null;
  pin?: string | null;
  rol?: string | null;
  activo?: boolean | null;
  permisos?: string | null;
}

export interface AjustarCantidadLoteArgs {
  loteId: number;
  cantidad: number;
}

export interface AnularVentaArgs {
  ventaId: number;
  motivo: string;
  efectivoDevuelto?: boolean | null;
}

export interface BuscarClientesArgs {
  termino: string;
}

export interface BuscarProductosArgs {
  termino: string;
  listaPrecioId?: number | null;
}

export interface BuscarSerieArgs {
  serial: string;
}

export interface Caja {
  id?: number | null;
  fecha_apertura?: string | null;
  fecha_cierre?: string | null;
  monto_inicial: number;
  monto_ventas: number;
  monto_esperado: number;
  monto_real?: number | null;
  diferencia?: number | null;
  estado: string;
  usuario?: string | null;
  usuario_id?: number | null;
  observacion?: string | null;
}

export interface CambiarPasswordArgs {
  usuarioId: number;
  password: string;
}

export interface CargarImagenProductoArgs {
  id: number;
  imagenPath: string;
}

export interface CargarLogoNegocioArgs {
  logoPath: string;
}

export interface Categoria {
  id?: number | null;
  nombre: string;
  descripcion?: string | null;
  activo: boolean;
}

export interface CategoriaCliente {
  id?: number | null;
  nombre: string;
  descripcion?: string | null;
  permite_credito: boolean;
  dias_credito: number;
  limite_credito: number;
  descuento_pct: number;
  lista_precio_id?: number | null;
  requiere_ruc: boolean;
  es_default: boolean;
  activo: boolean;
}

export interface CerrarCajaArgs {
  montoReal: number;
  observacion?: string | null;
  motivoDescuadre?: string | null;
  desglose?: string | null;
  pinSupervisor?: string | null;
}

export interface CierreDescuadrado {
  caja_id: number;
  fecha_cierre?: string | null;
  fecha_apertura?: string | null;
  monto_inicial: number;
  monto_esperado: number;
  monto_real?: number | null;
  diferencia?: number | null;
  usuario?: string | null;
  motivo_descuadre?: string | null;
  motivo_diferencia_apertura?: string | null;
  observacion?: string | null;
}

export interface Cliente {
  id?: number | null;
  tipo_identificacion: string;
  identificacion?: string | null;
  nombre: string;
  direccion?: string | null;
  telefono?: string | null;
  email?: string | null;
  activo: boolean;
  lista_precio_id?: number | null;
  lista_precio_nombre?: string | null;
  categoria_id?: number | null;
  permite_credito?: boolean | null;
  dias_credito?: number | null;
  limite_credito?: number | null;
  descuento_pct?: number | null;
}

export interface ComboComponente {
  id?: number | null;
  producto_padre_id: number;
  producto_hijo_id: number;
  cantidad: number;
  grupo_id?: number | null;
  orden?: number;
  precio_extra?: number;
  etiqueta?: string | null;
  hijo_nombre?: string | null;
  hijo_codigo?: string | null;
  hijo_precio_venta?: number | null;
  hijo_precio_costo?: number | null;
  hijo_stock_actual?: number | null;
  hijo_unidad_medida?: string | null;
  hijo_no_controla_stock?: boolean | null;
  hijo_es_servicio?: boolean | null;
}

export interface ComboGrupo {
  id?: number | null;
  producto_padre_id: number;
  nombre: string;
  minimo: number;
  maximo: number;
  orden?: number;
}

export interface ComboSeleccion {
  producto_hijo_id: number;
  cantidad: number;
  grupo_id?: number | null;
}

export interface ConfirmarDepositoArgs {
  retiroId: number;
  referencia: string;
  comprobanteImagen?: string | null;
}

export interface ConsultarIdentificacionArgs {
  identificacion: string;
}

export interface CrearCategoriaArgs {
  categoria: Categoria;
}

export interface CrearCategoriaClienteArgs {
  categoria: CategoriaCliente;
}

export interface CrearClienteArgs {
  cliente: Cliente;
}

export interface CrearEstablecimientoArgs {
  establecimiento: Establecimiento;
}

export interface CrearListaPrecioArgs {
  lista: ListaPrecio;
}

export interface CrearProductoArgs {
  producto: Producto;
}

export interface CrearPuntoEmisionArgs {
  punto: PuntoEmision;
}

export interface CrearTipoUnidadArgs {
  nombre: string;
  abreviatura: string;
  factorDefault?: number | null;
  esAgrupada?: boolean | null;
}

export interface CrearUsuarioArgs {
  usuario: NuevoUsuario;
}

export interface DescuadresPorUsuario {
  usuario: string;
  total_cierres_descuadrados: number;
  diferencia_neta: number;
  total_faltantes: number;
  total_sobrantes: number;
}

export interface DevolverSerieArgs {
  serieId: number;
}

export interface EliminarBorradorArgs {
  id: number;
}

export interface EliminarCategoriaArgs {
  id: number;
  accion?: string | null;
  moverA?: number | null;
}

export interface EliminarCategoriaClienteArgs {
  id: number;
}

export interface EliminarDireccionClienteArgs {
  id: number;
}

export interface EliminarImagenProductoArgs {
  id: number;
}

export interface EliminarLoteCaducidadArgs {
  loteId: number;
}

export interface EliminarProductoArgs {
  id: number;
}

export interface EliminarTipoUnidadArgs {
  id: number;
}

export interface EliminarUsuarioArgs {
  id: number;
}

export interface EstablecerListaDefaultArgs {
  id: number;
}

export interface Establecimiento {
  id?: number | null;
  codigo: string;
  nombre: string;
  direccion?: string | null;
  telefono?: string | null;
  es_propio: boolean;
  activo: boolean;
}

export interface EstructuraCombo {
  grupos: ComboGrupo[];
  componentes: ComboComponente[];
}

export interface GuardarBorradorArgs {
  venta: NuevaVenta;
}

export interface GuardarChoferArgs {
  nombre: string;
  placa?: string | null;
}

export interface GuardarComboEstructuraArgs {
  productoPadreId: number;
  grupos: ComboGrupo[];
  componentes: ComboComponente[];
}

export interface GuardarConfigArgs {
  configs: Record<string, string>;
}

export interface GuardarCotizacionArgs {
  venta: NuevaVenta;
}

export interface GuardarDireccionClienteArgs {
  clienteId: number;
  direccion: string;
  etiqueta?: string | null;
}

export interface GuardarImagenProductoB64Args {
  id: number;
  base64: string;
}

export interface GuardarPreciosProductoArgs {
  productoId: number;
  precios: PrecioProducto[];
}

export interface GuardarPresentacionesProductoArgs {
  productoId: number;
  presentaciones: ProductoPresentacion[];
}

export interface GuardarProductoCompletoArgs {
  producto: Producto;
  precios?: PrecioProducto[] | null;
  unidades?: unknown[] | null;
  presentaciones?: ProductoPresentacion[] | null;
  lotes?: LotePendiente[] | null;
  combo?: EstructuraCombo | null;
}

export interface GuardarUnidadesProductoArgs {
  productoId: number;
  unidades: unknown[];
}

export interface HistorialDescuadres {
  cierres: CierreDescuadrado[];
  total_descuadrados: number;
  total_faltantes: number;
  total_sobrantes: number;
  neto: number;
  por_usuario: DescuadresPorUsuario[];
}

export interface HistorialDescuadresCajaArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
}

export interface ImportarClientesExcelArgs {
  archivoBytes: number[];
}

export interface ImportarProductosExcelArgs {
  archivoBytes: number[];
}

export interface ImprimirReporteCajaArgs {
  cajaId: number;
  detallado?: boolean | null;
}

export interface ImprimirReporteCajaPdfArgs {
  cajaId: number;
}

export interface ImprimirTicketArgs {
  ventaId: number;
}

export interface ImprimirTicketNcArgs {
  ncId: number;
}

export interface ImprimirTicketPdfArgs {
  ventaId: number;
}

export interface InfoComboResumenArgs {
  productoId: number;
}

export interface IniciarSesionArgs {
  pin: string;
  password?: string | null;
  usuarioId?: number | null;
}

export interface LeerImagenArchivoArgs {
  imagenPath: string;
}

export interface ListaPrecio {
  id?: number | null;
  nombre: string;
  descripcion?: string | null;
  es_default: boolean;
  activo: boolean;
}

export interface ListarComboComponentesArgs {
  productoPadreId: number;
}

export interface ListarComboGruposArgs {
  productoPadreId: number;
}

export interface ListarDireccionesClienteArgs {
  clienteId: number;
}

export interface ListarDocumentosRecientesArgs {
  limite?: number | null;
}

export interface ListarEventosCajaArgs {
  cajaId: number;
}

export interface ListarLotesProductoArgs {
  productoId: number;
}

export interface ListarPagosVentaArgs {
  ventaId: number;
}

export interface ListarPresentacionesProductoArgs {
  productoId: number;
}

export interface ListarProductosArgs {
  soloActivos: boolean;
  listaPrecioId?: number | null;
}

export interface ListarPuntosEmisionArgs {
  establecimientoId: number;
}

export interface ListarRetirosCajaArgs {
  cajaId: number;
}

export interface ListarSeriesProductoArgs {
  productoId: number;
  estado?: string | null;
}

export interface ListarSesionesCajaArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  usuario?: string | null;
  soloDescuadradas?: boolean | null;
}

export interface ListarTodosLotesArgs {
  filtroEstado?: string | null;
  busquedaProducto?: string | null;
  incluirAgotados?: boolean | null;
}

export interface ListarUnidadesProductoArgs {
  productoId: number;
}

export interface ListarVentasDiaArgs {
  fecha: string;
}

export interface LotePendiente {
  lote?: string | null;
  fecha_elaboracion?: string | null;
  fecha_caducidad: string;
  cantidad: number;
}

export interface MarcarSerieVendidaArgs {
  serieId: number;
  ventaId: number;
  ventaDetalleId?: number | null;
  clienteId?: number | null;
  clienteNombre?: string | null;
}

export interface NuevaVenta {
  cliente_id?: number | null;
  items: VentaDetalle[];
  forma_pago: string;
  monto_recibido: number;
  descuento: number;
  tipo_documento: string;
  observacion?: string | null;
  es_fiado: boolean;
  banco_id?: number | null;
  referencia_pago?: string | null;
  comprobante_imagen?: string | null;
  tipo_estado?: string | null;
  guia_placa?: string | null;
  guia_chofer?: string | null;
  guia_transportista?: string | null;
  guia_direccion_destino?: string | null;
  pagos?: PagoMixto[] | null;
}

export interface NuevoUsuario {
  nombre: string;
  pin: string;
  rol: string;
  permisos?: string | null;
}

export interface ObtenerPreciosProductoArgs {
  productoId: number;
}

export interface ObtenerProductoArgs {
  id: number;
}

export interface ObtenerResumenCajaArgs {
  cajaId: number;
}

export interface ObtenerVentaArgs {
  id: number;
}

export interface PagoMixto {
  forma_pago: string;
  monto: number;
  banco_id?: number | null;
  referencia?: string | null;
  comprobante_imagen?: string | null;
  banco_nombre?: string | null;
}

export interface PrecioProducto {
  lista_precio_id: number;
  producto_id: number;
  precio: number;
}

export interface ProbarConexionServidorArgs {
  url: string;
  token: string;
}

export interface Producto {
  id?: number | null;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  descripcion?: string | null;
  categoria_id?: number | null;
  precio_costo: number;
  precio_venta: number;
  precio_minimo?: number;
  iva_porcentaje: number;
  incluye_iva: boolean;
  stock_actual: number;
  stock_minimo: number;
  unidad_medida: string;
  es_servicio: boolean;
  activo: boolean;
  imagen?: string | null;
  requiere_serie?: boolean;
  requiere_caducidad?: boolean;
  no_controla_stock?: boolean;
  tipo_producto?: string;
  destino_preparacion?: string;
}

export interface ProductoGuardado {
  id: number;
  avisos: string[];
}

export interface ProductoPresentacion {
  id?: number | null;
  producto_id: number;
  nombre: string;
  factor: number;
  precio_costo?: number | null;
  codigo_barras?: string | null;
  activo?: boolean;
  orden?: number;
}

export interface ProductosMasVendidosArgs {
  limite: number;
}

export interface PuntoEmision {
  id?: number | null;
  establecimiento_id: number;
  codigo: string;
  nombre?: string | null;
  activo: boolean;
}

export interface RegistrarDepositoCierreArgs {
  cajaId: number;
  monto: number;
  bancoId: number;
  referencia?: string | null;
  comprobanteImagen?: string | null;
}

export interface RegistrarIngresoCajaArgs {
  monto: number;
  motivo: string;
}

export interface RegistrarLoteCaducidadArgs {
  productoId: number;
  lote?: string | null;
  fechaCaducidad: string;
  cantidad: number;
  compraId?: number | null;
  observacion?: string | null;
  fechaElaboracion?: string | null;
}

export interface RegistrarRetiroArgs {
  monto: number;
  motivo: string;
  bancoId?: number | null;
  referencia?: string | null;
}

export interface RegistrarSeriesArgs {
  productoId: number;
  seriales: string[];
  compraId?: number | null;
}

export interface RegistrarVentaArgs {
  venta: NuevaVenta;
}

export interface RepararAnulacionVentaArgs {
  ventaId: number;
}

export interface ResetearBaseDatosArgs {
  confirmacion: string;
}

export interface ResolverPrecioProductoArgs {
  productoId: number;
  clienteId?: number | null;
}

export interface ResumenCaja {
  caja: Caja;
  total_ventas: number;
  num_ventas: number;
  total_efectivo: number;
  total_gastos: number;
  total_cobros_efectivo: number;
  total_cobros_banco: number;
  total_retiros: number;
}

export interface ResumenDiario {
  total_ventas: number;
  num_ventas: number;
  total_efectivo: number;
  total_transferencia: number;
  total_fiado: number;
  utilidad_bruta: number;
  total_notas_credito: number;
  num_notas_credito: number;
}

export interface SeriesDisponiblesArgs {
  productoId: number;
}

export interface SesionConPermisos {
  usuario_id: number;
  nombre: string;
  rol: string;
  permisos: string;
  permisos_efectivos: string[];
}

export interface StockComboArgs {
  productoPadreId: number;
}

export interface UltimoCierre {
  caja_id: number;
  monto_real: number;
  monto_disponible: number;
  depositos_post_cierre: number;
  cerrada_at?: string | null;
  usuario_cierre?: string | null;
  diferencia_cierre?: number | null;
}

export interface Usuario {
  id: number;
  nombre: string;
  rol: string;
  activo: boolean;
  permisos: string;
}

export interface Venta {
  id?: number | null;
  numero: string;
  cliente_id?: number | null;
  fecha?: string | null;
  subtotal_sin_iva: number;
  subtotal_con_iva: number;
  descuento: number;
  iva: number;
  total: number;
  forma_pago: string;
  monto_recibido: number;
  cambio: number;
  estado: string;
  tipo_documento: string;
  estado_sri: string;
  autorizacion_sri?: string | null;
  clave_acceso?: string | null;
  observacion?: string | null;
  numero_factura?: string | null;
  establecimiento?: string | null;
  punto_emision?: string | null;
  banco_id?: number | null;
  referencia_pago?: string | null;
  banco_nombre?: string | null;
  comprobante_imagen?: string | null;
  caja_id?: number | null;
  cliente_nombre?: string | null;
  tipo_estado?: string | null;
  guia_placa?: string | null;
  guia_chofer?: string | null;
  guia_direccion_destino?: string | null;
  anulada?: number | null;
  despacho_estado?: string | null;
}

export interface VentaCompleta {
  venta: Venta;
  detalles: VentaDetalle[];
  cliente_nombre?: string | null;
}

export interface VentaDetalle {
  id?: number | null;
  venta_id?: number | null;
  producto_id?: number | null;
  nombre_producto?: string | null;
  cantidad?: number;
  precio_unitario?: number;
  descuento?: number;
  iva_porcentaje?: number;
  subtotal?: number;
  info_adicional?: string | null;
  unidad_id?: number | null;
  unidad_nombre?: string | null;
  factor_unidad?: number | null;
  lote_id?: number | null;
  combo_seleccion?: ComboSeleccion[] | null;
  presentacion_id?: number | null;
  cantidad_presentacion?: number | null;
}

export interface VerificarAnulacionArgs {
  ventaId: number;
}

export interface VerificarPinAdminArgs {
  pin: string;
}

export interface VerificarUpdateCanalArgs {
  canal: string;
}

export interface Comandos {
  abrir_caja: { args: AbrirCajaArgs; result: Caja };
  activar_demo: { args: SinArgs; result: unknown };
  actualizar_categoria: { args: ActualizarCategoriaArgs; result: unknown };
  actualizar_categoria_cliente: { args: ActualizarCategoriaClienteArgs; result: unknown };
  actualizar_cliente: { args: ActualizarClienteArgs; result: unknown };
  actualizar_establecimiento: { args: ActualizarEstablecimientoArgs; result: unknown };
  actualizar_lista_precio: { args: ActualizarListaPrecioArgs; result: unknown };
  actualizar_producto: { args: ActualizarProductoArgs; result: unknown };
  actualizar_punto_emision: { args: ActualizarPuntoEmisionArgs; result: unknown };
  actualizar_secuencial: { args: ActualizarSecuencialArgs; result: unknown };
  actualizar_tipo_unidad: { args: ActualizarTipoUnidadArgs; result: unknown };
  actualizar_usuario: { args: ActualizarUsuarioArgs; result: Usuario };
  ajustar_cantidad_lote: { args: AjustarCantidadLoteArgs; result: unknown };
  alertas_caducidad: { args: SinArgs; result: unknown };
  anular_venta: { args: AnularVentaArgs; result: unknown };
  buscar_clientes: { args: BuscarClientesArgs; result: unknown };
  buscar_productos: { args: BuscarProductosArgs; result: unknown };
  buscar_serie: { args: BuscarSerieArgs; result: unknown };
  cambiar_password: { args: CambiarPasswordArgs; result: unknown };
  cargar_imagen_producto: { args: CargarImagenProductoArgs; result: unknown };
  cargar_logo_negocio: { args: CargarLogoNegocioArgs; result: unknown };
  cerrar_caja: { args: CerrarCajaArgs; result: ResumenCaja };
  cerrar_sesion: { args: SinArgs; result: null };
  confirmar_deposito: { args: ConfirmarDepositoArgs; result: unknown };
  consultar_identificacion: { args: ConsultarIdentificacionArgs; result: unknown };
  crear_categoria: { args: CrearCategoriaArgs; result: unknown };
  crear_categoria_cliente: { args: CrearCategoriaClienteArgs; result: unknown };
  crear_cliente: { args: CrearClienteArgs; result: unknown };
  crear_establecimiento: { args: CrearEstablecimientoArgs; result: Establecimiento };
  crear_lista_precio: { args: CrearListaPrecioArgs; result: unknown };
  crear_producto: { args: CrearProductoArgs; result: unknown };
  crear_punto_emision: { args: CrearPuntoEmisionArgs; result: PuntoEmision };
  crear_tipo_unidad: { args: CrearTipoUnidadArgs; result: unknown };
  crear_usuario: { args: CrearUsuarioArgs; result: Usuario };
  devolver_serie: { args: DevolverSerieArgs; result: unknown };
  eliminar_borrador: { args: EliminarBorradorArgs; result: unknown };
  eliminar_categoria: { args: EliminarCategoriaArgs; result: unknown };
  eliminar_categoria_cliente: { args: EliminarCategoriaClienteArgs; result: unknown };
  eliminar_direccion_cliente: { args: EliminarDireccionClienteArgs; result: unknown };
  eliminar_imagen_producto: { args: EliminarImagenProductoArgs; result: unknown };
  eliminar_logo_negocio: { args: SinArgs; result: unknown };
  eliminar_lote_caducidad: { args: EliminarLoteCaducidadArgs; result: unknown };
  eliminar_producto: { args: EliminarProductoArgs; result: unknown };
  eliminar_tipo_unidad: { args: EliminarTipoUnidadArgs; result: unknown };
  eliminar_usuario: { args: EliminarUsuarioArgs; result: unknown };
  es_demo: { args: SinArgs; result: boolean };
  establecer_lista_default: { args: EstablecerListaDefaultArgs; result: unknown };
  exportar_clientes_excel: { args: SinArgs; result: unknown };
  exportar_plantilla_clientes: { args: SinArgs; result: unknown };
  exportar_plantilla_productos: { args: SinArgs; result: unknown };
  exportar_productos_excel: { args: SinArgs; result: unknown };
  generar_token_servidor: { args: SinArgs; result: unknown };
  guardar_borrador: { args: GuardarBorradorArgs; result: unknown };
  guardar_chofer: { args: GuardarChoferArgs; result: unknown };
  guardar_combo_estructura: { args: GuardarComboEstructuraArgs; result: unknown };
  guardar_config: { args: GuardarConfigArgs; result: null };
  guardar_cotizacion: { args: GuardarCotizacionArgs; result: unknown };
  guardar_direccion_cliente: { args: GuardarDireccionClienteArgs; result: unknown };
  guardar_imagen_producto_b64: { args: GuardarImagenProductoB64Args; result: unknown };
  guardar_precios_producto: { args: GuardarPreciosProductoArgs; result: unknown };
  guardar_presentaciones_producto: { args: GuardarPresentacionesProductoArgs; result: unknown };
  guardar_producto_completo: { args: GuardarProductoCompletoArgs; result: ProductoGuardado };
  guardar_unidades_producto: { args: GuardarUnidadesProductoArgs; result: unknown };
  historial_descuadres_caja: { args: HistorialDescuadresCajaArgs; result: HistorialDescuadres };
  importar_clientes_excel: { args: ImportarClientesExcelArgs; result: unknown };
  importar_productos_excel: { args: ImportarProductosExcelArgs; result: unknown };
  imprimir_reporte_caja: { args: ImprimirReporteCajaArgs; result: unknown };
  imprimir_reporte_caja_pdf: { args: ImprimirReporteCajaPdfArgs; result: unknown };
  imprimir_ticket: { args: ImprimirTicketArgs; result: unknown };
  imprimir_ticket_nc: { args: ImprimirTicketNcArgs; result: unknown };
  imprimir_ticket_pdf: { args: ImprimirTicketPdfArgs; result: unknown };
  info_combo_resumen: { args: InfoComboResumenArgs; result: unknown };
  iniciar_sesion: { args: IniciarSesionArgs; result: SesionConPermisos };
  leer_imagen_archivo: { args: LeerImagenArchivoArgs; result: unknown };
  listar_categorias: { args: SinArgs; result: unknown };
  listar_categorias_clientes: { args: SinArgs; result: unknown };
  listar_choferes: { args: SinArgs; result: unknown };
  listar_clientes: { args: SinArgs; result: unknown };
  listar_combo_componentes: { args: ListarComboComponentesArgs; result: unknown };
  listar_combo_grupos: { args: ListarComboGruposArgs; result: unknown };
  listar_depositos_en_transito: { args: SinArgs; result: unknown };
  listar_direcciones_cliente: { args: ListarDireccionesClienteArgs; result: unknown };
  listar_documentos_recientes: { args: ListarDocumentosRecientesArgs; result: unknown };
  listar_establecimientos: { args: SinArgs; result: Establecimiento[] };
  listar_eventos_caja: { args: ListarEventosCajaArgs; result: unknown };
  listar_impresoras: { args: SinArgs; result: unknown };
  listar_impresoras_cached: { args: SinArgs; result: unknown };
  listar_listas_precios: { args: SinArgs; result: unknown };
  listar_lotes_producto: { args: ListarLotesProductoArgs; result: unknown };
  listar_pagos_venta: { args: ListarPagosVentaArgs; result: unknown };
  listar_presentaciones_producto: { args: ListarPresentacionesProductoArgs; result: unknown };
  listar_presentaciones_unicas: { args: SinArgs; result: unknown };
  listar_productos: { args: ListarProductosArgs; result: unknown };
  listar_productos_catalogo: { args: SinArgs; result: unknown };
  listar_productos_tactil: { args: SinArgs; result: unknown };
  listar_puntos_emision: { args: ListarPuntosEmisionArgs; result: PuntoEmision[] };
  listar_retiros_caja: { args: ListarRetirosCajaArgs; result: unknown };
  listar_series_producto: { args: ListarSeriesProductoArgs; result: unknown };
  listar_sesiones_caja: { args: ListarSesionesCajaArgs; result: unknown };
  listar_tipos_unidad: { args: SinArgs; result: unknown };
  listar_todos_lotes: { args: ListarTodosLotesArgs; result: unknown };
  listar_unidades_producto: { args: ListarUnidadesProductoArgs; result: unknown };
  listar_usuarios: { args: SinArgs; result: Usuario[] };
  listar_usuarios_login: { args: SinArgs; result: [number, string][] };
  listar_ventas_dia: { args: ListarVentasDiaArgs; result: unknown };
  listar_ventas_sesion_caja: { args: SinArgs; result: unknown };
  marcar_serie_vendida: { args: MarcarSerieVendidaArgs; result: unknown };
  obtener_caja_abierta: { args: SinArgs; result: Caja | null };
  obtener_config: { args: SinArgs; result: Record<string, string> };
  obtener_permisos_disponibles: { args: SinArgs; result: unknown };
  obtener_precios_producto: { args: ObtenerPreciosProductoArgs; result: unknown };
  obtener_producto: { args: ObtenerProductoArgs; result: Producto };
  obtener_resumen_caja: { args: ObtenerResumenCajaArgs; result: unknown };
  obtener_ruta_db: { args: SinArgs; result: string };
  obtener_secuenciales: { args: SinArgs; result: unknown };
  obtener_sesion_actual: { args: SinArgs; result: SesionConPermisos | null };
  obtener_ultimo_cierre: { args: SinArgs; result: UltimoCierre | null };
  obtener_venta: { args: ObtenerVentaArgs; result: VentaCompleta };
  probar_conexion_servidor: { args: ProbarConexionServidorArgs; result: unknown };
  process_restart: { args: SinArgs; result: null };
  productos_mas_vendidos: { args: ProductosMasVendidosArgs; result: unknown };
  refrescar_impresoras: { args: SinArgs; result: unknown };
  registrar_deposito_cierre: { args: RegistrarDepositoCierreArgs; result: unknown };
  registrar_ingreso_caja: { args: RegistrarIngresoCajaArgs; result: unknown };
  registrar_lote_caducidad: { args: RegistrarLoteCaducidadArgs; result: unknown };
  registrar_retiro: { args: RegistrarRetiroArgs; result: unknown };
  registrar_series: { args: RegistrarSeriesArgs; result: unknown };
  registrar_venta: { args: RegistrarVentaArgs; result: unknown };
  reparar_anulacion_venta: { args: RepararAnulacionVentaArgs; result: unknown };
  reparar_fechas_caducidad: { args: SinArgs; result: unknown };
  resetear_base_datos: { args: ResetearBaseDatosArgs; result: unknown };
  resolver_precio_producto: { args: ResolverPrecioProductoArgs; result: unknown };
  resumen_sesion_caja: { args: SinArgs; result: ResumenDiario };
  salir_demo: { args: SinArgs; result: null };
  series_disponibles: { args: SeriesDisponiblesArgs; result: unknown };
  stock_combo: { args: StockComboArgs; result: unknown };
  updater_check: { args: SinArgs; result: ActualizacionDisponible | null };
  updater_download_and_install: { args: SinArgs; result: null };
  verificar_anulacion: { args: VerificarAnulacionArgs; result: unknown };
  verificar_pin_admin: { args: VerificarPinAdminArgs; result: unknown };
  verificar_update_canal: { args: VerificarUpdateCanalArgs; result: string | null };
}
