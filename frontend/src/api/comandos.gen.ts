// Generated from the command declarations of the back end; do not edit.
// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing a declaration.

import type { Ajustes } from './ajustes.gen';

// A command that takes no arguments.
export type SinArgs = Record<string, never>;

export interface AbonoHoldingCaja {
  id: number;
  pedido_id: number;
  mesa_nombre: string;
  monto: number;
  forma_pago: string;
  fecha: string;
}

export interface AbonoIdArgs {
  abonoId: number;
}

export interface AbonoPedido {
  id: number;
  monto: number;
  forma_pago: string;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia_pago?: string | null;
  estado: string;
  fecha: string;
  usuario_nombre?: string | null;
}

export interface AbonoServicio {
  id: number;
  orden_id: number;
  monto: number;
  forma_pago: string;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia_pago?: string | null;
  caja_id?: number | null;
  estado: string;
  venta_id_aplicado?: number | null;
  fecha?: string | null;
  fecha_aplicado?: string | null;
  fecha_devuelto?: string | null;
  usuario_nombre?: string | null;
  observacion?: string | null;
  acciones?: AccionesAbono | null;
}

export interface AbonosCajaArgs {
  cajaId?: number | null;
}

export interface AbrirCajaArgs {
  montoInicial: number;
  motivoDiferencia?: string | null;
  desglose?: string | null;
}

export interface AbrirPedidoArgs {
  mesaId: number;
  meseroId?: number | null;
  meseroNombre?: string | null;
  comensales?: number | null;
}

export interface AccionesAbono {
  editar: boolean;
  eliminar: boolean;
}

export interface AccionesCompra {
  devolver: boolean;
  anular: boolean;
  corregir: boolean;
}

export interface AccionesCuenta {
  registrar_pago: boolean;
}

export interface AccionesDocumentoContable {
  emitir_sri: boolean;
  anular: boolean;
  ride: boolean;
}

export interface AccionesDocumentoReciente {
  cargar: boolean;
  eliminar: boolean;
  facturar: boolean;
  imprimir_guia: boolean;
  imprimir: boolean;
  ride: boolean;
}

export interface AccionesGuia {
  facturar: boolean;
  recibir: boolean;
  rechazar: boolean;
  emitir_sri: boolean;
}

export interface AccionesItem {
  quitar: boolean;
}

export interface AccionesMesa {
  abrir_pedido: boolean;
  eliminar: boolean;
}

export interface AccionesMovimientoCaja {
  confirmar: boolean;
}

export interface AccionesNotaCredito {
  emitir_sri: boolean;
  ride: boolean;
  pdf_interno: boolean;
  xml: boolean;
}

export interface AccionesOrden {
  cambiar_estado: boolean;
  modificar_items: boolean;
  recibir_abono: boolean;
  cancelar: boolean;
  cobrar: boolean;
  editar: boolean;
  eliminar: boolean;
}

export interface AccionesPago {
  confirmar: boolean;
  rechazar: boolean;
}

export interface AccionesPedido {
  cambiar_items: boolean;
  enviar_cocina: boolean;
  pedir_cuenta: boolean;
  unir_mesas: boolean;
  abonar: boolean;
  dividir: boolean;
  cancelar_division: boolean;
  cobrar: boolean;
  cancelar: boolean;
  reimprimir_cuenta: boolean;
}

export interface AccionesSerie {
  devolver: boolean;
}

export interface AccionesSesionCaja {
  reporte_cierre: boolean;
}

export interface AccionesSubcuenta {
  cobrar: boolean;
  libera_mesa?: boolean;
}

export interface AccionesTransferencia {
  rechazar: boolean;
  verificar: boolean;
}

export interface AccionesVenta {
  emitir_sri: boolean;
  anular: boolean;
  devolver: boolean;
  nota_credito: boolean;
  documentos_sri: boolean;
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

export interface ActualizarCuentaBancoArgs {
  id: number;
  cuenta: CuentaBanco;
}

export interface ActualizarEstablecimientoArgs {
  establecimiento: Establecimiento;
}

export interface ActualizarItemArgs {
  itemId: number;
  descripcion: string;
  cantidad: number;
  precioUnitario: number;
  ivaPorcentaje: number;
}

export interface ActualizarListaPrecioArgs {
  lista: ListaPrecio;
}

export interface ActualizarProductoArgs {
  producto: Producto;
}

export interface ActualizarProveedorArgs {
  id: number;
  proveedor: Proveedor;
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

export interface ActualizarStockEstablecimientoArgs {
  productoId: number;
  establecimientoId: number;
  stockActual: number;
  stockMinimo: number;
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

export interface AgregarImagenArgs {
  ordenId: number;
  tipo: string;
  imagenBase64: string;
  descripcion?: string | null;
}

export interface AgregarItemArgs {
  pedidoId: number;
  productoId: number;
  cantidad: number;
  infoAdicional?: string | null;
}

export interface AgregarItemOrdenArgs {
  ordenId: number;
  productoId?: number | null;
  descripcion: string;
  cantidad: number;
  precioUnitario: number;
  ivaPorcentaje?: number | null;
  esServicio?: boolean | null;
}

export interface AjustarCantidadLoteArgs {
  loteId: number;
  cantidad: number;
}

export interface AjustarStockLoteArgs {
  items: AjusteLoteItem[];
  motivo: string;
}

export interface AjusteLoteItem {
  producto_id: number;
  stock_real: number;
}

export interface AlertaLote {
  id: number;
  lote?: string | null;
  fecha_caducidad: string;
  cantidad: number;
  producto_id: number;
  producto_nombre: string;
  producto_codigo?: string | null;
  estado: string;
  dias_restantes: number;
  fecha_elaboracion?: string | null;
}

export interface AlertaPagosVencidos {
  pagos: PagoVencido[];
  total: number;
}

export interface AlertasCaducidad {
  lotes: AlertaLote[];
  vencidos: number;
  por_vencer: number;
  dias_alerta: number;
  hay_mas: boolean;
}

export interface AlertasCaducidadArgs {
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface AlertasStockBajo {
  total: number;
  primeros: StockBajo[];
  sin_stock: ClaseStockBajo;
  bajo: ClaseStockBajo;
}

export interface AnularCompraArgs {
  id: number;
  motivo?: string | null;
  forzarStockNegativo?: boolean | null;
}

export interface AnularRetencionArgs {
  id: number;
  motivo?: string | null;
}

export interface AnularVentaArgs {
  ventaId: number;
  motivo: string;
  efectivoDevuelto?: boolean | null;
}

export interface AprenderPlacaChoferArgs {
  placa: string;
  chofer: string;
  transportistaRuc?: string | null;
  transportistaNombre?: string | null;
}

export interface AvanceDeTerminal {
  en_curso: boolean;
  escritas: number;
  total: number;
}

export interface BloqueReservado {
  desde: number;
  hasta: number;
}

export interface BuscarArgs {
  query: string;
}

export interface BuscarClientesArgs {
  termino: string;
}

export interface BuscarProductosArgs {
  termino: string;
  listaPrecioId?: number | null;
}

export interface BuscarProveedoresArgs {
  termino: string;
}

export interface BuscarSerieArgs {
  serial: string;
}

export interface Caja {
  id?: number | null;
  fecha_apertura?: string | null;
  fecha_cierre?: string | null;
  monto_inicial: number;
  monto_ventas?: number | null;
  monto_esperado?: number | null;
  monto_real?: number | null;
  diferencia?: number | null;
  estado: string;
  usuario?: string | null;
  usuario_id?: number | null;
  observacion?: string | null;
}

export interface CajaAbierta {
  id?: number | null;
  fecha_apertura?: string | null;
  fecha_cierre?: string | null;
  monto_inicial: number;
  monto_ventas?: number | null;
  monto_esperado?: number | null;
  monto_real?: number | null;
  diferencia?: number | null;
  estado: string;
  usuario?: string | null;
  usuario_id?: number | null;
  observacion?: string | null;
}

export interface CalcularDevolucionArgs {
  ventaId: number;
  items: unknown[];
}

export interface CalcularLiquidacionArgs {
  items: ItemLiquidacionInput[];
}

export interface CalcularNotaDebitoArgs {
  valores: number[];
  aplicaIva?: boolean;
}

export interface CalculoDevolucion {
  subtotal_sin_iva: number;
  subtotal_con_iva: number;
  iva: number;
  total: number;
  lineas: LineaDevolucionCalculada[];
  pendientes: PendienteDevolucion[];
}

export interface CambiarAmbienteSriArgs {
  ambiente: string;
}

export interface CambiarEstadoArgs {
  ordenId: number;
  nuevoEstado: string;
  observacion?: string | null;
}

export interface CambiarEstadoGuiaArgs {
  guiaId: number;
  nuevoEstado: string;
  itemsRecibidos?: ItemRecibido[] | null;
}

export interface CambiarPasswordArgs {
  usuarioId: number;
  password: string;
}

export interface CancelacionesArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
}

export interface CancelarExportacionArgs {
  ruta: string;
}

export interface CancelarOrdenArgs {
  ordenId: number;
  observacion?: string | null;
}

export interface CantidadItemArgs {
  itemId: number;
  cantidad: number;
}

export interface CargarCertificadoSriArgs {
  archivo: string;
  password: string;
}

export interface CargarImagenProductoArgs {
  id: number;
  archivo: string;
}

export interface CargarLogoNegocioArgs {
  archivo: string;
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

export interface CategoriaDelRango {
  id: number;
  nombre: string;
}

export interface CategoriaSimple {
  id: number;
  nombre: string;
}

export interface CategoriaValorizada {
  nombre: string;
  productos: number;
  valor_costo?: number;
  valor_venta: number;
}

export interface CerrarCajaArgs {
  montoReal: number;
  observacion?: string | null;
  motivoDescuadre?: string | null;
  desglose?: string | null;
  pinSupervisor?: string | null;
}

export interface CerrarPedidoArgs {
  pedidoId: number;
  formaPago?: string;
  montoRecibido?: number;
  bancoId?: number | null;
  referenciaPago?: string | null;
  pagos?: PagoMixto[] | null;
  clienteId?: number | null;
  tipoDocumento?: string;
  clave?: string | null;
  series?: SeriesDeProducto[] | null;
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

export interface ClaseStockBajo {
  total: number;
  primeros: StockBajo[];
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

export interface ClienteDeVenta {
  id: number;
  email?: string | null;
}

export interface CobrarArgs {
  ordenId: number;
  formaPago?: string | null;
  montoRecibido?: number | null;
  itemsRepuestos?: unknown | null;
  pagos?: unknown | null;
  garantiaDias?: number | null;
  permitirSaldoPendiente?: boolean | null;
  claveIdempotencia?: string | null;
  series?: SeriesDeProducto[] | null;
}

export interface CobrarSubcuentaArgs {
  subcuentaId: number;
  formaPago?: string;
  montoRecibido?: number;
  bancoId?: number | null;
  referenciaPago?: string | null;
  pagos?: PagoMixto[] | null;
  clienteId?: number | null;
  tipoDocumento?: string;
  clave?: string | null;
  series?: SeriesDeProducto[] | null;
}

export interface ColaOperacion {
  id: number;
  comando: string;
  params_json: string;
  created_at: string;
  estado: string;
  intentos: number;
  ultimo_error?: string | null;
  clave: string;
}

export interface ComandaArgs {
  pedidoId: number;
  itemsIds?: number[] | null;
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
  hijo_requiere_serie?: boolean | null;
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

export interface ComponentePorSerie {
  producto_id: number;
  nombre: string;
}

export interface Compra {
  id?: number | null;
  numero: string;
  proveedor_id: number;
  fecha?: string | null;
  numero_factura?: string | null;
  subtotal: number;
  iva: number;
  total: number;
  estado: string;
  forma_pago: string;
  es_credito: boolean;
  observacion?: string | null;
  proveedor_nombre?: string | null;
  banco_id?: number | null;
  referencia_pago?: string | null;
  banco_nombre?: string | null;
  tipo_documento?: string | null;
  estado_sri?: string | null;
  clave_acceso?: string | null;
  fecha_emision?: string | null;
  total_devuelto: number;
  acciones?: AccionesCompra | null;
}

export interface CompraAnulada {
  advertencia: string;
  anulada: boolean;
  items_con_stock_negativo: number;
}

export interface CompraConDetalles {
  compra: Compra;
  detalles: CompraDetalle[];
}

export interface CompraDetalle {
  id?: number | null;
  compra_id?: number | null;
  producto_id?: number | null;
  descripcion?: string | null;
  cantidad: number;
  precio_unitario: number;
  subtotal: number;
  nombre_producto?: string | null;
  cantidad_devuelta: number;
  presentacion_id?: number | null;
  presentacion_nombre?: string | null;
  presentacion_factor?: number | null;
  cantidad_presentacion?: number | null;
}

export interface ConfirmarDepositoArgs {
  retiroId: number;
  referencia: string;
  comprobanteImagen?: string | null;
}

export interface ConsultarIdentificacionArgs {
  identificacion: string;
}

export interface ContabilidadConfig {
  es_agente_retencion: boolean;
  resolucion_designacion?: string | null;
  fecha_designacion?: string | null;
  tipo_contribuyente?: string | null;
  obligado_contabilidad: boolean;
  codigo_retencion_renta_default?: string | null;
  codigo_retencion_iva_default?: string | null;
  contador_ruc?: string | null;
  contador_nombre?: string | null;
  observacion?: string | null;
}

export interface ConvertirGuiaAVentaArgs {
  guiaId: number;
  formaPago: string;
  montoRecibido: number;
  esFiado?: boolean | null;
  bancoId?: number | null;
  referenciaPago?: string | null;
  itemsOverride?: ItemOverride[] | null;
  pinAdministrador?: string | null;
}

export interface CorreccionDocumentoCompra {
  numero_factura?: string | null;
  fecha_emision?: string | null;
  autorizacion?: string | null;
  clave_acceso?: string | null;
}

export interface CorregirDocumentoCompraArgs {
  id: number;
  documento: CorreccionDocumentoCompra;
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

export interface CrearCuentaBancoArgs {
  cuenta: CuentaBanco;
}

export interface CrearDevolucionInternaArgs {
  ventaId: number;
  motivo: string;
  items: unknown[];
}

export interface CrearEstablecimientoArgs {
  establecimiento: Establecimiento;
}

export interface CrearGastoArgs {
  gasto: Gasto;
}

export interface CrearLiquidacionArgs {
  input: NuevaLiquidacionCompra;
}

export interface CrearListaPrecioArgs {
  lista: ListaPrecio;
}

export interface CrearNotaDebitoArgs {
  input: NuevaNotaDebito;
}

export interface CrearOrdenAppArgs {
  orden: CrearOrdenReq;
}

export interface CrearOrdenReq {
  cliente_nombre: string;
  cliente_telefono?: string | null;
  cliente_identificacion?: string | null;
  tipo_equipo: string;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  equipo_placa?: string | null;
  accesorios?: string | null;
  problema_reportado: string;
  presupuesto?: number | null;
}

export interface CrearProductoArgs {
  producto: Producto;
}

export interface CrearProveedorArgs {
  proveedor: Proveedor;
}

export interface CrearPuntoEmisionArgs {
  punto: PuntoEmision;
}

export interface CrearRespaldoArgs {
  nombre: string;
}

export interface CrearRetencionArgs {
  input: NuevaRetencionEmitida;
}

export interface CrearTipoUnidadArgs {
  nombre: string;
  abreviatura: string;
  factorDefault?: number | null;
  esAgrupada?: boolean | null;
}

export interface CrearTransferenciaArgs {
  productoId: number;
  origenEstablecimientoId: number;
  destinoEstablecimientoId: number;
  cantidad: number;
}

export interface CrearUsuarioArgs {
  usuario: NuevoUsuario;
}

export interface CuentaBanco {
  id?: number | null;
  nombre: string;
  tipo_cuenta?: string | null;
  numero_cuenta?: string | null;
  titular?: string | null;
  activa: boolean;
}

export interface CuentaPorCobrar {
  id?: number | null;
  cliente_id: number;
  venta_id: number;
  monto_total: number;
  monto_pagado: number;
  saldo: number;
  estado: string;
  fecha_vencimiento?: string | null;
  created_at?: string | null;
  acciones?: AccionesCuenta | null;
}

export interface CuentaPorCobrarConCliente {
  cuenta: CuentaPorCobrar;
  cliente_nombre: string;
  venta_numero: string;
}

export interface CuentaPorCobrarDetalle {
  cuenta: CuentaPorCobrar;
  cliente_nombre: string;
  venta_numero: string;
  pagos: PagoCuenta[];
}

export interface CuentaPorPagar {
  id?: number | null;
  proveedor_id: number;
  compra_id?: number | null;
  monto_total: number;
  monto_pagado: number;
  saldo: number;
  estado: string;
  fecha_vencimiento?: string | null;
  observacion?: string | null;
  created_at?: string | null;
  proveedor_nombre?: string | null;
  compra_numero?: string | null;
}

export interface CxpPorProveedorArgs {
  busqueda?: string | null;
  despuesSaldo?: number | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface DecidirPagoArgs {
  pagoId: number;
}

export interface DecisionArgs {
  id: number;
  terminal: string;
}

export interface DepositoEnTransito {
  banco_id?: number | null;
  banco_nombre?: string | null;
  caja_id: number;
  comprobante_imagen?: string | null;
  fecha: string;
  id: number;
  monto: number;
  motivo: string;
  referencia?: string | null;
  tiene_comprobante: boolean;
  tipo: string;
  usuario: string;
  usuario_id?: number | null;
}

export interface DepositoRegistrado {
  estado: string;
  id: number;
}

export interface DepositoResumenCaja {
  monto: number;
  banco_nombre?: string | null;
  referencia?: string | null;
  estado: string;
  fecha: string;
}

export interface DesactivarCuentaBancoArgs {
  id: number;
}

export interface DescuadresPorUsuario {
  usuario: string;
  total_cierres_descuadrados: number;
  diferencia_neta: number;
  total_faltantes: number;
  total_sobrantes: number;
}

export interface DesunirMesaArgs {
  pedidoId: number;
  mesaId: number;
}

export interface DetalleCxcArgs {
  clienteId: number;
  despuesEstado?: string | null;
  despuesVencimiento?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface DetalleCxpArgs {
  proveedorId: number;
  despuesEstado?: string | null;
  despuesVencimiento?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface DetalleLoteSri {
  venta_id: number;
  numero: string;
  exito: boolean;
  mensaje: string;
  clave_acceso?: string | null;
}

export interface DetalleMovimientoBancario {
  banco_id?: number | null;
  banco_nombre?: string | null;
  caja_id?: number | null;
  cajero?: string | null;
  cliente_cedula?: string | null;
  cliente_email?: string | null;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  comprobante_imagen?: string | null;
  credito_saldo?: number | null;
  credito_total?: number | null;
  cuenta_id?: number | null;
  descuento?: number | null;
  estado?: string | null;
  estado_sri?: string | null;
  factura_numero?: string | null;
  factura_total?: number | null;
  fecha?: string | null;
  fecha_factura?: string | null;
  fecha_verificacion?: string | null;
  forma_pago?: string | null;
  id: number;
  items?: LineaMovimientoVenta[] | null;
  iva?: number | null;
  monto?: number | null;
  motivo?: string | null;
  motivo_verificacion?: string | null;
  numero?: string | null;
  numero_comprobante?: string | null;
  observacion?: string | null;
  pago_estado?: string | null;
  proveedor_nombre?: string | null;
  proveedor_ruc?: string | null;
  proveedor_telefono?: string | null;
  referencia?: string | null;
  referencia_pago?: string | null;
  subtotal_con_iva?: number | null;
  subtotal_sin_iva?: number | null;
  tiene_comprobante: boolean;
  tipo_documento?: string | null;
  total?: number | null;
  usuario?: string | null;
  venta_fecha?: string | null;
  venta_id?: number | null;
  venta_numero?: string | null;
  venta_total?: number | null;
  verificado_por?: number | null;
  verificador_nombre?: string | null;
}

export interface DetallePendientesArgs {
  despuesOrigen?: string | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface DevolucionCompra {
  id: number;
  compra_id: number;
  numero: string;
  fecha: string;
  motivo?: string | null;
  subtotal: number;
  iva: number;
  total: number;
  es_total: boolean;
  usuario?: string | null;
  observacion?: string | null;
  numero_nc?: string | null;
  clave_acceso_nc?: string | null;
  estado_sri_nc?: string | null;
  fecha_emision_nc?: string | null;
  tipo_nc: string;
}

export interface DevolucionCompraRegistrada {
  devolucion_id: number;
  es_total: boolean;
  items: number;
  iva: number;
  numero: string;
  subtotal: number;
  total: number;
}

export interface DevolucionInterna {
  id: number;
  numero: string;
  venta_id: number;
  venta_numero: string;
  motivo: string;
  total: number;
  estado_sri: string;
  monto_efectivo_devuelto: number;
  monto_transfer_devuelto: number;
  monto_credito_devuelto: number;
  retiro_caja_creado_id?: number | null;
  metodo_reembolso: string;
  tipo_devolucion: string;
  venta_forma_pago: string;
}

export interface DevolverSerieArgs {
  serieId: number;
}

export interface DiagnosticoAppArgs {
  ordenId: number;
  diagnostico?: string | null;
  trabajoRealizado?: string | null;
  observaciones?: string | null;
}

export interface DireccionCliente {
  id: number;
  direccion: string;
  etiqueta?: string | null;
  contacto_nombre?: string | null;
  contacto_telefono?: string | null;
  referencia?: string | null;
}

export interface DispositivoApp {
  id: number;
  usuario_id: number;
  usuario_nombre: string;
  dispositivo_nombre?: string | null;
  dispositivo_modelo?: string | null;
  dispositivo_so?: string | null;
  created_at: string;
  last_used_at: string;
  revoked: boolean;
  minutos_inactivo: number;
}

export interface DividirCuentaArgs {
  pedidoId: number;
  nPartes: number;
}

export interface DocumentoArgs {
  ventaId: number;
}

export interface DocumentoReciente {
  id: number;
  numero: string;
  tipo_estado: string;
  tipo_documento: string;
  cliente_nombre?: string | null;
  total: number;
  fecha: string;
  acciones: AccionesDocumentoReciente;
}

export interface EditarAbonoArgs {
  abonoId: number;
  monto: number;
  formaPago?: string | null;
  bancoId?: number | null;
  referenciaPago?: string | null;
  observacion?: string | null;
}

export interface EliminacionCategoria {
  requiere_accion?: boolean | null;
  productos?: number | null;
  eliminada?: boolean | null;
  productos_afectados?: number | null;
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

export interface EliminarGastoArgs {
  id: number;
}

export interface EliminarImagenProductoArgs {
  id: number;
}

export interface EliminarLoteCaducidadArgs {
  loteId: number;
}

export interface EliminarOauthArgs {
  id: number;
}

export interface EliminarProductoArgs {
  id: number;
}

export interface EliminarProveedorArgs {
  id: number;
}

export interface EliminarRetencionArgs {
  retencionId: number;
}

export interface EliminarTipoUnidadArgs {
  id: number;
}

export interface EliminarUsuarioArgs {
  id: number;
}

export interface EmitirDocumentoContableArgs {
  id: number;
}

export interface EmitirFacturaSriArgs {
  ventaId: number;
  formaPagoCreditoSri?: string | null;
}

export interface EmitirFacturasLoteSriArgs {
  ventaIds: number[];
  formaPagoCreditoSri?: string | null;
}

export interface EmitirGuiaRemisionSriArgs {
  guiaId: number;
}

export interface EmitirNotaCreditoSriArgs {
  ncId: number;
}

export interface EmitirRetencionArgs {
  id: number;
}

export interface EncolarArgs {
  comando: string;
  paramsJson: string;
  clave?: string | null;
}

export interface EnviarAlServidorArgs {
  comando: string;
  args?: unknown | null;
  clave?: string | null;
  terminal?: string | null;
  establecimiento?: string | null;
  puntoEmision?: string | null;
  esperaMs?: number | null;
}

export interface EnviarEmailDocArgs {
  tipoDoc: string;
  docId: number;
  email: string;
}

export interface EnvioAlServidor {
  recibido: boolean;
  cuerpo?: unknown | null;
}

export interface ErrorArgs {
  id: number;
  error: string;
}

export interface EscuchaRed {
  direccion: string;
  puerto: number;
  activo: boolean;
  abierta_a_la_red: boolean;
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

export interface EstadoBackupCloud {
  activo: boolean;
  tipo: string;
  frecuencia_horas: number;
  ultima: string;
  gdrive_conectado: boolean;
  ultimo_intento: string;
  ultimo_error: string;
  codigo_configurado: boolean;
  servicio_clave_guardada: boolean;
  servicio_codigo_guardado: boolean;
}

export interface EstadoOperacion {
  hecha: boolean;
  respuesta?: unknown | null;
}

export interface EstadoOperacionArgs {
  clave: string;
  comando: string;
}

export interface EstadoSecuenciales {
  desde: number;
  hasta: number;
  actual: number;
  restantes: number;
}

export interface EstadoSri {
  certificado_cargado: boolean;
  modulo_activo: boolean;
  ambiente: string;
  firma_nombre?: string | null;
  firma_vencimiento?: string | null;
  firma_dias_restantes?: number | null;
  ultimo_secuencial_factura?: number | null;
  ultimo_secuencial_nc?: number | null;
}

export interface EstadoTokensRed {
  token_de_cliente: boolean;
  token_de_servidor: boolean;
}

export interface EstructuraCombo {
  grupos: ComboGrupo[];
  componentes: ComboComponente[];
}

export interface EtiquetaConfig {
  producto_ids: number[];
  cantidad_por_producto: number;
  columnas: number;
  mostrar_precio: boolean;
  mostrar_codigo: boolean;
  lista_precio_id?: number | null;
  preset?: string | null;
  ancho_mm?: number | null;
  alto_mm?: number | null;
  margen_top_mm?: number | null;
  margen_left_mm?: number | null;
}

export interface EventoCaja {
  id: number;
  evento: string;
  usuario?: string | null;
  usuario_id?: number | null;
  valor_anterior?: string | null;
  valor_nuevo?: string | null;
  motivo?: string | null;
  metadatos?: string | null;
  timestamp: string;
}

export interface EventoResumenCaja {
  timestamp: string;
  evento: string;
  usuario?: string | null;
  motivo?: string | null;
}

export interface ExportacionHecha {
  archivo: string;
  respuesta: unknown;
  escritas?: number;
  total?: number;
}

export interface ExportarComprasArgs {
  ruta: string;
  formato: string;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  proveedorId?: number | null;
  busqueda?: string | null;
  excluirAnuladas?: boolean | null;
}

export interface ExportarCxpArgs {
  ruta: string;
  formato: string;
  busqueda?: string | null;
}

export interface ExportarInventarioArgs {
  ruta: string;
  categoriaNombre?: string | null;
  busqueda?: string | null;
  estadoFiltro?: string | null;
}

export interface ExportarInventarioCsvArgs {
  ruta: string;
}

export interface ExportarInventarioValorizadoCsvArgs {
  ruta: string;
  categoriaNombre?: string | null;
  busqueda?: string | null;
  estadoFiltro?: string | null;
}

export interface ExportarKardexCsvArgs {
  fechaDesde: string;
  fechaHasta: string;
  productoId?: number | null;
  ruta: string;
  categorias?: number[] | null;
  busqueda?: string | null;
}

export interface ExportarKardexMultiArgs {
  ruta: string;
  formato: string;
  categorias?: number[] | null;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
}

export interface ExportarPeriodoArgs {
  fechaInicio: string;
  fechaFin: string;
  ruta: string;
}

export interface ExportarReporteVentasArgs {
  ruta: string;
  formato: string;
  fechaDesde: string;
  fechaHasta: string;
  cajero?: string | null;
  clienteId?: number | null;
  formaPago?: string | null;
  tipoDocumento?: string | null;
  categoriaId?: number | null;
  incluirAnuladas?: boolean | null;
}

export interface ExportarValuacionArgs {
  ruta: string;
  formato: string;
  metodo?: string | null;
  categoriaId?: number | null;
}

export interface FechasLoteReparadas {
  id: number;
  fecha_caducidad_antes: string;
  fecha_caducidad_despues?: string | null;
  fecha_elaboracion_antes: string;
  fecha_elaboracion_despues?: string | null;
}

export interface FilaCxcDetalle {
  cuenta_id: number;
  dias_atraso?: number | null;
  estado: string;
  fecha_vencimiento?: string | null;
  monto_pagado: number;
  monto_total: number;
  saldo: number;
  venta_fecha?: string | null;
  venta_id?: number | null;
  venta_numero?: string | null;
}

export interface FilaCxcPorCliente {
  cliente_id: number;
  cliente_nombre: string;
  identificacion?: string | null;
  monto_vencido: number;
  num_cuentas: number;
  proximo_vencimiento?: string | null;
  saldo_pendiente: number;
  telefono?: string | null;
  total_facturado: number;
  total_pagado: number;
  ultimo_pago_fecha?: string | null;
}

export interface FilaCxpDetalle {
  compra_fecha?: string | null;
  compra_id?: number | null;
  compra_numero?: string | null;
  cuenta_id: number;
  dias_atraso?: number | null;
  estado: string;
  fecha_vencimiento?: string | null;
  monto_pagado: number;
  monto_total: number;
  numero_factura?: string | null;
  saldo: number;
}

export interface FilaCxpPorProveedor {
  email?: string | null;
  monto_vencido: number;
  num_cuentas: number;
  proveedor_id: number;
  proveedor_nombre: string;
  proximo_vencimiento?: string | null;
  ruc?: string | null;
  saldo_pendiente: number;
  telefono?: string | null;
  total_facturado: number;
  total_pagado: number;
  ultimo_pago_fecha?: string | null;
}

export interface FilaDia {
  dia: string;
  num_ventas: number;
  total: number;
}

export interface FilaFormaPago {
  forma_pago: string;
  num_ventas: number;
  total: number;
}

export interface FilaVentaFiltrada {
  anulada: boolean;
  banco_id?: number | null;
  banco_nombre: string;
  cajero: string;
  cliente_id?: number | null;
  cliente_identificacion: string;
  cliente_nombre: string;
  descuento: number;
  estado: string;
  fecha: string;
  forma_pago: string;
  id: number;
  iva: number;
  numero: string;
  observacion?: string | null;
  referencia_pago?: string | null;
  subtotal: number;
  subtotal_con_iva: number;
  subtotal_sin_iva: number;
  tipo_documento: string;
  total: number;
}

export interface FilaVentasCajero {
  cajas_cerradas: number;
  cajero: string;
  descuadre_neto: number;
  descuento_total: number;
  iva_total: number;
  num_facturas: number;
  num_facturas_autorizadas: number;
  num_ventas: number;
  primera_venta?: string | null;
  ticket_promedio: number;
  top_producto?: string | null;
  top_producto_unidades: number;
  total: number;
  total_credito: number;
  total_efectivo: number;
  total_otros: number;
  total_tarjeta: number;
  total_transfer: number;
  ultima_venta?: string | null;
  unidades_vendidas: number;
}

export interface FiltrosDisponibles {
  cajeros: string[];
  categorias: CategoriaDelRango[];
  formas_pago: string[];
  tipos_documento: string[];
}

export interface FiltrosHistorial {
  cliente_id?: number | null;
  busqueda_cliente?: string | null;
  identificador_equipo?: string | null;
  placa?: string | null;
  serie?: string | null;
  tipo_equipo_id?: number | null;
  marca_id?: number | null;
  modelo_id?: number | null;
  estado?: string | null;
  fecha_desde?: string | null;
  fecha_hasta?: string | null;
  limite?: number | null;
}

export interface ForzarVerificacionArgs {
  origen: string;
  id: number;
  motivo: string;
}

export interface GarantiaActiva {
  orden_id: number;
  numero: string;
  fecha_entrega?: string | null;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  garantia_dias: number;
  fecha_vence: string;
  dias_restantes: number;
  monto_final: number;
}

export interface Gasto {
  id?: number | null;
  descripcion: string;
  monto: number;
  categoria?: string | null;
  fecha?: string | null;
  caja_id?: number | null;
  observacion?: string | null;
  es_recurrente?: boolean;
  usuario_id?: number | null;
  usuario_nombre?: string | null;
  caja_estado?: string | null;
}

export interface GastoDeCategoria {
  categoria: string;
  monto: number;
}

export interface GastoDeLaCaja {
  id: number;
  fecha: string;
  categoria: string;
  descripcion: string;
  monto: number;
}

export interface GastoPorCategoria {
  categoria: string;
  total: number;
  count: number;
}

export interface GastoPorDia {
  dia: string;
  total: number;
  count: number;
}

export interface GastoPorUsuario {
  usuario: string;
  total: number;
  count: number;
}

export interface GenerarAtsArgs {
  anio: number;
  mes: number;
}

export interface GenerarEtiquetasPdfArgs {
  config: EtiquetaConfig;
}

export interface GrupoCompras {
  clave: string;
  titulo: string;
  compras: number;
  subtotal: number;
  iva: number;
  total: number;
}

export interface GuardarArchivoTextoArgs {
  ruta: string;
  contenido: string;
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

export interface GuardarConfigContableArgs {
  config: ContabilidadConfig;
}

export interface GuardarCotizacionArgs {
  venta: NuevaVenta;
}

export interface GuardarDireccionClienteArgs {
  clienteId: number;
  direccion: string;
  etiqueta?: string | null;
}

export interface GuardarGdriveTokensArgs {
  accessToken: string;
  refreshToken: string;
}

export interface GuardarGuiaRemisionArgs {
  venta: NuevaVenta;
}

export interface GuardarImagenProductoB64Args {
  id: number;
  base64: string;
}

export interface GuardarOauthCuenta {
  proveedor?: string | null;
  email: string;
  refresh_token: string;
  from_name?: string | null;
  state?: string | null;
}

export interface GuardarOauthEmailCuentaArgs {
  cuenta: GuardarOauthCuenta;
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

export interface GuardarSecuencialesArgs {
  tipoDocumento: string;
  desde: number;
  hasta: number;
}

export interface GuardarUnidadesProductoArgs {
  productoId: number;
  unidades: unknown[];
}

export interface GuardarVehiculoArgs {
  placa: string;
  descripcion?: string | null;
}

export interface GuiaCambiarDespachoArgs {
  guiaId: number;
  nuevoEstado: string;
  observacion?: string | null;
}

export interface GuiaDatosSri {
  transportista?: string | null;
  ruc_transportista?: string | null;
  tipo_id_transportista?: string | null;
  dir_partida?: string | null;
  fecha_inicio_transporte?: string | null;
  fecha_fin_transporte?: string | null;
  motivo_traslado?: string | null;
  ruta?: string | null;
  cod_doc_sustento?: string | null;
  num_doc_sustento?: string | null;
  num_aut_sustento?: string | null;
  fecha_emision_sustento?: string | null;
  placa?: string | null;
  direccion_destino?: string | null;
}

export interface GuiaDatosSriGuardados {
  transportista: string;
  ruc_transportista: string;
  tipo_id_transportista: string;
  dir_partida: string;
  fecha_inicio_transporte: string;
  fecha_fin_transporte: string;
  motivo_traslado: string;
  ruta: string;
  cod_doc_sustento: string;
  num_doc_sustento: string;
  num_aut_sustento: string;
  fecha_emision_sustento: string;
  placa: string;
  chofer: string;
  direccion_destino: string;
  estado_sri: string;
  numero_sri: string;
  editar?: boolean;
}

export interface GuiaGuardarDatosSriArgs {
  guiaId: number;
  datos: GuiaDatosSri;
}

export interface GuiaListada {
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
  acciones: AccionesGuia;
}

export interface GuiaObtenerDatosSriArgs {
  guiaId: number;
}

export interface HistorialArgs {
  filtros: FiltrosHistorial;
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

export interface HistorialPagosProveedorArgs {
  cuentaId: number;
}

export interface HistorialServicio {
  ok: boolean;
  ordenes: OrdenHistorial[];
  total: number;
  total_monto: number;
}

export interface HoldingCaja {
  abono_id: number;
  orden_id: number;
  orden_numero: string;
  cliente_nombre?: string | null;
  equipo_descripcion: string;
  monto: number;
  forma_pago: string;
  fecha: string;
  usuario_nombre?: string | null;
}

export interface HoldingsCajaArgs {
  cajaId?: number | null;
}

export interface IdArgs {
  id: number;
}

export interface IdTerminalArgs {
  propuesto?: string | null;
}

export interface ImagenIdArgs {
  imagenId: number;
}

export interface ImagenOrden {
  descripcion?: string | null;
  fecha: string;
  id: number;
  imagen_base64: string;
  tipo: string;
}

export interface ImagenOrdenApp {
  id: number;
  tipo: string;
  imagen_base64: string;
  descripcion?: string | null;
}

export interface ImportacionClientes {
  creados: number;
  actualizados: number;
  errores: number;
  mensajes: string[];
}

export interface ImportacionProductos {
  creados: number;
  actualizados: number;
  errores: number;
  lotes_creados: number;
  warnings_caducidad: string[];
  mensajes: string[];
}

export interface ImportacionXmlCompra {
  compra_id?: number | null;
  gastos_creados: number;
  items_compra: number;
  productos_creados: number;
}

export interface ImportarClientesExcelArgs {
  archivoBytes: number[];
}

export interface ImportarProductosExcelArgs {
  archivoBytes: number[];
}

export interface ImportarXmlArgs {
  input: ImportarXmlInput;
}

export interface ImportarXmlInput {
  proveedor_id: number;
  numero_factura: string;
  fecha_emision: string;
  items_mapeados: ItemMapeado[];
  forma_pago: string;
  dias_credito?: number | null;
  banco_id?: number | null;
  referencia_pago?: string | null;
  autorizada?: boolean;
  estado_sri_xml?: string | null;
  clave_acceso?: string | null;
  xml_contenido?: string | null;
}

export interface ImprimirArgs {
  ordenId: number;
  formato?: string | null;
  tipo?: string | null;
}

export interface ImprimirGuiaRemisionPdfArgs {
  ventaId: number;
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

export interface IngresoRegistrado {
  fecha: string;
  id: number;
  monto: number;
  motivo: string;
  tipo: string;
  usuario: string;
}

export interface IniciarSesionArgs {
  pin: string;
  password?: string | null;
  usuarioId?: number | null;
}

export interface InventarioValorizadoArgs {
  categoriaNombre?: string | null;
  busqueda?: string | null;
  estadoFiltro?: string | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface InventarioValorizadoReporte {
  categorias: CategoriaValorizada[];
  hay_mas: boolean;
  productos: ProductoValorizado[];
  productos_sin_stock: number;
  productos_stock_bajo: number;
  productos_stock_negativo: number;
  total_productos: number;
  total_unidades: number;
  utilidad_potencial?: number;
  valor_total_costo?: number;
  valor_total_venta: number;
}

export interface ItemCocina {
  id: number;
  pedido_id: number;
  mesa_nombre: string;
  zona_nombre?: string | null;
  mesero_nombre?: string | null;
  producto_nombre: string;
  cantidad: number;
  info_adicional?: string | null;
  estado_cocina: string;
  fecha_envio_cocina?: string | null;
  minutos_en_cocina?: number | null;
}

export interface ItemCompra {
  producto_id?: number | null;
  descripcion?: string | null;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
  lote_numero?: string | null;
  lote_fecha_caducidad?: string | null;
  lote_fecha_elaboracion?: string | null;
  presentacion_id?: number | null;
  cantidad_presentacion?: number | null;
  series?: string[] | null;
}

export interface ItemDevolucion {
  compra_detalle_id: number;
  cantidad: number;
}

export interface ItemIdArgs {
  itemId: number;
}

export interface ItemLiquidacionInput {
  codigo?: string | null;
  descripcion: string;
  cantidad: number;
  precio_unitario: number;
  descuento?: number;
  iva_porcentaje?: number;
}

export interface ItemMapeado {
  accion: string;
  producto_id?: number | null;
  producto_nuevo?: NuevoProductoSimple | null;
  gasto_categoria?: string | null;
  descripcion: string;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
  subtotal: number;
  series?: string[] | null;
}

export interface ItemOrdenIdArgs {
  itemId: number;
}

export interface ItemOrdenServicio {
  id: number;
  orden_id: number;
  producto_id?: number | null;
  descripcion: string;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
  subtotal: number;
  es_servicio: number;
  requiere_serie?: boolean;
}

export interface ItemOverride {
  producto_id: number;
  precio_unitario: number;
  descuento: number;
  cantidad?: number | null;
}

export interface ItemPreviewXml {
  codigo_principal?: string | null;
  descripcion: string;
  cantidad: number;
  precio_unitario: number;
  descuento: number;
  iva_porcentaje: number;
  subtotal: number;
  producto_existente_id?: number | null;
  producto_existente_nombre?: string | null;
}

export interface ItemRecibido {
  producto_id: number;
  cantidad: number;
}

export interface ItemRetencionEmitida {
  tipo: string;
  codigo_sri: string;
  base_imponible: number;
  porcentaje: number;
  valor: number;
}

export interface IvaMensualArgs {
  anio: number;
  mes: number;
}

export interface KardexMulti {
  hay_mas: boolean;
  movimientos: MovimientoKardexMulti[];
  productos: ProductoKardexMulti[];
}

export interface KardexMultiArgs {
  categorias?: number[] | null;
  productos?: number[] | null;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  busqueda?: string | null;
  despuesNombre?: string | null;
  despuesProductoId?: number | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface KardexProducto {
  movimientos: MovimientoKardex[];
  producto: ProductoKardex;
  total_movimientos: number;
}

export interface KardexProductoArgs {
  productoId: number;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
}

export interface LeerImagenArchivoArgs {
  archivo: string;
}

export interface LibroArgs {
  fechaDesde: string;
  fechaHasta: string;
  pagina?: number | null;
  porPagina?: number | null;
}

export interface LibroMovimientos {
  movimientos: MovimientoLibro[];
  pagina: number;
  por_pagina: number;
  total_egresos: number;
  total_filas: number;
  total_ingresos: number;
}

export interface LineaDevolucionCalculada {
  producto_id: number;
  cantidad: number;
  subtotal: number;
  descuento: number;
  iva: number;
}

export interface LineaMovimientoVenta {
  cantidad: number;
  nombre: string;
  precio_unitario: number;
  subtotal: number;
}

export interface LineaReparadaAnulacion {
  producto_id: number;
  producto_nombre: string;
  cantidad_sumada: number;
  stock_antes: number;
  stock_despues: number;
}

export interface LineaVerificacionAnulacion {
  producto_id: number;
  producto_nombre: string;
  cantidad_vendida: number;
  factor_unidad: number;
  cantidad_base: number;
  stock_actual_ahora: number;
  es_servicio_o_no_controla: boolean;
  tiene_movimiento_anulacion: boolean;
  necesita_reparacion: boolean;
}

export interface LiquidacionCompraIdArgs {
  id: number;
}

export interface LiquidacionCompraResumen {
  id: number;
  numero?: string | null;
  fecha_emision: string;
  proveedor_nombre: string;
  proveedor_ruc?: string | null;
  total: number;
  estado_sri: string;
  numero_factura?: string | null;
  anulada: boolean;
  acciones: AccionesDocumentoContable;
}

export interface ListaPrecio {
  id?: number | null;
  nombre: string;
  descripcion?: string | null;
  es_default: boolean;
  activo: boolean;
}

export interface ListadoLotes {
  lotes: LoteConEstado[];
  vencidos: number;
  por_vencer: number;
  ok: number;
  total_unidades: number;
  dias_alerta: number;
  hay_mas: boolean;
}

export interface ListarArgs {
  filtroEstado?: string | null;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  tecnicoId?: number | null;
}

export interface ListarClientesArgs {
  texto?: string | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarColaArgs {
  estado?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarComboComponentesArgs {
  productoPadreId: number;
}

export interface ListarComboGruposArgs {
  productoPadreId: number;
}

export interface ListarComprasArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  proveedorId?: number | null;
  busqueda?: string | null;
  excluirAnuladas?: boolean | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarCuentasPagarArgs {
  proveedorId?: number | null;
  despuesProveedor?: string | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarCuentasPendientesArgs {
  clienteId?: number | null;
  despuesNombre?: string | null;
  despuesClienteId?: number | null;
  despuesCreado?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarDevolucionesArgs {
  compraId: number;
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

export interface ListarGastosCajaArgs {
  cajaId: number;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarGastosDiaArgs {
  fecha: string;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarGastosRangoArgs {
  fechaDesde: string;
  fechaHasta: string;
  categoria?: string | null;
  usuarioId?: number | null;
  soloRecurrentes?: boolean | null;
  busqueda?: string | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarGruposComprasArgs {
  agrupar: string;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  proveedorId?: number | null;
  busqueda?: string | null;
  excluirAnuladas?: boolean | null;
  despuesTitulo?: string | null;
  despuesClave?: string | null;
  limite?: number | null;
}

export interface ListarGuiasRemisionArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  clienteId?: number | null;
  estado?: string | null;
}

export interface ListarLiquidacionesCompraArgs {
  fechaDesde: string;
  fechaHasta: string;
}

export interface ListarLotesProductoArgs {
  productoId: number;
}

export interface ListarMovimientosArgs {
  productoId?: number | null;
  fechaInicio?: string | null;
  fechaFin?: string | null;
  tipo?: string | null;
  limite?: number | null;
}

export interface ListarMovimientosBancariosArgs {
  bancoId?: number | null;
  fechaDesde: string;
  fechaHasta: string;
  despuesFecha?: string | null;
  despuesTipo?: string | null;
  despuesOrigenId?: number | null;
  limite?: number | null;
}

export interface ListarNotasCreditoArgs {
  fechaDesde: string;
  fechaHasta: string;
  estado?: string | null;
}

export interface ListarNotasCreditoDiaArgs {
  fecha: string;
}

export interface ListarNotasDebitoArgs {
  fechaDesde: string;
  fechaHasta: string;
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
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarProductosCatalogoArgs {
  texto?: string | null;
  categoriaId?: number | null;
  tipo?: string | null;
  orden?: string | null;
  despuesNombre?: string | null;
  despuesNumero?: number | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarProductosTactilArgs {
  categoriaId?: number | null;
  sinStock?: boolean | null;
  ocultarSinStock?: boolean | null;
  texto?: string | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarProveedoresArgs {
  texto?: string | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarPuntosEmisionArgs {
  establecimientoId: number;
}

export interface ListarRetencionesArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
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

export interface ListarStockNegativoArgs {
  despuesStock?: number | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarTodosLotesArgs {
  filtroEstado?: string | null;
  busquedaProducto?: string | null;
  incluirAgotados?: boolean | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarTransferenciasArgs {
  soloPendientes?: boolean | null;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  despuesFecha?: string | null;
  despuesOrigen?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarTransferenciasStockArgs {
  establecimientoId?: number | null;
  estado?: string | null;
}

export interface ListarUnidadesProductoArgs {
  productoId: number;
}

export interface ListarVentasDiaArgs {
  fecha: string;
  despuesAnulada?: number | null;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ListarVentasSesionCajaArgs {
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface LoteConEstado {
  id: number;
  lote?: string | null;
  fecha_caducidad: string;
  cantidad: number;
  cantidad_inicial: number;
  producto_id: number;
  producto_nombre: string;
  producto_codigo?: string | null;
  producto_unidad?: string | null;
  estado: string;
  dias_restantes: number;
  fecha_elaboracion?: string | null;
  fecha_ingreso: string;
  observacion?: string | null;
  compra_id?: number | null;
}

export interface LotePendiente {
  lote?: string | null;
  fecha_elaboracion?: string | null;
  fecha_caducidad: string;
  cantidad: number;
}

export interface LoteProducto {
  id: number;
  lote?: string | null;
  fecha_caducidad: string;
  cantidad: number;
  cantidad_inicial: number;
  observacion?: string | null;
  fecha_ingreso: string;
  fecha_elaboracion?: string | null;
}

export interface Marca {
  id?: number | null;
  tipo_equipo_id: number;
  nombre: string;
  activo?: boolean;
}

export interface MarcaArgs {
  marca: Marca;
}

export interface MarcaIdArgs {
  marcaId: number;
}

export interface MarcarItemArgs {
  itemId: number;
  estado: string;
}

export interface MarcarSerieVendidaArgs {
  serieId: number;
  ventaId: number;
  ventaDetalleId?: number | null;
  clienteId?: number | null;
  clienteNombre?: string | null;
}

export interface MasVendidosArgs {
  fechaInicio: string;
  fechaFin: string;
  limite?: number | null;
}

export interface Mesa {
  id?: number | null;
  zona_id?: number | null;
  nombre: string;
  capacidad?: number;
  orden?: number;
  activa?: boolean;
}

export interface MesaArgs {
  mesa: Mesa;
}

export interface MesaEstado {
  id: number;
  zona_id?: number | null;
  zona_nombre?: string | null;
  zona_color?: string | null;
  nombre: string;
  capacidad: number;
  orden: number;
  estado: string;
  pedido_id?: number | null;
  mesero_nombre?: string | null;
  comensales?: number | null;
  total_actual: number;
  total_abonado: number;
  items_pendientes_cocina: number;
  fecha_apertura?: string | null;
  minutos_abierta?: number | null;
  mesa_principal_id?: number | null;
  mesa_principal_nombre?: string | null;
  mesas_unidas_count: number;
  acciones?: AccionesMesa | null;
}

export interface MesaExtra {
  id: number;
  nombre: string;
  capacidad: number;
  zona_nombre?: string | null;
}

export interface MesaIdArgs {
  mesaId: number;
}

export interface Modelo {
  id?: number | null;
  marca_id: number;
  nombre: string;
  anio_desde?: number | null;
  anio_hasta?: number | null;
  activo?: boolean;
}

export interface ModeloArgs {
  modelo: Modelo;
}

export interface MotivoNdInput {
  razon: string;
  valor: number;
}

export interface MovimientoBancario {
  acciones?: AccionesTransferencia | null;
  banco_nombre?: string | null;
  detalle?: string | null;
  fecha: string;
  monto: number;
  origen_id: number;
  pago_estado: string;
  referencia: string;
  tiene_comprobante: boolean;
  tipo: string;
}

export interface MovimientoCaja {
  acciones?: AccionesMovimientoCaja | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
  caja_id: number;
  comprobante_imagen?: string | null;
  estado: string;
  fecha: string;
  id: number;
  monto: number;
  motivo: string;
  referencia?: string | null;
  tiene_comprobante: boolean;
  tipo: string;
  usuario: string;
  usuario_id?: number | null;
}

export interface MovimientoInventario {
  id?: number | null;
  producto_id: number;
  producto_nombre?: string | null;
  producto_codigo?: string | null;
  tipo: string;
  cantidad: number;
  stock_anterior: number;
  stock_nuevo: number;
  costo_unitario?: number | null;
  referencia_id?: number | null;
  motivo?: string | null;
  usuario?: string | null;
  created_at?: string | null;
}

export interface MovimientoKardex {
  cantidad: number;
  compra_numero?: string | null;
  compra_numero_factura?: string | null;
  compra_proveedor?: string | null;
  compra_total?: number | null;
  costo_unitario?: number | null;
  documento?: string | null;
  fecha: string;
  id: number;
  motivo?: string | null;
  referencia_id?: number | null;
  stock_anterior: number;
  stock_nuevo: number;
  tipo: string;
  usuario?: string | null;
  venta_autorizacion?: string | null;
  venta_clave?: string | null;
  venta_cliente?: string | null;
  venta_estado_sri?: string | null;
  venta_numero?: string | null;
  venta_numero_factura?: string | null;
  venta_tipo_doc?: string | null;
  venta_total?: number | null;
}

export interface MovimientoKardexMulti {
  cantidad: number;
  categoria?: string | null;
  codigo?: string | null;
  costo_unitario?: number | null;
  fecha: string;
  id: number;
  motivo?: string | null;
  nombre: string;
  producto_id: number;
  stock_anterior: number;
  stock_nuevo: number;
  tipo: string;
  usuario?: string | null;
}

export interface MovimientoLibro {
  descripcion: string;
  egreso: number;
  fecha: string;
  forma_pago: string;
  ingreso: number;
  referencia: string;
  tipo: string;
}

export interface MovimientoOrden {
  id: number;
  estado_anterior?: string | null;
  estado_nuevo: string;
  observacion?: string | null;
  usuario?: string | null;
  fecha: string;
}

export interface NodoMarca {
  id: number;
  nombre: string;
  ordenes_count: number;
  modelos: NodoModelo[];
}

export interface NodoModelo {
  id: number;
  nombre: string;
  anio_desde?: number | null;
  anio_hasta?: number | null;
  ordenes_count: number;
}

export interface NodoTipo {
  id: number;
  nombre: string;
  icono: string;
  requiere_placa: boolean;
  requiere_kilometraje: boolean;
  requiere_serie: boolean;
  ordenes_count: number;
  marcas: NodoMarca[];
}

export interface NotaCredito {
  id: number;
  numero: string;
  venta_id: number;
  factura_numero: string;
  motivo: string;
  total: number;
  fecha: string;
  estado_sri: string;
  autorizacion_sri?: string | null;
  clave_acceso?: string | null;
  numero_factura_nc?: string | null;
  acciones?: AccionesNotaCredito | null;
}

export interface NotaCreditoConLineas {
  header: NotaCreditoDetalle;
  items: NotaCreditoLinea[];
}

export interface NotaCreditoDetalle {
  acciones?: AccionesNotaCredito | null;
  autorizacion_sri?: string | null;
  clave_acceso?: string | null;
  cliente_id?: number | null;
  cliente_identificacion: string;
  cliente_nombre: string;
  establecimiento?: string | null;
  estado_sri: string;
  fecha: string;
  id: number;
  iva: number;
  metodo_reembolso: string;
  monto_credito_devuelto: number;
  monto_efectivo_devuelto: number;
  monto_transfer_devuelto: number;
  motivo: string;
  numero: string;
  numero_factura_nc?: string | null;
  punto_emision?: string | null;
  retiro_caja_id?: number | null;
  subtotal_con_iva: number;
  subtotal_sin_iva: number;
  tipo_devolucion: string;
  total: number;
  usuario?: string | null;
  venta_fecha?: string | null;
  venta_forma_pago: string;
  venta_id: number;
  venta_numero: string;
  venta_tipo?: string | null;
  venta_total?: number | null;
}

export interface NotaCreditoLinea {
  cantidad: number;
  descuento: number;
  id: number;
  iva_porcentaje: number;
  nombre_producto: string;
  precio_unitario: number;
  producto_id: number;
  subtotal: number;
}

export interface NotaCreditoResumen {
  acciones?: AccionesNotaCredito | null;
  autorizacion_sri?: string | null;
  clave_acceso?: string | null;
  cliente_nombre: string;
  estado_sri: string;
  fecha: string;
  id: number;
  metodo_reembolso: string;
  monto_credito_devuelto: number;
  monto_efectivo_devuelto: number;
  monto_transfer_devuelto: number;
  motivo: string;
  numero: string;
  numero_factura_nc?: string | null;
  retiro_caja_id?: number | null;
  tipo_devolucion: string;
  total: number;
  venta_id: number;
  venta_numero: string;
}

export interface NotaDebitoIdArgs {
  id: number;
}

export interface NotaDebitoResumen {
  id: number;
  numero?: string | null;
  fecha_emision: string;
  cliente_nombre: string;
  num_doc_modificado: string;
  valor_total: number;
  estado_sri: string;
  numero_factura?: string | null;
  anulada: boolean;
  acciones: AccionesDocumentoContable;
}

export interface NotificacionArgs {
  ventaId: number;
  email: string;
}

export interface NuevaCompra {
  proveedor_id: number;
  numero_factura?: string | null;
  items: ItemCompra[];
  forma_pago: string;
  es_credito: boolean;
  observacion?: string | null;
  dias_credito?: number | null;
  banco_id?: number | null;
  referencia_pago?: string | null;
  tipo_documento?: string | null;
  fecha_emision?: string | null;
  clave_acceso?: string | null;
  autorizacion?: string | null;
}

export interface NuevaDevolucionCompra {
  compra_id: number;
  items: ItemDevolucion[];
  motivo?: string | null;
  observacion?: string | null;
  devolver_todo?: boolean;
  numero_nc?: string | null;
  clave_acceso_nc?: string | null;
  fecha_emision_nc?: string | null;
  estado_sri_nc?: string | null;
  xml_nc_firmado?: string | null;
  tipo_nc?: string | null;
  forzar_stock_negativo?: boolean;
}

export interface NuevaLiquidacionCompra {
  proveedor_id: number;
  forma_pago?: string | null;
  observacion?: string | null;
  items: ItemLiquidacionInput[];
}

export interface NuevaNotaCredito {
  venta_id: number;
  motivo: string;
  items: VentaDetalle[];
}

export interface NuevaNotaDebito {
  cliente_id: number;
  venta_id?: number | null;
  num_doc_modificado: string;
  fecha_doc_modificado?: string | null;
  aplica_iva?: boolean;
  observacion?: string | null;
  motivos: MotivoNdInput[];
}

export interface NuevaRetencionEmitida {
  compra_id: number;
  numero_documento_referencia?: string | null;
  fecha_documento_referencia?: string | null;
  items: ItemRetencionEmitida[];
  observacion?: string | null;
  establecimiento?: string | null;
  punto_emision?: string | null;
  secuencial?: string | null;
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
  secuencial_reservado?: number | null;
}

export interface NuevoProductoSimple {
  codigo?: string | null;
  nombre: string;
  categoria_id?: number | null;
  iva_porcentaje: number;
}

export interface NuevoUsuario {
  nombre: string;
  pin: string;
  rol: string;
  permisos?: string | null;
}

export interface OauthEmailCuenta {
  id: number;
  proveedor: string;
  email: string;
  from_name?: string | null;
  activa: boolean;
  created_at: string;
}

export interface ObtenerClienteArgs {
  id: number;
}

export interface ObtenerCompraArgs {
  id: number;
}

export interface ObtenerComprobantePagoArgs {
  tipo: string;
  id: number;
}

export interface ObtenerCuentaDetalleArgs {
  id: number;
}

export interface ObtenerDetalleMovimientoBancarioArgs {
  tipo: string;
  origenId: number;
}

export interface ObtenerExportacionArgs {
  comando: string;
  args: unknown;
  id?: string | null;
}

export interface ObtenerNotaCreditoArgs {
  ncId: number;
}

export interface ObtenerPreciosProductoArgs {
  productoId: number;
}

export interface ObtenerProductoArgs {
  id: number;
}

export interface ObtenerProveedorArgs {
  id: number;
}

export interface ObtenerReporteCajaArgs {
  cajaId: number;
  formato: string;
  detallado?: boolean | null;
}

export interface ObtenerResumenCajaArgs {
  cajaId: number;
}

export interface ObtenerRetencionArgs {
  id: number;
}

export interface ObtenerTicketArgs {
  tipo: string;
  id: number;
}

export interface ObtenerVentaArgs {
  id: number;
}

export interface OrdenAppDetalle {
  id: number;
  numero: string;
  estado: string;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  equipo_placa?: string | null;
  problema_reportado: string;
  presupuesto: number;
  monto_final: number;
  fecha_ingreso: string;
  fecha_promesa?: string | null;
  tecnico_id?: number | null;
  tecnico_nombre?: string | null;
  diagnostico?: string | null;
  trabajo_realizado?: string | null;
  observaciones?: string | null;
  accesorios?: string | null;
  garantia_dias: number;
  imagenes: ImagenOrdenApp[];
}

export interface OrdenAppResumen {
  id: number;
  numero: string;
  estado: string;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  equipo_placa?: string | null;
  problema_reportado: string;
  presupuesto: number;
  monto_final: number;
  fecha_ingreso: string;
  fecha_promesa?: string | null;
  tecnico_id?: number | null;
  tecnico_nombre?: string | null;
}

export interface OrdenArgs {
  orden: OrdenServicio;
}

export interface OrdenCancelada {
  orden_id: number;
  numero: string;
  fecha_ingreso: string;
  fecha_cancelacion?: string | null;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  usuario_cancelacion?: string | null;
  observacion?: string | null;
  abonos_devueltos: number;
  monto_devuelto: number;
}

export interface OrdenCreadaApp {
  id: number;
  numero: string;
}

export interface OrdenHistorial {
  id: number;
  numero: string;
  cliente_id?: number | null;
  cliente_nombre?: string | null;
  cliente_identificacion?: string | null;
  tipo_equipo: string;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  equipo_placa?: string | null;
  problema_reportado: string;
  estado: string;
  fecha_ingreso: string;
  fecha_entrega?: string | null;
  presupuesto: number;
  monto_final: number;
  venta_id?: number | null;
}

export interface OrdenIdArgs {
  ordenId: number;
}

export interface OrdenServicio {
  id?: number | null;
  numero?: string | null;
  cliente_id?: number | null;
  cliente_nombre?: string | null;
  cliente_telefono?: string | null;
  tipo_equipo?: string;
  equipo_descripcion: string;
  equipo_marca?: string | null;
  equipo_modelo?: string | null;
  equipo_serie?: string | null;
  equipo_placa?: string | null;
  equipo_kilometraje?: number | null;
  equipo_kilometraje_proximo?: number | null;
  equipo_kilometraje_intervalo?: number | null;
  equipo_kilometraje_salida?: number | null;
  accesorios?: string | null;
  problema_reportado: string;
  diagnostico?: string | null;
  trabajo_realizado?: string | null;
  observaciones?: string | null;
  tecnico_id?: number | null;
  tecnico_nombre?: string | null;
  estado?: string;
  fecha_ingreso?: string | null;
  fecha_promesa?: string | null;
  fecha_entrega?: string | null;
  presupuesto?: number;
  monto_final?: number;
  garantia_dias?: number;
  venta_id?: number | null;
  usuario_creador?: string | null;
  tipo_equipo_id?: number | null;
  marca_id?: number | null;
  modelo_id?: number | null;
  acciones?: AccionesOrden | null;
}

export interface OrdenesApp {
  ordenes: OrdenAppResumen[];
  solo_propias: boolean;
}

export interface PaginaVentasPeriodoArgs {
  fechaInicio: string;
  fechaFin: string;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface PagoCuenta {
  id?: number | null;
  cuenta_id: number;
  monto: number;
  fecha?: string | null;
  observacion?: string | null;
  forma_pago: string;
  banco_id?: number | null;
  numero_comprobante?: string | null;
  comprobante_imagen?: string | null;
  tiene_comprobante?: boolean | null;
  banco_nombre?: string | null;
  estado?: string | null;
  confirmado_por?: number | null;
  fecha_confirmacion?: string | null;
  acciones?: AccionesPago | null;
}

export interface PagoMixto {
  forma_pago: string;
  monto: number;
  banco_id?: number | null;
  referencia?: string | null;
  comprobante_imagen?: string | null;
  banco_nombre?: string | null;
}

export interface PagoPorConfirmar {
  acciones?: AccionesPago | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
  cliente_identificacion?: string | null;
  cliente_nombre: string;
  comprobante_imagen?: string | null;
  cuenta_id: number;
  cuenta_saldo: number;
  cuenta_total: number;
  fecha: string;
  forma_pago: string;
  monto: number;
  numero_comprobante?: string | null;
  observacion?: string | null;
  pago_id: number;
  tiene_comprobante: boolean;
  venta_fecha?: string | null;
  venta_numero?: string | null;
}

export interface PagoProveedor {
  id?: number | null;
  cuenta_id: number;
  monto: number;
  fecha?: string | null;
  forma_pago: string;
  numero_comprobante?: string | null;
  observacion?: string | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
}

export interface PagoVencido {
  dias_vencido: number;
  fecha_vencimiento?: string | null;
  id: number;
  numero_compra?: string | null;
  pagado: number;
  proveedor_nombre: string;
  saldo: number;
  total: number;
}

export interface PagoVentaListado {
  banco_id?: number | null;
  banco_nombre?: string | null;
  comprobante_imagen?: string | null;
  forma_pago: string;
  id: number;
  monto: number;
  referencia?: string | null;
  tiene_comprobante: boolean;
}

export interface PedidoAbierto {
  id?: number | null;
  mesa_id: number;
  mesero_id?: number | null;
  mesero_nombre?: string | null;
  comensales: number;
  estado: string;
  observacion?: string | null;
  fecha_apertura?: string | null;
  fecha_cuenta?: string | null;
  fecha_cierre?: string | null;
  venta_id?: number | null;
}

export interface PedidoDetalle {
  pedido: PedidoAbierto;
  items: PedidoItem[];
  mesa_nombre: string;
  zona_nombre?: string | null;
  subtotal: number;
  iva: number;
  total: number;
  mesas_extra: MesaExtra[];
  capacidad_total: number;
  total_abonado: number;
  saldo: number;
  abonos: AbonoPedido[];
  acciones?: AccionesPedido | null;
}

export interface PedidoIdArgs {
  pedidoId: number;
}

export interface PedidoItem {
  id?: number | null;
  pedido_id: number;
  producto_id: number;
  producto_nombre?: string | null;
  cantidad: number;
  precio_unit: number;
  info_adicional?: string | null;
  enviado_cocina: boolean;
  estado_cocina: string;
  fecha_creacion?: string | null;
  fecha_envio_cocina?: string | null;
  destino_preparacion: string;
  acciones?: AccionesItem | null;
  requiere_serie?: boolean;
}

export interface PendienteDevolucion {
  producto_id: number;
  cantidad: number;
}

export interface PeriodoBancoArgs {
  bancoId?: number | null;
  fechaDesde: string;
  fechaHasta: string;
}

export interface PrecioListaProducto {
  lista_precio_id: number;
  lista_nombre: string;
  precio: number;
}

export interface PrecioProducto {
  lista_precio_id: number;
  producto_id: number;
  precio: number;
}

export interface PrecioUnidadLista {
  lista_precio_id: number;
  precio: number;
}

export interface PresentacionUnica {
  nombre: string;
  factor: number;
  usos: number;
}

export interface PreviewXmlArgs {
  xmlContenido: string;
}

export interface PreviewXmlCompra {
  proveedor_ruc: string;
  proveedor_nombre: string;
  proveedor_existe: boolean;
  proveedor_id?: number | null;
  numero_factura: string;
  fecha_emision: string;
  clave_acceso: string;
  subtotal_0: number;
  subtotal_15: number;
  otros_subtotales: SubtotalTarifa[];
  iva: number;
  total: number;
  items: ItemPreviewXml[];
  autorizada: boolean;
  estado_sri?: string | null;
  compra_duplicada_id?: number | null;
}

export interface PreviewXmlNcCompra {
  numero: string;
  clave_acceso: string;
  fecha_emision: string;
  clave_factura_referenciada?: string | null;
  numero_factura_referenciada?: string | null;
  razon_modificacion?: string | null;
  total: number;
  autorizada: boolean;
  proveedor_ruc: string;
  proveedor_nombre: string;
  compra_id_sugerida?: number | null;
  compra_numero_sugerida?: string | null;
  xml_firmado: string;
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
  precio_costo?: number;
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

export interface ProductoCatalogo {
  id: number;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  descripcion?: string | null;
  precio_venta: number;
  precio_costo?: number;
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

export interface ProductoEscaneado {
  producto: ProductoResumen;
  tipo_producto: string;
  requiere_caducidad: boolean;
  unidades: UnidadProducto[];
  precios: PrecioListaProducto[];
  requiere_serie: boolean;
}

export interface ProductoGuardado {
  id: number;
  avisos: string[];
}

export interface ProductoKardex {
  codigo?: string | null;
  id: number;
  nombre: string;
  precio_costo?: number;
  stock_actual: number;
  unidad_medida: string;
}

export interface ProductoKardexMulti {
  nombre: string;
  producto_id: number;
  totales: TotalesKardexMulti;
}

export interface ProductoOffline {
  id: number;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  precio_venta: number;
  iva_porcentaje: number;
  stock_actual: number;
  stock_minimo: number;
  categoria_nombre?: string | null;
  incluye_iva: boolean;
  requiere_serie?: boolean;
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

export interface ProductoRentabilidad {
  nombre: string;
  categoria: string;
  cantidad: number;
  ingreso: number;
  costo?: number;
  utilidad?: number;
  margen?: number;
}

export interface ProductoResumen {
  id: number;
  codigo?: string | null;
  codigo_barras?: string | null;
  nombre: string;
  precio_venta: number;
  precio_costo?: number;
  precio_minimo: number;
  iva_porcentaje: number;
  incluye_iva: boolean;
  stock_actual: number;
  stock_minimo: number;
  categoria_nombre?: string | null;
  precio_lista?: number | null;
  tiene_imagen: boolean;
  es_servicio: boolean;
  no_controla_stock: boolean;
  tipo_producto?: string | null;
  requiere_serie?: boolean | null;
  componentes_por_serie?: ComponentePorSerie[] | null;
}

export interface ProductoStockNegativo {
  id: number;
  codigo?: string | null;
  nombre: string;
  stock_actual: number;
  precio_costo?: number;
}

export interface ProductoTactil {
  id: number;
  nombre: string;
  precio_venta: number;
  iva_porcentaje: number;
  incluye_iva: boolean;
  stock_actual: number;
  categoria_id?: number | null;
  categoria_nombre?: string | null;
  imagen?: string | null;
  es_servicio: boolean;
  no_controla_stock: boolean;
  tipo_producto: string;
  stock_combo?: number | null;
  descripcion?: string | null;
  codigo?: string | null;
  codigo_barras?: string | null;
}

export interface ProductoValorizado {
  categoria?: string | null;
  codigo?: string | null;
  estado_stock: string;
  id: number;
  nombre: string;
  precio_costo?: number;
  precio_venta: number;
  stock_actual: number;
  stock_minimo: number;
  utilidad_potencial?: number;
  valor_costo?: number;
  valor_venta: number;
}

export interface ProductoValuacion {
  categoria?: string | null;
  codigo?: string | null;
  costo_pmp?: number;
  costo_ultimo?: number;
  costo_usado?: number;
  id: number;
  margen_pct?: number;
  nombre: string;
  precio_venta: number;
  stock: number;
  utilidad_potencial?: number;
  valor_inventario?: number;
  valor_potencial_venta: number;
}

export interface ProductoVendido {
  nombre: string;
  cantidad_total: number;
  total_vendido: number;
}

export interface ProductosMasVendidosArgs {
  limite: number;
}

export interface Proveedor {
  id?: number | null;
  ruc?: string | null;
  nombre: string;
  direccion?: string | null;
  telefono?: string | null;
  email?: string | null;
  contacto?: string | null;
  dias_credito: number;
  activo: boolean;
}

export interface PuntoEmision {
  id?: number | null;
  establecimiento_id: number;
  codigo: string;
  nombre?: string | null;
  activo: boolean;
}

export interface QrEmparejamiento {
  qr_png_b64: string;
  payload: string;
  ip: string;
  port: number;
  negocio: string;
  tiene_restaurante: boolean;
}

export interface RangoArgs {
  fechaInicio: string;
  fechaFin: string;
}

export interface RangoFiltrosArgs {
  fechaDesde: string;
  fechaHasta: string;
}

export interface RangoResultadosArgs {
  fechaInicio: string;
  fechaHasta: string;
}

export interface RechazarPagoArgs {
  pagoId: number;
  motivo?: string | null;
}

export interface RecibirAbonoArgs {
  ordenId: number;
  monto: number;
  formaPago: string;
  bancoId?: number | null;
  referenciaPago?: string | null;
  observacion?: string | null;
}

export interface RecibirTransferenciaArgs {
  id: number;
}

export interface RegistrarAbonoArgs {
  pedidoId: number;
  monto: number;
  formaPago: string;
  bancoId?: number | null;
  referenciaPago?: string | null;
}

export interface RegistrarCompraArgs {
  compra: NuevaCompra;
}

export interface RegistrarDepositoCierreArgs {
  cajaId: number;
  monto: number;
  bancoId: number;
  referencia?: string | null;
  comprobanteImagen?: string | null;
}

export interface RegistrarDevolucionArgs {
  input: NuevaDevolucionCompra;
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

export interface RegistrarMovimientoArgs {
  productoId: number;
  tipo: string;
  cantidad: number;
  motivo?: string | null;
  costoUnitario?: number | null;
}

export interface RegistrarNotaCreditoArgs {
  nota: NuevaNotaCredito;
}

export interface RegistrarPagoCuentaArgs {
  pago: PagoCuenta;
}

export interface RegistrarPagoProveedorArgs {
  cuentaId: number;
  monto: number;
  formaPago: string;
  numeroComprobante?: string | null;
  observacion?: string | null;
  bancoId?: number | null;
}

export interface RegistrarRetencionArgs {
  ventaId: number;
  tipo: string;
  codigoSri: string;
  baseImponible: number;
  porcentaje: number;
  valor: number;
  numeroComprobante: string;
  fechaEmision: string;
  observacion?: string | null;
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
  pinSupervisor?: string | null;
}

export interface RentabilidadArgs {
  fechaInicio: string;
  fechaHasta: string;
  limite: number;
}

export interface ReparacionAnulacion {
  venta_numero: string;
  items_reparados: LineaReparadaAnulacion[];
  items_ya_correctos: number;
  items_omitidos_servicio: number;
}

export interface ReparacionFechasLotes {
  revisados: number;
  reparados: number;
  ejemplos: FechasLoteReparadas[];
}

export interface RepararAnulacionVentaArgs {
  ventaId: number;
}

export interface ReporteBalance {
  ingresos_efectivo: number;
  ingresos_transferencia: number;
  ingresos_tarjeta: number;
  ingresos_cheque: number;
  ingresos_caja: number;
  ingresos_credito_cobrado: number;
  total_ingresos: number;
  gastos_por_categoria: GastoDeCategoria[];
  total_gastos: number;
  total_devoluciones: number;
  total_egresos: number;
  resultado: number;
  cuentas_por_cobrar: number;
  valor_inventario?: number;
}

export interface ReporteCancelaciones {
  total_canceladas: number;
  total_abonos_devueltos: number;
  monto_total_devuelto: number;
  ordenes: OrdenCancelada[];
}

export interface ReporteGarantiasActivas {
  total_activas: number;
  total_por_vencer_30d: number;
  ordenes: GarantiaActiva[];
}

export interface ReporteUtilidad {
  ventas_brutas: number;
  costo_ventas?: number;
  utilidad_bruta?: number;
  margen_bruto?: number;
  total_gastos: number;
  utilidad_neta?: number;
  margen_neto?: number;
  num_ventas: number;
  promedio_por_venta: number;
  total_devoluciones: number;
  por_categoria: UtilidadPorCategoria[];
  gastos_por_categoria: GastoDeCategoria[];
}

export interface ReporteVentasFiltrable {
  descuento_global: number;
  fecha_desde: string;
  fecha_hasta: string;
  iva_global: number;
  num_ventas: number;
  pagina: number;
  por_dia: FilaDia[];
  por_forma_pago: FilaFormaPago[];
  por_pagina: number;
  subtotal_global: number;
  ticket_promedio: number;
  total_filas: number;
  total_global: number;
  ventas: FilaVentaFiltrada[];
}

export interface ReporteVentasPorCajero {
  cajeros: FilaVentasCajero[];
  descuadre_neto_global: number;
  fecha_desde: string;
  fecha_hasta: string;
  num_ventas_global: number;
  ticket_promedio_global: number;
  total_cajeros: number;
  total_global: number;
}

export interface ReservarSecuencialesArgs {
  establecimiento: string;
  puntoEmision: string;
  tipoDocumento: string;
  cantidad: number;
}

export interface ResetearBaseDatosArgs {
  confirmacion: string;
}

export interface ResolverPrecioProductoArgs {
  productoId: number;
  clienteId?: number | null;
}

export interface RespaldoCreado {
  nombre: string;
}

export interface RespaldoLocal {
  nombre: string;
  tamano: number;
  fecha: string;
}

export interface RestaurarRespaldoArgs {
  respaldo?: string | null;
  archivo?: string | null;
  codigo?: string | null;
}

export interface ResultadoAts {
  xml: string;
  anio: string;
  mes: string;
  total_compras: number;
  total_ventas: number;
  total_anulados: number;
  valor_ventas: number;
  avisos: string[];
}

export interface ResultadoCancelacion {
  ok: boolean;
  abonos_devueltos: number;
  monto_devuelto: number;
}

export interface ResultadoCobroPedido {
  venta_id: number;
  venta_numero: string;
  total: number;
  abonos_aplicados: number;
  cambio: number;
}

export interface ResultadoCobroSubcuenta {
  todas_cobradas: boolean;
  pendientes: number;
  venta_id?: number | null;
  venta_numero?: string | null;
}

export interface ResultadoEmisionDocumento {
  exito: boolean;
  estado_sri: string;
  clave_acceso?: string | null;
  numero_autorizacion?: string | null;
  fecha_autorizacion?: string | null;
  numero_comprobante?: string | null;
  mensaje: string;
}

export interface ResultadoEmisionSri {
  exito: boolean;
  estado_sri: string;
  clave_acceso?: string | null;
  numero_autorizacion?: string | null;
  fecha_autorizacion?: string | null;
  mensaje: string;
  numero_factura?: string | null;
}

export interface ResultadoEscaneo {
  resultados: ProductoResumen[];
  exacto: ProductoEscaneado | null;
}

export interface ResultadoLoteSri {
  total: number;
  exitosas: number;
  fallidas: number;
  pendientes: number;
  detalles: DetalleLoteSri[];
}

export interface ResultadoValidacionClave {
  autorizado: boolean;
  estado: string;
  numero_autorizacion?: string | null;
  fecha_autorizacion?: string | null;
  mensaje: string;
}

export interface ResumenAcreedor {
  proveedor_id: number;
  proveedor_nombre: string;
  total_deuda: number;
  num_cuentas: number;
}

export interface ResumenAcreedoresArgs {
  despuesDeuda?: number | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ResumenCaja {
  caja: Caja;
  total_ventas: number;
  num_ventas: number;
  total_efectivo?: number | null;
  total_gastos?: number | null;
  total_cobros_efectivo?: number | null;
  total_cobros_banco: number;
  total_retiros?: number | null;
  total_ingresos?: number | null;
}

export interface ResumenCierreCaja {
  caja: Caja;
  total_ventas: number;
  num_ventas: number;
  total_efectivo?: number | null;
  total_transferencia: number;
  total_fiado: number;
  total_gastos?: number | null;
  total_cobros_efectivo?: number | null;
  total_cobros_banco: number;
  total_retiros?: number | null;
  total_ingresos?: number | null;
  total_notas_credito: number;
  num_notas_credito: number;
  nombre_negocio: string;
  ruc: string;
  direccion: string;
  ventas_por_categoria: [string, number][];
  motivo_diferencia_apertura?: string | null;
  motivo_descuadre?: string | null;
  usuario_cierre?: string | null;
  caja_anterior_id?: number | null;
  monto_cierre_anterior?: number | null;
  eventos: EventoResumenCaja[];
  depositos: DepositoResumenCaja[];
  total_credito: number;
  total_tarjeta: number;
  total_cheque: number;
  total_otros: number;
  num_ventas_credito: number;
  num_ventas_transfer: number;
  num_ventas_efectivo: number;
  total_abonos_servicio?: number | null;
  total_abonos_mesa?: number | null;
  num_gastos: number;
  num_retiros: number;
  num_ingresos: number;
  num_cobros: number;
}

export interface ResumenCombo {
  tipo_producto: string;
  es_combo: boolean;
  stock_calculado?: number | null;
  total_componentes: number;
}

export interface ResumenDeudor {
  cliente_id: number;
  cliente_nombre: string;
  total_deuda: number;
  num_cuentas: number;
}

export interface ResumenDiario {
  total_ventas: number;
  num_ventas: number;
  total_efectivo?: number | null;
  total_transferencia: number;
  total_tarjeta: number;
  total_cheque: number;
  total_fiado: number;
  utilidad_bruta?: number;
  total_notas_credito: number;
  num_notas_credito: number;
}

export interface ResumenDiarioArgs {
  fecha: string;
}

export interface ResumenGastos {
  total: number;
  count: number;
  promedio: number;
  por_categoria: GastoPorCategoria[];
  por_dia: GastoPorDia[];
  por_usuario: GastoPorUsuario[];
}

export interface ResumenGastosRangoArgs {
  fechaDesde: string;
  fechaHasta: string;
}

export interface ResumenGuias {
  abiertas: number;
  cerradas: number;
  total_pendiente: number;
  total_cerrado: number;
}

export interface ResumenGuiasRemisionArgs {
  fechaDesde: string;
  fechaHasta: string;
}

export interface ResumenInventario {
  total_productos: number;
  total_entradas_mes: number;
  total_salidas_mes: number;
  total_ajustes_mes: number;
  valor_inventario?: number;
}

export interface ResumenPeriodo {
  total_ventas: number;
  num_ventas: number;
  total_efectivo?: number | null;
  total_transferencia: number;
  total_tarjeta: number;
  total_cheque: number;
  total_fiado: number;
  utilidad_bruta?: number;
  total_notas_credito: number;
  num_notas_credito: number;
  total_gastos: number;
  promedio_por_venta: number;
}

export interface RetencionCreada {
  id: number;
  numero: string;
  total: number;
  subtotal_renta: number;
  subtotal_iva: number;
}

export interface RetencionEmitida {
  id: number;
  numero: string;
  fecha_emision: string;
  compra_id: number;
  compra_numero: string;
  proveedor_id: number;
  proveedor_nombre: string;
  proveedor_ruc?: string | null;
  numero_documento_referencia?: string | null;
  fecha_documento_referencia?: string | null;
  subtotal_renta: number;
  subtotal_iva: number;
  total: number;
  estado_sri: string;
  anulada: boolean;
  observacion?: string | null;
  items: ItemRetencionEmitida[];
}

export interface RetencionEmitidaResumen {
  id: number;
  numero: string;
  fecha_emision: string;
  proveedor_nombre: string;
  proveedor_ruc?: string | null;
  numero_documento_referencia?: string | null;
  total: number;
  estado_sri: string;
  anulada: boolean;
  acciones: AccionesDocumentoContable;
}

export interface RetencionRecibida {
  id?: number | null;
  venta_id: number;
  tipo: string;
  codigo_sri: string;
  base_imponible: number;
  porcentaje: number;
  valor: number;
  numero_comprobante: string;
  fecha_emision: string;
  fecha_registro?: string | null;
  usuario?: string | null;
  observacion?: string | null;
}

export interface RetencionesVentaArgs {
  ventaId: number;
}

export interface RetiroRegistrado {
  estado: string;
  fecha: string;
  id: number;
  monto: number;
  motivo: string;
  usuario: string;
}

export interface RideDocumentoContableArgs {
  id: number;
}

export interface RideNcArgs {
  ncId: number;
}

export interface RideRetencionArgs {
  id: number;
}

export interface RideVentaArgs {
  ventaId: number;
}

export interface RondaCorreos {
  total: number;
  enviados: number;
  fallidos: number;
  procesados?: number | null;
  exitosos?: number | null;
}

export interface RondaEmailsDoc {
  total: number;
  enviados: number;
  fallidos: number;
}

export interface RutaExportacionArgs {
  ruta: string;
}

export interface SeguirExportacionArgs {
  id: string;
  cancelar?: boolean | null;
}

export interface SerieDisponible {
  id: number;
  serial: string;
}

export interface SerieEncontrada {
  id: number;
  serial: string;
  estado: string;
  fecha_ingreso: string;
  fecha_venta?: string | null;
  cliente_nombre?: string | null;
  observacion?: string | null;
  producto_nombre: string;
  producto_id: number;
  acciones?: AccionesSerie | null;
}

export interface SerieProducto {
  id: number;
  serial: string;
  estado: string;
  compra_id?: number | null;
  venta_id?: number | null;
  cliente_nombre?: string | null;
  fecha_ingreso: string;
  fecha_venta?: string | null;
  observacion?: string | null;
  acciones?: AccionesSerie | null;
}

export interface SeriesDeProducto {
  producto_id: number;
  seriales: string[];
}

export interface SeriesDisponiblesArgs {
  productoId: number;
}

export interface SeriesRegistradas {
  insertados: number;
  duplicados: number;
}

export interface SesionCajaHistorial {
  id: number;
  fecha_apertura?: string | null;
  fecha_cierre?: string | null;
  monto_inicial: number;
  monto_ventas?: number | null;
  monto_esperado?: number | null;
  monto_real?: number | null;
  diferencia?: number | null;
  estado: string;
  usuario_apertura?: string | null;
  usuario_id?: number | null;
  usuario_cierre?: string | null;
  observacion?: string | null;
  motivo_descuadre?: string | null;
  motivo_diferencia_apertura?: string | null;
  caja_anterior_id?: number | null;
  acciones?: AccionesSesionCaja | null;
}

export interface SesionConPermisos {
  usuario_id: number;
  nombre: string;
  rol: string;
  permisos: string;
  permisos_efectivos: string[];
}

export interface SincronizarArgs {
  productosJson: string;
}

export interface StockBajo {
  id: number;
  codigo?: string | null;
  nombre: string;
  stock_actual: number;
  stock_minimo: number;
}

export interface StockComboArgs {
  productoPadreId: number;
}

export interface StockEstablecimiento {
  establecimiento_id: number;
  establecimiento_nombre: string;
  establecimiento_codigo: string;
  stock_actual: number;
  stock_minimo: number;
}

export interface StockPorEstablecimientoArgs {
  productoId: number;
}

export interface Subcuenta {
  id: number;
  pedido_id: number;
  numero: number;
  total: number;
  estado: string;
  forma_pago?: string | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia_pago?: string | null;
  venta_id?: number | null;
  venta_numero?: string | null;
  fecha_cobro?: string | null;
  acciones?: AccionesSubcuenta | null;
  por_serie: UnidadesPorSerieParte[];
}

export interface SubtotalTarifa {
  tarifa: number;
  subtotal: number;
}

export interface SugerenciaTransporte {
  placa: string;
  chofer: string;
  transportista_ruc?: string | null;
  transportista_nombre?: string | null;
  veces: number;
}

export interface SugerirPorChoferArgs {
  chofer: string;
}

export interface SugerirPorPlacaArgs {
  placa: string;
}

export interface TablaPdfArgs {
  ruta: string;
  titulo: string;
  subtitulo?: string | null;
  encabezados: string[];
  filas: string[][];
  orientacionHorizontal?: boolean | null;
}

export interface TablaXlsxArgs {
  ruta: string;
  titulo: string;
  subtitulo?: string | null;
  encabezados: string[];
  filas: string[][];
  columnasNumericas?: number[] | null;
}

export interface TerminoArgs {
  termino: string;
}

export interface TicketDelServidor {
  bytes: string;
  numero: string;
  abre_cajon: boolean;
}

export interface TipoArgs {
  tipo: TipoEquipo;
}

export interface TipoDeUnidad {
  id: number;
  nombre: string;
  abreviatura: string;
  factor_default: number;
  es_agrupada: boolean;
}

export interface TipoDocumentoOfflineArgs {
  tipoDocumento: string;
}

export interface TipoEquipo {
  id?: number | null;
  nombre: string;
  icono?: string;
  requiere_placa?: boolean;
  requiere_kilometraje?: boolean;
  requiere_serie?: boolean;
  orden?: number;
  activo?: boolean;
}

export interface TipoEquipoIdArgs {
  tipoEquipoId: number;
}

export interface ToggleOauthArgs {
  id: number;
  activa: boolean;
}

export interface TotalesAcreedores {
  total_deuda: number;
  num_cuentas: number;
  num_proveedores: number;
}

export interface TotalesCompras {
  compras: number;
  subtotal: number;
  iva: number;
  total: number;
}

export interface TotalesComprasArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  proveedorId?: number | null;
  busqueda?: string | null;
  excluirAnuladas?: boolean | null;
}

export interface TotalesCxp {
  proveedores: number;
  num_cuentas: number;
  total_facturado: number;
  total_pagado: number;
  saldo_pendiente: number;
  monto_vencido: number;
}

export interface TotalesCxpArgs {
  busqueda?: string | null;
}

export interface TotalesGastos {
  gastos: number;
  total: number;
}

export interface TotalesGastosArgs {
  fechaDesde: string;
  fechaHasta: string;
  categoria?: string | null;
  usuarioId?: number | null;
  soloRecurrentes?: boolean | null;
  busqueda?: string | null;
}

export interface TotalesKardexMulti {
  entradas: number;
  movimientos: number;
  salidas: number;
  valor_entradas?: number;
  valor_salidas?: number;
}

export interface TotalesKardexMultiArgs {
  categorias?: number[] | null;
  productos?: number[] | null;
  fechaDesde?: string | null;
  fechaHasta?: string | null;
  busqueda?: string | null;
}

export interface TotalesLiquidacion {
  subtotal: number;
  descuento: number;
  iva: number;
  total: number;
}

export interface TotalesMovimientosBancarios {
  cuenta: number;
  egresos: number;
  ingresos: number;
  neto: number;
  pendientes: number;
}

export interface TotalesNotaDebito {
  base: number;
  tarifa_iva: number;
  iva: number;
  total: number;
}

export interface TotalesOrden {
  subtotal_sin_iva: number;
  subtotal_con_iva: number;
  iva: number;
  total: number;
  cantidad_items: number;
}

export interface TotalesRetenciones {
  total_renta: number;
  total_iva: number;
  total: number;
  cantidad: number;
}

export interface TotalesValuacion {
  items: number;
  margen_pct?: number;
  unidades: number;
  utilidad_potencial?: number;
  valor_inventario?: number;
  valor_potencial_venta: number;
}

export interface TransferenciaInventario {
  id?: number | null;
  producto_id: number;
  producto_nombre?: string | null;
  origen_establecimiento_id: number;
  origen_nombre?: string | null;
  destino_establecimiento_id: number;
  destino_nombre?: string | null;
  cantidad: number;
  estado: string;
  usuario?: string | null;
  created_at?: string | null;
  recibida_at?: string | null;
}

export interface TransferenciaPendiente {
  anulada: number;
  cliente: string;
  fecha: string;
  forma_pago: string;
  id: number;
  monto: number;
  numero: string;
  origen: string;
  pago_estado: string;
  venta_id?: number | null;
}

export interface TransferenciaVerificacion {
  origen: string;
  origen_id: number;
  venta_id: number;
  venta_numero: string;
  fecha: string;
  cliente_nombre?: string | null;
  cajero?: string | null;
  monto: number;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia?: string | null;
  comprobante_imagen?: string | null;
  pago_estado: string;
  verificado_por?: number | null;
  verificado_por_nombre?: string | null;
  fecha_verificacion?: string | null;
  motivo_verificacion?: string | null;
  tiene_comprobante: boolean;
}

export interface UltimaOperacion {
  comando: string;
  clave: string;
  estado: string;
  respuesta?: unknown | null;
}

export interface UltimasVentasArgs {
  limite?: number | null;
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

export interface UnidadProducto {
  abreviatura?: string | null;
  activa: boolean;
  es_base: boolean;
  factor: number;
  id: number;
  nombre: string;
  orden: number;
  precio: number;
  precios_lista: PrecioUnidadLista[];
  tipo_unidad_id?: number | null;
}

export interface UnidadesPorSerieParte {
  producto_id: number;
  nombre: string;
  unidades: number;
}

export interface UnirMesasArgs {
  pedidoId: number;
  mesasIds: number[];
}

export interface Usuario {
  id: number;
  nombre: string;
  rol: string;
  activo: boolean;
  permisos: string;
}

export interface UsuarioHabilitado {
  id: number;
  nombre: string;
}

export interface UtilidadPorCategoria {
  categoria: string;
  ventas: number;
  costo?: number;
  utilidad?: number;
}

export interface ValidarClaveAccesoSriArgs {
  claveAcceso: string;
}

export interface ValuacionArgs {
  metodo?: string | null;
  categoriaId?: number | null;
  despuesNombre?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface ValuacionInventario {
  hay_mas: boolean;
  metodo: string;
  metodo_descripcion: string;
  productos: ProductoValuacion[];
  totales: TotalesValuacion;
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
  series?: string[] | null;
}

export interface VentaIdArgs {
  ventaId: number;
}

export interface VentaListada {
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
  email_enviado: number;
  acciones?: AccionesVenta | null;
}

export interface VentaObtenida {
  venta: Venta;
  detalles: VentaDetalle[];
  cliente_nombre?: string | null;
  cliente?: ClienteDeVenta | null;
}

export interface VentaReciente {
  id: number;
  numero: string;
  hora: string;
  cliente_nombre: string;
  total: number;
  forma_pago: string;
}

export interface VentaSinAutorizar {
  cliente_nombre: string;
  estado_sri: string;
  fecha: string;
  id: number;
  numero: string;
  tipo_documento: string;
  total: number;
}

export interface VentasDelDia {
  fecha: string;
  total: number;
  num_ventas: number;
}

export interface VentasFiltrableArgs {
  fechaDesde: string;
  fechaHasta: string;
  cajero?: string | null;
  clienteId?: number | null;
  formaPago?: string | null;
  tipoDocumento?: string | null;
  categoriaId?: number | null;
  incluirAnuladas?: boolean | null;
  pagina?: number | null;
  porPagina?: number | null;
}

export interface VentasPorCajeroArgs {
  fechaDesde?: string | null;
  fechaHasta?: string | null;
}

export interface VentasSinAutorizarArgs {
  fechaDesde: string;
  fechaHasta: string;
  incluirRechazadas: boolean;
  despuesFecha?: string | null;
  despuesId?: number | null;
  limite?: number | null;
}

export interface VerificacionAnulacion {
  venta_numero: string;
  anulada: boolean;
  fecha_anulacion?: string | null;
  items: LineaVerificacionAnulacion[];
  todo_correcto: boolean;
}

export interface VerificarAnulacionArgs {
  ventaId: number;
}

export interface VerificarPinAdminArgs {
  pin: string;
}

export interface VerificarTransferenciaArgs {
  origen: string;
  origenId: number;
  aprobar: boolean;
  motivo?: string | null;
}

export interface VerificarUpdateCanalArgs {
  canal: string;
}

export interface VistaDivision {
  partes: number[];
}

export interface Zona {
  id?: number | null;
  nombre: string;
  color?: string;
  orden?: number;
  activa?: boolean;
}

export interface ZonaArgs {
  zona: Zona;
}

export interface Comandos {
  abrir_caja: { args: AbrirCajaArgs; result: Caja };
  activar_demo: { args: SinArgs; result: null };
  actualizar_categoria: { args: ActualizarCategoriaArgs; result: null };
  actualizar_categoria_cliente: { args: ActualizarCategoriaClienteArgs; result: null };
  actualizar_cliente: { args: ActualizarClienteArgs; result: null };
  actualizar_cuenta_banco: { args: ActualizarCuentaBancoArgs; result: null };
  actualizar_establecimiento: { args: ActualizarEstablecimientoArgs; result: null };
  actualizar_lista_precio: { args: ActualizarListaPrecioArgs; result: null };
  actualizar_orden_servicio: { args: OrdenArgs; result: null };
  actualizar_producto: { args: ActualizarProductoArgs; result: null };
  actualizar_proveedor: { args: ActualizarProveedorArgs; result: null };
  actualizar_punto_emision: { args: ActualizarPuntoEmisionArgs; result: null };
  actualizar_secuencial: { args: ActualizarSecuencialArgs; result: null };
  actualizar_stock_establecimiento: { args: ActualizarStockEstablecimientoArgs; result: null };
  actualizar_tipo_unidad: { args: ActualizarTipoUnidadArgs; result: null };
  actualizar_usuario: { args: ActualizarUsuarioArgs; result: Usuario };
  agregar_imagen_orden: { args: AgregarImagenArgs; result: number };
  ajustar_cantidad_lote: { args: AjustarCantidadLoteArgs; result: null };
  ajustar_stock_lote: { args: AjustarStockLoteArgs; result: number };
  alertas_caducidad: { args: AlertasCaducidadArgs; result: AlertasCaducidad };
  alertas_pagos_vencidos: { args: SinArgs; result: AlertaPagosVencidos };
  alertas_stock_bajo: { args: SinArgs; result: AlertasStockBajo };
  anular_compra: { args: AnularCompraArgs; result: CompraAnulada };
  anular_venta: { args: AnularVentaArgs; result: null };
  app_eliminar_dispositivo: { args: IdArgs; result: null };
  app_generar_qr_emparejamiento: { args: SinArgs; result: QrEmparejamiento };
  app_listar_dispositivos: { args: SinArgs; result: DispositivoApp[] };
  app_revocar_dispositivo: { args: IdArgs; result: null };
  app_usuarios_habilitados: { args: SinArgs; result: UsuarioHabilitado[] };
  aprender_placa_chofer: { args: AprenderPlacaChoferArgs; result: null };
  backup_cloud_gdrive: { args: SinArgs; result: string };
  backup_cloud_premium: { args: SinArgs; result: string };
  buscar_clientes: { args: BuscarClientesArgs; result: Cliente[] };
  buscar_ordenes_por_equipo: { args: BuscarArgs; result: OrdenServicio[] };
  buscar_productos: { args: BuscarProductosArgs; result: ProductoResumen[] };
  buscar_productos_offline: { args: TerminoArgs; result: ProductoOffline[] };
  buscar_proveedores: { args: BuscarProveedoresArgs; result: Proveedor[] };
  buscar_serie: { args: BuscarSerieArgs; result: SerieEncontrada[] };
  calcular_devolucion: { args: CalcularDevolucionArgs; result: CalculoDevolucion };
  cambiar_ambiente_sri: { args: CambiarAmbienteSriArgs; result: null };
  cambiar_estado_guia: { args: CambiarEstadoGuiaArgs; result: null };
  cambiar_estado_orden: { args: CambiarEstadoArgs; result: null };
  cambiar_password: { args: CambiarPasswordArgs; result: null };
  cancelar_exportacion: { args: CancelarExportacionArgs; result: null };
  cargar_certificado_sri: { args: CargarCertificadoSriArgs; result: string };
  cargar_imagen_producto: { args: CargarImagenProductoArgs; result: string };
  cargar_logo_negocio: { args: CargarLogoNegocioArgs; result: string };
  cerrar_caja: { args: CerrarCajaArgs; result: ResumenCaja };
  cerrar_sesion: { args: SinArgs; result: null };
  cobrar_orden_servicio: { args: CobrarArgs; result: number };
  comandos_fuera_de_la_caja: { args: SinArgs; result: string[] };
  conectar_gdrive: { args: SinArgs; result: string };
  confirmar_deposito: { args: ConfirmarDepositoArgs; result: null };
  confirmar_pago_cuenta: { args: DecidirPagoArgs; result: CuentaPorCobrarDetalle };
  consultar_identificacion: { args: ConsultarIdentificacionArgs; result: Cliente };
  contabilidad_anular_liquidacion_compra: { args: LiquidacionCompraIdArgs; result: null };
  contabilidad_anular_nota_debito: { args: NotaDebitoIdArgs; result: null };
  contabilidad_anular_retencion: { args: AnularRetencionArgs; result: null };
  contabilidad_calcular_liquidacion_compra: { args: CalcularLiquidacionArgs; result: TotalesLiquidacion };
  contabilidad_calcular_nota_debito: { args: CalcularNotaDebitoArgs; result: TotalesNotaDebito };
  contabilidad_crear_liquidacion_compra: { args: CrearLiquidacionArgs; result: number };
  contabilidad_crear_nota_debito: { args: CrearNotaDebitoArgs; result: number };
  contabilidad_crear_retencion: { args: CrearRetencionArgs; result: RetencionCreada };
  contabilidad_emitir_liquidacion_compra_sri: { args: EmitirDocumentoContableArgs; result: ResultadoEmisionDocumento };
  contabilidad_emitir_nota_debito_sri: { args: EmitirDocumentoContableArgs; result: ResultadoEmisionDocumento };
  contabilidad_emitir_retencion_sri: { args: EmitirRetencionArgs; result: ResultadoEmisionDocumento };
  contabilidad_enviar_email_doc: { args: EnviarEmailDocArgs; result: string };
  contabilidad_generar_ats: { args: GenerarAtsArgs; result: ResultadoAts };
  contabilidad_generar_ride_liquidacion_pdf: { args: RideDocumentoContableArgs; result: number[] };
  contabilidad_generar_ride_nota_debito_pdf: { args: RideDocumentoContableArgs; result: number[] };
  contabilidad_generar_ride_pdf: { args: RideRetencionArgs; result: number[] };
  contabilidad_guardar_config: { args: GuardarConfigContableArgs; result: null };
  contabilidad_listar_liquidaciones_compra: { args: ListarLiquidacionesCompraArgs; result: LiquidacionCompraResumen[] };
  contabilidad_listar_notas_debito: { args: ListarNotasDebitoArgs; result: NotaDebitoResumen[] };
  contabilidad_listar_retenciones: { args: ListarRetencionesArgs; result: RetencionEmitidaResumen[] };
  contabilidad_obtener_config: { args: SinArgs; result: ContabilidadConfig };
  contabilidad_obtener_retencion: { args: ObtenerRetencionArgs; result: RetencionEmitida };
  contabilidad_procesar_emails_doc: { args: SinArgs; result: RondaEmailsDoc };
  contar_cola_offline: { args: SinArgs; result: number };
  contar_pagos_pendientes: { args: SinArgs; result: number };
  contar_transferencias_pendientes: { args: SinArgs; result: number };
  convertir_guia_a_venta: { args: ConvertirGuiaAVentaArgs; result: VentaCompleta };
  corregir_documento_compra: { args: CorregirDocumentoCompraArgs; result: CompraConDetalles };
  crear_categoria: { args: CrearCategoriaArgs; result: number };
  crear_categoria_cliente: { args: CrearCategoriaClienteArgs; result: number };
  crear_cliente: { args: CrearClienteArgs; result: number };
  crear_cuenta_banco: { args: CrearCuentaBancoArgs; result: CuentaBanco };
  crear_devolucion_interna: { args: CrearDevolucionInternaArgs; result: DevolucionInterna };
  crear_establecimiento: { args: CrearEstablecimientoArgs; result: Establecimiento };
  crear_gasto: { args: CrearGastoArgs; result: Gasto };
  crear_lista_precio: { args: CrearListaPrecioArgs; result: number };
  crear_orden_servicio: { args: OrdenArgs; result: number };
  crear_producto: { args: CrearProductoArgs; result: number };
  crear_proveedor: { args: CrearProveedorArgs; result: Proveedor };
  crear_punto_emision: { args: CrearPuntoEmisionArgs; result: PuntoEmision };
  crear_respaldo: { args: CrearRespaldoArgs; result: RespaldoCreado };
  crear_tipo_unidad: { args: CrearTipoUnidadArgs; result: number };
  crear_transferencia: { args: CrearTransferenciaArgs; result: TransferenciaInventario };
  crear_usuario: { args: CrearUsuarioArgs; result: Usuario };
  desactivar_cuenta_banco: { args: DesactivarCuentaBancoArgs; result: null };
  descartar_operacion_offline: { args: DecisionArgs; result: null };
  desconectar_gdrive: { args: SinArgs; result: null };
  detalle_transferencias_pendientes: { args: DetallePendientesArgs; result: TransferenciaPendiente[] };
  devolver_serie: { args: DevolverSerieArgs; result: null };
  ejecutar_backup_cloud: { args: SinArgs; result: string };
  eliminar_borrador: { args: EliminarBorradorArgs; result: null };
  eliminar_categoria: { args: EliminarCategoriaArgs; result: EliminacionCategoria };
  eliminar_categoria_cliente: { args: EliminarCategoriaClienteArgs; result: null };
  eliminar_direccion_cliente: { args: EliminarDireccionClienteArgs; result: null };
  eliminar_gasto: { args: EliminarGastoArgs; result: null };
  eliminar_imagen_orden: { args: ImagenIdArgs; result: null };
  eliminar_imagen_producto: { args: EliminarImagenProductoArgs; result: null };
  eliminar_logo_negocio: { args: SinArgs; result: string };
  eliminar_lote_caducidad: { args: EliminarLoteCaducidadArgs; result: null };
  eliminar_oauth_email_cuenta: { args: EliminarOauthArgs; result: null };
  eliminar_orden_servicio: { args: IdArgs; result: null };
  eliminar_producto: { args: EliminarProductoArgs; result: null };
  eliminar_proveedor: { args: EliminarProveedorArgs; result: null };
  eliminar_retencion: { args: EliminarRetencionArgs; result: null };
  eliminar_tipo_unidad: { args: EliminarTipoUnidadArgs; result: null };
  eliminar_usuario: { args: EliminarUsuarioArgs; result: null };
  emitir_factura_sri: { args: EmitirFacturaSriArgs; result: ResultadoEmisionSri };
  emitir_facturas_lote_sri: { args: EmitirFacturasLoteSriArgs; result: ResultadoLoteSri };
  emitir_guia_remision_sri: { args: EmitirGuiaRemisionSriArgs; result: ResultadoEmisionSri };
  emitir_nota_credito_sri: { args: EmitirNotaCreditoSriArgs; result: ResultadoEmisionSri };
  encolar_operacion: { args: EncolarArgs; result: number };
  enviar_al_servidor: { args: EnviarAlServidorArgs; result: EnvioAlServidor };
  enviar_notificacion_sri: { args: NotificacionArgs; result: string };
  es_demo: { args: SinArgs; result: boolean };
  escanear_producto: { args: BuscarProductosArgs; result: ResultadoEscaneo };
  establecer_lista_default: { args: EstablecerListaDefaultArgs; result: null };
  estado_backup_cloud: { args: SinArgs; result: EstadoBackupCloud };
  estado_operacion: { args: EstadoOperacionArgs; result: EstadoOperacion };
  estado_secuenciales_offline: { args: TipoDocumentoOfflineArgs; result: EstadoSecuenciales | null };
  estado_tokens_red: { args: SinArgs; result: EstadoTokensRed };
  exportar_clientes_excel: { args: RutaExportacionArgs; result: string };
  exportar_compras: { args: ExportarComprasArgs; result: string };
  exportar_cxp_por_proveedor: { args: ExportarCxpArgs; result: string };
  exportar_gastos_csv: { args: ExportarPeriodoArgs; result: string };
  exportar_inventario_csv: { args: ExportarInventarioCsvArgs; result: string };
  exportar_inventario_pdf: { args: ExportarInventarioArgs; result: null };
  exportar_inventario_valorizado_csv: { args: ExportarInventarioValorizadoCsvArgs; result: string };
  exportar_inventario_xlsx: { args: ExportarInventarioArgs; result: null };
  exportar_kardex_csv: { args: ExportarKardexCsvArgs; result: string };
  exportar_kardex_multi: { args: ExportarKardexMultiArgs; result: string };
  exportar_plantilla_clientes: { args: RutaExportacionArgs; result: null };
  exportar_plantilla_productos: { args: RutaExportacionArgs; result: null };
  exportar_productos_excel: { args: RutaExportacionArgs; result: string };
  exportar_reporte_ventas: { args: ExportarReporteVentasArgs; result: string };
  exportar_tabla_pdf: { args: TablaPdfArgs; result: null };
  exportar_tabla_xlsx: { args: TablaXlsxArgs; result: null };
  exportar_valuacion_inventario: { args: ExportarValuacionArgs; result: string };
  exportar_ventas_csv: { args: ExportarPeriodoArgs; result: string };
  fecha_negocio: { args: SinArgs; result: string };
  forzar_marcar_transferencia_verificada: { args: ForzarVerificacionArgs; result: null };
  generar_cotizacion_pdf: { args: DocumentoArgs; result: string };
  generar_etiquetas_pdf: { args: GenerarEtiquetasPdfArgs; result: string };
  generar_nota_venta_pdf: { args: DocumentoArgs; result: string };
  generar_ride_nc_pdf: { args: RideNcArgs; result: string };
  generar_ride_pdf: { args: RideVentaArgs; result: string };
  generar_token_servidor: { args: SinArgs; result: string };
  guardar_archivo_texto: { args: GuardarArchivoTextoArgs; result: null };
  guardar_borrador: { args: GuardarBorradorArgs; result: VentaCompleta };
  guardar_chofer: { args: GuardarChoferArgs; result: null };
  guardar_combo_estructura: { args: GuardarComboEstructuraArgs; result: null };
  guardar_config: { args: GuardarConfigArgs; result: null };
  guardar_cotizacion: { args: GuardarCotizacionArgs; result: VentaCompleta };
  guardar_direccion_cliente: { args: GuardarDireccionClienteArgs; result: number };
  guardar_gdrive_tokens: { args: GuardarGdriveTokensArgs; result: null };
  guardar_guia_remision: { args: GuardarGuiaRemisionArgs; result: VentaCompleta };
  guardar_imagen_producto_b64: { args: GuardarImagenProductoB64Args; result: string };
  guardar_oauth_email_cuenta: { args: GuardarOauthEmailCuentaArgs; result: number };
  guardar_precios_producto: { args: GuardarPreciosProductoArgs; result: null };
  guardar_presentaciones_producto: { args: GuardarPresentacionesProductoArgs; result: ProductoPresentacion[] };
  guardar_producto_completo: { args: GuardarProductoCompletoArgs; result: ProductoGuardado };
  guardar_secuenciales_reservados: { args: GuardarSecuencialesArgs; result: null };
  guardar_unidades_producto: { args: GuardarUnidadesProductoArgs; result: null };
  guardar_vehiculo: { args: GuardarVehiculoArgs; result: null };
  guia_cambiar_despacho: { args: GuiaCambiarDespachoArgs; result: null };
  guia_guardar_datos_sri: { args: GuiaGuardarDatosSriArgs; result: null };
  guia_obtener_datos_sri: { args: GuiaObtenerDatosSriArgs; result: GuiaDatosSriGuardados };
  historial_descuadres_caja: { args: HistorialDescuadresCajaArgs; result: HistorialDescuadres };
  historial_movimientos_orden: { args: OrdenIdArgs; result: MovimientoOrden[] };
  historial_pagos_proveedor: { args: HistorialPagosProveedorArgs; result: PagoProveedor[] };
  importar_clientes_excel: { args: ImportarClientesExcelArgs; result: ImportacionClientes };
  importar_productos_excel: { args: ImportarProductosExcelArgs; result: ImportacionProductos };
  importar_xml_compra: { args: ImportarXmlArgs; result: ImportacionXmlCompra };
  imprimir_guia_remision_pdf: { args: ImprimirGuiaRemisionPdfArgs; result: string };
  imprimir_orden_servicio_pdf: { args: ImprimirArgs; result: string };
  imprimir_reporte_caja: { args: ImprimirReporteCajaArgs; result: string };
  imprimir_reporte_caja_pdf: { args: ImprimirReporteCajaPdfArgs; result: string };
  imprimir_ride: { args: RideVentaArgs; result: string };
  imprimir_ticket: { args: ImprimirTicketArgs; result: string };
  imprimir_ticket_nc: { args: ImprimirTicketNcArgs; result: string };
  imprimir_ticket_pdf: { args: ImprimirTicketPdfArgs; result: string };
  info_combo_resumen: { args: InfoComboResumenArgs; result: ResumenCombo };
  iniciar_oauth_email_gmail: { args: SinArgs; result: string };
  iniciar_sesion: { args: IniciarSesionArgs; result: SesionConPermisos };
  leer_imagen_archivo: { args: LeerImagenArchivoArgs; result: string };
  listar_categorias: { args: SinArgs; result: Categoria[] };
  listar_categorias_clientes: { args: SinArgs; result: CategoriaCliente[] };
  listar_categorias_simple: { args: SinArgs; result: CategoriaSimple[] };
  listar_choferes: { args: SinArgs; result: ([number, string, string | null])[] };
  listar_clientes: { args: ListarClientesArgs; result: Cliente[] };
  listar_cola_offline: { args: ListarColaArgs; result: ColaOperacion[] };
  listar_combo_componentes: { args: ListarComboComponentesArgs; result: ComboComponente[] };
  listar_combo_grupos: { args: ListarComboGruposArgs; result: ComboGrupo[] };
  listar_compras: { args: ListarComprasArgs; result: Compra[] };
  listar_cuentas_banco: { args: SinArgs; result: CuentaBanco[] };
  listar_cuentas_pagar: { args: ListarCuentasPagarArgs; result: CuentaPorPagar[] };
  listar_cuentas_pendientes: { args: ListarCuentasPendientesArgs; result: CuentaPorCobrarConCliente[] };
  listar_depositos_en_transito: { args: SinArgs; result: DepositoEnTransito[] };
  listar_devoluciones_compra: { args: ListarDevolucionesArgs; result: DevolucionCompra[] };
  listar_direcciones_cliente: { args: ListarDireccionesClienteArgs; result: DireccionCliente[] };
  listar_documentos_recientes: { args: ListarDocumentosRecientesArgs; result: DocumentoReciente[] };
  listar_establecimientos: { args: SinArgs; result: Establecimiento[] };
  listar_eventos_caja: { args: ListarEventosCajaArgs; result: EventoCaja[] };
  listar_gastos_caja: { args: ListarGastosCajaArgs; result: GastoDeLaCaja[] };
  listar_gastos_dia: { args: ListarGastosDiaArgs; result: Gasto[] };
  listar_gastos_rango: { args: ListarGastosRangoArgs; result: Gasto[] };
  listar_grupos_compras: { args: ListarGruposComprasArgs; result: GrupoCompras[] };
  listar_guias_remision: { args: ListarGuiasRemisionArgs; result: GuiaListada[] };
  listar_imagenes_orden: { args: OrdenIdArgs; result: ImagenOrden[] };
  listar_impresoras: { args: SinArgs; result: string[] };
  listar_impresoras_cached: { args: SinArgs; result: string[] };
  listar_libro_movimientos: { args: LibroArgs; result: LibroMovimientos };
  listar_listas_precios: { args: SinArgs; result: ListaPrecio[] };
  listar_lotes_producto: { args: ListarLotesProductoArgs; result: LoteProducto[] };
  listar_movimientos: { args: ListarMovimientosArgs; result: MovimientoInventario[] };
  listar_movimientos_bancarios: { args: ListarMovimientosBancariosArgs; result: MovimientoBancario[] };
  listar_notas_credito: { args: ListarNotasCreditoArgs; result: NotaCreditoResumen[] };
  listar_notas_credito_dia: { args: ListarNotasCreditoDiaArgs; result: NotaCredito[] };
  listar_notas_credito_sesion_caja: { args: SinArgs; result: NotaCredito[] };
  listar_oauth_email_cuentas: { args: SinArgs; result: OauthEmailCuenta[] };
  listar_ordenes_servicio: { args: ListarArgs; result: OrdenServicio[] };
  listar_pagos_pendientes_confirmacion: { args: SinArgs; result: PagoPorConfirmar[] };
  listar_pagos_venta: { args: ListarPagosVentaArgs; result: PagoVentaListado[] };
  listar_presentaciones_producto: { args: ListarPresentacionesProductoArgs; result: ProductoPresentacion[] };
  listar_presentaciones_unicas: { args: SinArgs; result: PresentacionUnica[] };
  listar_productos: { args: ListarProductosArgs; result: ProductoResumen[] };
  listar_productos_catalogo: { args: ListarProductosCatalogoArgs; result: ProductoCatalogo[] };
  listar_productos_stock_negativo: { args: ListarStockNegativoArgs; result: ProductoStockNegativo[] };
  listar_productos_tactil: { args: ListarProductosTactilArgs; result: ProductoTactil[] };
  listar_proveedores: { args: ListarProveedoresArgs; result: Proveedor[] };
  listar_puntos_emision: { args: ListarPuntosEmisionArgs; result: PuntoEmision[] };
  listar_respaldos: { args: SinArgs; result: RespaldoLocal[] };
  listar_retenciones_venta: { args: RetencionesVentaArgs; result: RetencionRecibida[] };
  listar_retiros_caja: { args: ListarRetirosCajaArgs; result: MovimientoCaja[] };
  listar_series_producto: { args: ListarSeriesProductoArgs; result: SerieProducto[] };
  listar_sesiones_caja: { args: ListarSesionesCajaArgs; result: SesionCajaHistorial[] };
  listar_tipos_unidad: { args: SinArgs; result: TipoDeUnidad[] };
  listar_todos_lotes: { args: ListarTodosLotesArgs; result: ListadoLotes };
  listar_transferencias: { args: ListarTransferenciasStockArgs; result: TransferenciaInventario[] };
  listar_transferencias_verificacion: { args: ListarTransferenciasArgs; result: TransferenciaVerificacion[] };
  listar_unidades_producto: { args: ListarUnidadesProductoArgs; result: UnidadProducto[] };
  listar_usuarios: { args: SinArgs; result: Usuario[] };
  listar_usuarios_login: { args: SinArgs; result: [number, string][] };
  listar_vehiculos: { args: SinArgs; result: ([number, string, string | null])[] };
  listar_ventas_dia: { args: ListarVentasDiaArgs; result: VentaListada[] };
  listar_ventas_periodo: { args: PaginaVentasPeriodoArgs; result: VentaListada[] };
  listar_ventas_sesion_caja: { args: ListarVentasSesionCajaArgs; result: VentaListada[] };
  listar_ventas_sin_autorizar: { args: VentasSinAutorizarArgs; result: VentaSinAutorizar[] };
  marcar_operacion_enviada: { args: IdArgs; result: null };
  marcar_operacion_error: { args: ErrorArgs; result: null };
  marcar_serie_vendida: { args: MarcarSerieVendidaArgs; result: null };
  obtener_caja_abierta: { args: SinArgs; result: CajaAbierta | null };
  obtener_cliente: { args: ObtenerClienteArgs; result: Cliente };
  obtener_compra: { args: ObtenerCompraArgs; result: CompraConDetalles };
  obtener_comprobante_pago: { args: ObtenerComprobantePagoArgs; result: string };
  obtener_config: { args: SinArgs; result: Ajustes };
  obtener_cuenta_detalle: { args: ObtenerCuentaDetalleArgs; result: CuentaPorCobrarDetalle };
  obtener_detalle_movimiento_bancario: { args: ObtenerDetalleMovimientoBancarioArgs; result: DetalleMovimientoBancario };
  obtener_emails_pendientes: { args: SinArgs; result: number };
  obtener_escucha_red: { args: SinArgs; result: EscuchaRed };
  obtener_estado_sri: { args: SinArgs; result: EstadoSri };
  obtener_exportacion: { args: ObtenerExportacionArgs; result: ExportacionHecha };
  obtener_id_terminal: { args: IdTerminalArgs; result: string };
  obtener_nota_credito: { args: ObtenerNotaCreditoArgs; result: NotaCreditoConLineas };
  obtener_orden_servicio: { args: IdArgs; result: OrdenServicio };
  obtener_permisos_disponibles: { args: SinArgs; result: string[][] };
  obtener_precios_producto: { args: ObtenerPreciosProductoArgs; result: PrecioListaProducto[] };
  obtener_producto: { args: ObtenerProductoArgs; result: Producto };
  obtener_proveedor: { args: ObtenerProveedorArgs; result: Proveedor };
  obtener_reporte_caja: { args: ObtenerReporteCajaArgs; result: string };
  obtener_resumen_caja: { args: ObtenerResumenCajaArgs; result: ResumenCierreCaja };
  obtener_ruta_db: { args: SinArgs; result: string };
  obtener_secuencial_offline: { args: TipoDocumentoOfflineArgs; result: number };
  obtener_secuenciales: { args: SinArgs; result: Record<string, number> };
  obtener_sesion_actual: { args: SinArgs; result: SesionConPermisos | null };
  obtener_sesion_de_la_caja: { args: SinArgs; result: SesionConPermisos | null };
  obtener_ticket: { args: ObtenerTicketArgs; result: TicketDelServidor };
  obtener_ultimo_cierre: { args: SinArgs; result: UltimoCierre | null };
  obtener_venta: { args: ObtenerVentaArgs; result: VentaObtenida };
  obtener_xml_firmado: { args: RideVentaArgs; result: string };
  obtener_xml_firmado_nc: { args: RideNcArgs; result: string };
  preview_xml_compra: { args: PreviewXmlArgs; result: PreviewXmlCompra };
  preview_xml_nc_compra: { args: PreviewXmlArgs; result: PreviewXmlNcCompra };
  probar_conexion_servidor: { args: ProbarConexionServidorArgs; result: string };
  procesar_emails_pendientes: { args: SinArgs; result: RondaCorreos };
  process_restart: { args: SinArgs; result: null };
  productos_mas_vendidos: { args: ProductosMasVendidosArgs; result: ProductoResumen[] };
  productos_mas_vendidos_reporte: { args: MasVendidosArgs; result: ProductoVendido[] };
  rechazar_pago_cuenta: { args: RechazarPagoArgs; result: CuentaPorCobrarDetalle };
  recibir_transferencia: { args: RecibirTransferenciaArgs; result: null };
  refrescar_impresoras: { args: SinArgs; result: string[] };
  registrar_compra: { args: RegistrarCompraArgs; result: CompraConDetalles };
  registrar_deposito_cierre: { args: RegistrarDepositoCierreArgs; result: DepositoRegistrado };
  registrar_devolucion_compra: { args: RegistrarDevolucionArgs; result: DevolucionCompraRegistrada };
  registrar_ingreso_caja: { args: RegistrarIngresoCajaArgs; result: IngresoRegistrado };
  registrar_lote_caducidad: { args: RegistrarLoteCaducidadArgs; result: number };
  registrar_movimiento: { args: RegistrarMovimientoArgs; result: MovimientoInventario };
  registrar_nota_credito: { args: RegistrarNotaCreditoArgs; result: NotaCredito };
  registrar_pago_cuenta: { args: RegistrarPagoCuentaArgs; result: CuentaPorCobrar };
  registrar_pago_proveedor: { args: RegistrarPagoProveedorArgs; result: CuentaPorPagar };
  registrar_retencion: { args: RegistrarRetencionArgs; result: number };
  registrar_retiro: { args: RegistrarRetiroArgs; result: RetiroRegistrado };
  registrar_series: { args: RegistrarSeriesArgs; result: SeriesRegistradas };
  registrar_venta: { args: RegistrarVentaArgs; result: VentaCompleta };
  reintentar_operacion_offline: { args: DecisionArgs; result: null };
  reparar_anulacion_venta: { args: RepararAnulacionVentaArgs; result: ReparacionAnulacion };
  reparar_fechas_caducidad: { args: SinArgs; result: ReparacionFechasLotes };
  reporte_balance: { args: RangoResultadosArgs; result: ReporteBalance };
  reporte_cxc_detalle_cliente: { args: DetalleCxcArgs; result: FilaCxcDetalle[] };
  reporte_cxc_por_cliente: { args: SinArgs; result: FilaCxcPorCliente[] };
  reporte_cxp_detalle_proveedor: { args: DetalleCxpArgs; result: FilaCxpDetalle[] };
  reporte_cxp_por_proveedor: { args: CxpPorProveedorArgs; result: FilaCxpPorProveedor[] };
  reporte_inventario_valorizado: { args: InventarioValorizadoArgs; result: InventarioValorizadoReporte };
  reporte_iva_mensual: { args: IvaMensualArgs; result: unknown };
  reporte_kardex_multi: { args: KardexMultiArgs; result: KardexMulti };
  reporte_kardex_producto: { args: KardexProductoArgs; result: KardexProducto };
  reporte_productos_rentabilidad: { args: RentabilidadArgs; result: ProductoRentabilidad[] };
  reporte_utilidad: { args: RangoResultadosArgs; result: ReporteUtilidad };
  reporte_valuacion_inventario: { args: ValuacionArgs; result: ValuacionInventario };
  reporte_ventas_filtrable: { args: VentasFiltrableArgs; result: ReporteVentasFiltrable };
  reporte_ventas_filtros_disponibles: { args: RangoFiltrosArgs; result: FiltrosDisponibles };
  reporte_ventas_por_cajero: { args: VentasPorCajeroArgs; result: ReporteVentasPorCajero };
  reservar_secuenciales: { args: ReservarSecuencialesArgs; result: BloqueReservado };
  resetear_base_datos: { args: ResetearBaseDatosArgs; result: string };
  resolver_precio_producto: { args: ResolverPrecioProductoArgs; result: number };
  rest_abrir_pedido: { args: AbrirPedidoArgs; result: number };
  rest_actualizar_item_cantidad: { args: CantidadItemArgs; result: null };
  rest_actualizar_mesa: { args: MesaArgs; result: null };
  rest_actualizar_zona: { args: ZonaArgs; result: null };
  rest_agregar_item: { args: AgregarItemArgs; result: number };
  rest_cancelar_division: { args: PedidoIdArgs; result: null };
  rest_cancelar_pedido: { args: IdArgs; result: null };
  rest_cerrar_pedido: { args: CerrarPedidoArgs; result: ResultadoCobroPedido };
  rest_crear_mesa: { args: MesaArgs; result: number };
  rest_crear_zona: { args: ZonaArgs; result: number };
  rest_desunir_mesa: { args: DesunirMesaArgs; result: null };
  rest_dividir_cuenta: { args: DividirCuentaArgs; result: Subcuenta[] };
  rest_eliminar_item: { args: ItemIdArgs; result: null };
  rest_eliminar_mesa: { args: IdArgs; result: null };
  rest_eliminar_zona: { args: IdArgs; result: null };
  rest_enviar_cocina: { args: PedidoIdArgs; result: PedidoItem[] };
  rest_imprimir_comanda_cocina: { args: ComandaArgs; result: string };
  rest_imprimir_pre_cuenta: { args: PedidoIdArgs; result: string };
  rest_listar_abonos_holding_caja: { args: AbonosCajaArgs; result: AbonoHoldingCaja[] };
  rest_listar_items_cocina_pendientes: { args: SinArgs; result: ItemCocina[] };
  rest_listar_mesas_con_estado: { args: SinArgs; result: MesaEstado[] };
  rest_listar_mesas_libres_para_unir: { args: PedidoIdArgs; result: MesaExtra[] };
  rest_listar_pedidos_abiertos: { args: SinArgs; result: PedidoAbierto[] };
  rest_listar_subcuentas: { args: PedidoIdArgs; result: Subcuenta[] };
  rest_listar_zonas: { args: SinArgs; result: Zona[] };
  rest_marcar_item_cocina: { args: MarcarItemArgs; result: null };
  rest_marcar_subcuenta_cobrada: { args: CobrarSubcuentaArgs; result: ResultadoCobroSubcuenta };
  rest_obtener_pedido: { args: IdArgs; result: PedidoDetalle };
  rest_obtener_pedido_mesa: { args: MesaIdArgs; result: PedidoDetalle | null };
  rest_pedir_cuenta: { args: PedidoIdArgs; result: null };
  rest_producto_division_id: { args: SinArgs; result: number };
  rest_registrar_abono: { args: RegistrarAbonoArgs; result: PedidoDetalle };
  rest_unir_mesas: { args: UnirMesasArgs; result: null };
  rest_vista_division: { args: DividirCuentaArgs; result: VistaDivision };
  restaurar_respaldo: { args: RestaurarRespaldoArgs; result: string };
  resumen_acreedores: { args: ResumenAcreedoresArgs; result: ResumenAcreedor[] };
  resumen_deudores: { args: SinArgs; result: ResumenDeudor[] };
  resumen_diario: { args: ResumenDiarioArgs; result: ResumenDiario };
  resumen_diario_ayer: { args: SinArgs; result: ResumenDiario };
  resumen_fiados_pendientes: { args: SinArgs; result: number };
  resumen_gastos_rango: { args: ResumenGastosRangoArgs; result: ResumenGastos };
  resumen_guias_remision: { args: ResumenGuiasRemisionArgs; result: ResumenGuias };
  resumen_inventario: { args: SinArgs; result: ResumenInventario };
  resumen_periodo: { args: RangoArgs; result: ResumenPeriodo };
  resumen_sesion_caja: { args: SinArgs; result: ResumenDiario };
  salir_demo: { args: SinArgs; result: null };
  seguir_exportacion_terminal: { args: SeguirExportacionArgs; result: AvanceDeTerminal };
  series_disponibles: { args: SeriesDisponiblesArgs; result: SerieDisponible[] };
  sincronizar_cache_productos: { args: SincronizarArgs; result: number };
  st_abonos_por_venta: { args: VentaIdArgs; result: AbonoServicio[] };
  st_actualizar_item_orden: { args: ActualizarItemArgs; result: null };
  st_actualizar_marca: { args: MarcaArgs; result: null };
  st_actualizar_modelo: { args: ModeloArgs; result: null };
  st_actualizar_tipo_equipo: { args: TipoArgs; result: null };
  st_agregar_item_orden: { args: AgregarItemOrdenArgs; result: number };
  st_app_cambiar_estado: { args: CambiarEstadoArgs; result: null };
  st_app_crear_orden: { args: CrearOrdenAppArgs; result: OrdenCreadaApp };
  st_app_guardar_diagnostico: { args: DiagnosticoAppArgs; result: null };
  st_app_listar_ordenes: { args: SinArgs; result: OrdenesApp };
  st_app_obtener_orden: { args: IdArgs; result: OrdenAppDetalle };
  st_cancelar_orden: { args: CancelarOrdenArgs; result: ResultadoCancelacion };
  st_crear_marca: { args: MarcaArgs; result: number };
  st_crear_modelo: { args: ModeloArgs; result: number };
  st_crear_tipo_equipo: { args: TipoArgs; result: number };
  st_editar_abono: { args: EditarAbonoArgs; result: null };
  st_eliminar_abono: { args: AbonoIdArgs; result: null };
  st_eliminar_item_orden: { args: ItemOrdenIdArgs; result: null };
  st_eliminar_marca: { args: IdArgs; result: null };
  st_eliminar_modelo: { args: IdArgs; result: null };
  st_eliminar_tipo_equipo: { args: IdArgs; result: null };
  st_historial_filtrable: { args: HistorialArgs; result: HistorialServicio };
  st_listar_abonos: { args: OrdenIdArgs; result: AbonoServicio[] };
  st_listar_arbol_completo: { args: SinArgs; result: NodoTipo[] };
  st_listar_holdings_caja: { args: HoldingsCajaArgs; result: HoldingCaja[] };
  st_listar_items_orden: { args: OrdenIdArgs; result: ItemOrdenServicio[] };
  st_listar_marcas: { args: TipoEquipoIdArgs; result: Marca[] };
  st_listar_modelos: { args: MarcaIdArgs; result: Modelo[] };
  st_listar_tipos_equipo: { args: SinArgs; result: TipoEquipo[] };
  st_recibir_abono: { args: RecibirAbonoArgs; result: number };
  st_reporte_cancelaciones: { args: CancelacionesArgs; result: ReporteCancelaciones };
  st_reporte_garantias_activas: { args: SinArgs; result: ReporteGarantiasActivas };
  st_total_abonos_orden: { args: OrdenIdArgs; result: number };
  st_total_orden: { args: OrdenIdArgs; result: TotalesOrden };
  stock_combo: { args: StockComboArgs; result: number | null };
  stock_por_establecimiento: { args: StockPorEstablecimientoArgs; result: StockEstablecimiento[] };
  sugerir_por_chofer: { args: SugerirPorChoferArgs; result: SugerenciaTransporte[] };
  sugerir_por_placa: { args: SugerirPorPlacaArgs; result: SugerenciaTransporte[] };
  toggle_oauth_email_cuenta: { args: ToggleOauthArgs; result: null };
  total_retenciones_venta: { args: RetencionesVentaArgs; result: TotalesRetenciones };
  totales_acreedores: { args: SinArgs; result: TotalesAcreedores };
  totales_compras: { args: TotalesComprasArgs; result: TotalesCompras };
  totales_cxp_por_proveedor: { args: TotalesCxpArgs; result: TotalesCxp };
  totales_gastos_rango: { args: TotalesGastosArgs; result: TotalesGastos };
  totales_kardex_multi: { args: TotalesKardexMultiArgs; result: TotalesKardexMulti };
  totales_movimientos_bancarios: { args: PeriodoBancoArgs; result: TotalesMovimientosBancarios };
  ultima_operacion_de_la_caja: { args: SinArgs; result: UltimaOperacion | null };
  ultimas_ventas_dia: { args: UltimasVentasArgs; result: VentaReciente[] };
  updater_check: { args: SinArgs; result: ActualizacionDisponible | null };
  updater_download_and_install: { args: SinArgs; result: null };
  validar_clave_acceso_sri: { args: ValidarClaveAccesoSriArgs; result: ResultadoValidacionClave };
  ventas_por_dia: { args: RangoArgs; result: VentasDelDia[] };
  verificar_anulacion: { args: VerificarAnulacionArgs; result: VerificacionAnulacion };
  verificar_pin_admin: { args: VerificarPinAdminArgs; result: string };
  verificar_transferencia: { args: VerificarTransferenciaArgs; result: null };
  verificar_update_canal: { args: VerificarUpdateCanalArgs; result: string | null };
}

// The commands another machine of the shop's network may call: on a client
// terminal these go to the server, every other command runs here.
export const COMANDOS_DE_RED: ReadonlySet<string> = new Set<keyof Comandos>([
  'abrir_caja',
  'actualizar_orden_servicio',
  'agregar_imagen_orden',
  'alertas_stock_bajo',
  'anular_venta',
  'buscar_clientes',
  'buscar_ordenes_por_equipo',
  'buscar_productos',
  'buscar_proveedores',
  'calcular_devolucion',
  'cambiar_estado_orden',
  'cerrar_caja',
  'cerrar_sesion',
  'cobrar_orden_servicio',
  'confirmar_deposito',
  'crear_cliente',
  'crear_devolucion_interna',
  'crear_gasto',
  'crear_orden_servicio',
  'crear_proveedor',
  'eliminar_gasto',
  'eliminar_imagen_orden',
  'eliminar_orden_servicio',
  'emitir_factura_sri',
  'emitir_nota_credito_sri',
  'escanear_producto',
  'estado_operacion',
  'fecha_negocio',
  'guardar_config',
  'historial_descuadres_caja',
  'historial_movimientos_orden',
  'iniciar_sesion',
  'listar_categorias',
  'listar_clientes',
  'listar_combo_componentes',
  'listar_combo_grupos',
  'listar_compras',
  'listar_cuentas_banco',
  'listar_depositos_en_transito',
  'listar_establecimientos',
  'listar_eventos_caja',
  'listar_gastos_caja',
  'listar_gastos_dia',
  'listar_gastos_rango',
  'listar_grupos_compras',
  'listar_imagenes_orden',
  'listar_listas_precios',
  'listar_lotes_producto',
  'listar_movimientos',
  'listar_notas_credito',
  'listar_notas_credito_dia',
  'listar_notas_credito_sesion_caja',
  'listar_ordenes_servicio',
  'listar_productos',
  'listar_productos_catalogo',
  'listar_productos_tactil',
  'listar_puntos_emision',
  'listar_retenciones_venta',
  'listar_retiros_caja',
  'listar_sesiones_caja',
  'listar_unidades_producto',
  'listar_usuarios_login',
  'listar_ventas_dia',
  'listar_ventas_sesion_caja',
  'obtener_caja_abierta',
  'obtener_cliente',
  'obtener_compra',
  'obtener_config',
  'obtener_estado_sri',
  'obtener_exportacion',
  'obtener_nota_credito',
  'obtener_orden_servicio',
  'obtener_precios_producto',
  'obtener_producto',
  'obtener_proveedor',
  'obtener_reporte_caja',
  'obtener_resumen_caja',
  'obtener_sesion_actual',
  'obtener_ticket',
  'obtener_ultimo_cierre',
  'obtener_venta',
  'productos_mas_vendidos_reporte',
  'registrar_compra',
  'registrar_deposito_cierre',
  'registrar_ingreso_caja',
  'registrar_nota_credito',
  'registrar_retencion',
  'registrar_retiro',
  'registrar_venta',
  'reporte_cxc_detalle_cliente',
  'reporte_cxc_por_cliente',
  'reporte_cxp_detalle_proveedor',
  'reporte_cxp_por_proveedor',
  'reporte_inventario_valorizado',
  'reporte_kardex_multi',
  'reporte_kardex_producto',
  'reporte_valuacion_inventario',
  'reporte_ventas_filtrable',
  'reporte_ventas_filtros_disponibles',
  'reporte_ventas_por_cajero',
  'reservar_secuenciales',
  'resolver_precio_producto',
  'rest_abrir_pedido',
  'rest_actualizar_item_cantidad',
  'rest_agregar_item',
  'rest_cancelar_division',
  'rest_cancelar_pedido',
  'rest_cerrar_pedido',
  'rest_desunir_mesa',
  'rest_dividir_cuenta',
  'rest_eliminar_item',
  'rest_enviar_cocina',
  'rest_imprimir_comanda_cocina',
  'rest_imprimir_pre_cuenta',
  'rest_listar_abonos_holding_caja',
  'rest_listar_items_cocina_pendientes',
  'rest_listar_mesas_con_estado',
  'rest_listar_mesas_libres_para_unir',
  'rest_listar_pedidos_abiertos',
  'rest_listar_subcuentas',
  'rest_listar_zonas',
  'rest_marcar_item_cocina',
  'rest_marcar_subcuenta_cobrada',
  'rest_obtener_pedido',
  'rest_obtener_pedido_mesa',
  'rest_pedir_cuenta',
  'rest_registrar_abono',
  'rest_unir_mesas',
  'rest_vista_division',
  'resumen_gastos_rango',
  'resumen_inventario',
  'resumen_sesion_caja',
  'seguir_exportacion_terminal',
  'series_disponibles',
  'st_abonos_por_venta',
  'st_app_cambiar_estado',
  'st_app_crear_orden',
  'st_app_guardar_diagnostico',
  'st_app_listar_ordenes',
  'st_app_obtener_orden',
  'st_listar_holdings_caja',
  'st_listar_marcas',
  'st_listar_modelos',
  'st_listar_tipos_equipo',
  'st_reporte_cancelaciones',
  'st_reporte_garantias_activas',
  'total_retenciones_venta',
  'totales_compras',
  'totales_cxp_por_proveedor',
  'totales_gastos_rango',
  'totales_kardex_multi',
  'verificar_pin_admin',
]);

// The commands that check a PIN a person typed (under the shop's PIN limits).
export const COMANDOS_CON_PIN: ReadonlySet<string> = new Set<keyof Comandos>([
  'cerrar_caja',
  'convertir_guia_a_venta',
  'iniciar_sesion',
  'registrar_venta',
  'verificar_pin_admin',
]);

// The commands a client terminal keeps in its queue when the server cannot
// be reached; the bridge then answers the queued marker in place of the result.
export const COMANDOS_ENCOLABLES = [
  'abrir_caja',
  'registrar_venta',
] as const satisfies readonly (keyof Comandos)[];
export type ComandoEncolable = (typeof COMANDOS_ENCOLABLES)[number];

// The commands only the server does, on its data: a client terminal never
// runs them on its own. It sends those of COMANDOS_DE_RED to the server and
// refuses the rest.
export const COMANDOS_SOLO_SERVIDOR: ReadonlySet<string> = new Set<keyof Comandos>([
  'cerrar_caja',
  'confirmar_deposito',
  'crear_gasto',
  'historial_descuadres_caja',
  'listar_depositos_en_transito',
  'listar_eventos_caja',
  'listar_retiros_caja',
  'listar_sesiones_caja',
  'obtener_caja_abierta',
  'obtener_ultimo_cierre',
  'registrar_deposito_cierre',
  'registrar_ingreso_caja',
  'registrar_pago_cuenta',
  'registrar_retiro',
  'resumen_sesion_caja',
]);

// What each command needs of its caller; `permisos` are alternatives.
export type AccesoComando =
  | { readonly acceso: 'libre' }
  | { readonly acceso: 'sesion' }
  | { readonly acceso: 'permiso'; readonly permisos: readonly string[] }
  | { readonly acceso: 'admin' };

export const ACCESO_COMANDOS: { readonly [C in keyof Comandos]: AccesoComando } = {
  abrir_caja: { acceso: 'sesion' },
  activar_demo: { acceso: 'admin' },
  actualizar_categoria: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  actualizar_categoria_cliente: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  actualizar_cliente: { acceso: 'sesion' },
  actualizar_cuenta_banco: { acceso: 'admin' },
  actualizar_establecimiento: { acceso: 'admin' },
  actualizar_lista_precio: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  actualizar_orden_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  actualizar_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  actualizar_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  actualizar_punto_emision: { acceso: 'admin' },
  actualizar_secuencial: { acceso: 'admin' },
  actualizar_stock_establecimiento: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  actualizar_tipo_unidad: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  actualizar_usuario: { acceso: 'admin' },
  agregar_imagen_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  ajustar_cantidad_lote: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  ajustar_stock_lote: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  alertas_caducidad: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  alertas_pagos_vencidos: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  alertas_stock_bajo: { acceso: 'sesion' },
  anular_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  anular_venta: { acceso: 'permiso', permisos: ['crear_nota_credito', 'anular_ventas'] },
  app_eliminar_dispositivo: { acceso: 'admin' },
  app_generar_qr_emparejamiento: { acceso: 'admin' },
  app_listar_dispositivos: { acceso: 'admin' },
  app_revocar_dispositivo: { acceso: 'admin' },
  app_usuarios_habilitados: { acceso: 'admin' },
  aprender_placa_chofer: { acceso: 'sesion' },
  backup_cloud_gdrive: { acceso: 'admin' },
  backup_cloud_premium: { acceso: 'admin' },
  buscar_clientes: { acceso: 'sesion' },
  buscar_ordenes_por_equipo: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  buscar_productos: { acceso: 'sesion' },
  buscar_productos_offline: { acceso: 'libre' },
  buscar_proveedores: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  buscar_serie: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  calcular_devolucion: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  cambiar_ambiente_sri: { acceso: 'admin' },
  cambiar_estado_guia: { acceso: 'permiso', permisos: ['ver_guias'] },
  cambiar_estado_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  cambiar_password: { acceso: 'admin' },
  cancelar_exportacion: { acceso: 'sesion' },
  cargar_certificado_sri: { acceso: 'admin' },
  cargar_imagen_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  cargar_logo_negocio: { acceso: 'admin' },
  cerrar_caja: { acceso: 'sesion' },
  cerrar_sesion: { acceso: 'libre' },
  cobrar_orden_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  comandos_fuera_de_la_caja: { acceso: 'libre' },
  conectar_gdrive: { acceso: 'admin' },
  confirmar_deposito: { acceso: 'permiso', permisos: ['confirmar_depositos'] },
  confirmar_pago_cuenta: { acceso: 'permiso', permisos: ['ver_pagos_pendientes_admin'] },
  consultar_identificacion: { acceso: 'sesion' },
  contabilidad_anular_liquidacion_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_anular_nota_debito: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_anular_retencion: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_calcular_liquidacion_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_calcular_nota_debito: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_crear_liquidacion_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_crear_nota_debito: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_crear_retencion: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_emitir_liquidacion_compra_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_emitir_nota_debito_sri: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_emitir_retencion_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_enviar_email_doc: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_generar_ats: { acceso: 'admin' },
  contabilidad_generar_ride_liquidacion_pdf: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_generar_ride_nota_debito_pdf: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_generar_ride_pdf: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_guardar_config: { acceso: 'admin' },
  contabilidad_listar_liquidaciones_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_listar_notas_debito: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  contabilidad_listar_retenciones: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_obtener_config: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_obtener_retencion: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contabilidad_procesar_emails_doc: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  contar_cola_offline: { acceso: 'libre' },
  contar_pagos_pendientes: { acceso: 'permiso', permisos: ['ver_pagos_pendientes_admin'] },
  contar_transferencias_pendientes: { acceso: 'admin' },
  convertir_guia_a_venta: { acceso: 'sesion' },
  corregir_documento_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  crear_categoria: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  crear_categoria_cliente: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  crear_cliente: { acceso: 'sesion' },
  crear_cuenta_banco: { acceso: 'admin' },
  crear_devolucion_interna: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  crear_establecimiento: { acceso: 'admin' },
  crear_gasto: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  crear_lista_precio: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  crear_orden_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  crear_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  crear_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  crear_punto_emision: { acceso: 'admin' },
  crear_respaldo: { acceso: 'admin' },
  crear_tipo_unidad: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  crear_transferencia: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  crear_usuario: { acceso: 'admin' },
  desactivar_cuenta_banco: { acceso: 'admin' },
  descartar_operacion_offline: { acceso: 'libre' },
  desconectar_gdrive: { acceso: 'admin' },
  detalle_transferencias_pendientes: { acceso: 'admin' },
  devolver_serie: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  ejecutar_backup_cloud: { acceso: 'admin' },
  eliminar_borrador: { acceso: 'sesion' },
  eliminar_categoria: { acceso: 'permiso', permisos: ['eliminar_productos'] },
  eliminar_categoria_cliente: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  eliminar_direccion_cliente: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  eliminar_gasto: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  eliminar_imagen_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  eliminar_imagen_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  eliminar_logo_negocio: { acceso: 'admin' },
  eliminar_lote_caducidad: { acceso: 'permiso', permisos: ['gestionar_productos', 'gestionar_inventario'] },
  eliminar_oauth_email_cuenta: { acceso: 'admin' },
  eliminar_orden_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  eliminar_producto: { acceso: 'permiso', permisos: ['eliminar_productos'] },
  eliminar_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  eliminar_retencion: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  eliminar_tipo_unidad: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  eliminar_usuario: { acceso: 'admin' },
  emitir_factura_sri: { acceso: 'sesion' },
  emitir_facturas_lote_sri: { acceso: 'sesion' },
  emitir_guia_remision_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  emitir_nota_credito_sri: { acceso: 'sesion' },
  encolar_operacion: { acceso: 'libre' },
  enviar_al_servidor: { acceso: 'libre' },
  enviar_notificacion_sri: { acceso: 'sesion' },
  es_demo: { acceso: 'libre' },
  escanear_producto: { acceso: 'sesion' },
  establecer_lista_default: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  estado_backup_cloud: { acceso: 'admin' },
  estado_operacion: { acceso: 'sesion' },
  estado_secuenciales_offline: { acceso: 'libre' },
  estado_tokens_red: { acceso: 'admin' },
  exportar_clientes_excel: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  exportar_compras: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  exportar_cxp_por_proveedor: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_gastos_csv: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  exportar_inventario_csv: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  exportar_inventario_pdf: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_inventario_valorizado_csv: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_inventario_xlsx: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_kardex_csv: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  exportar_kardex_multi: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_plantilla_clientes: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  exportar_plantilla_productos: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  exportar_productos_excel: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  exportar_reporte_ventas: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_tabla_pdf: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_tabla_xlsx: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_valuacion_inventario: { acceso: 'permiso', permisos: ['ver_reportes'] },
  exportar_ventas_csv: { acceso: 'permiso', permisos: ['ver_reportes'] },
  fecha_negocio: { acceso: 'sesion' },
  forzar_marcar_transferencia_verificada: { acceso: 'admin' },
  generar_cotizacion_pdf: { acceso: 'sesion' },
  generar_etiquetas_pdf: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  generar_nota_venta_pdf: { acceso: 'sesion' },
  generar_ride_nc_pdf: { acceso: 'sesion' },
  generar_ride_pdf: { acceso: 'sesion' },
  generar_token_servidor: { acceso: 'admin' },
  guardar_archivo_texto: { acceso: 'permiso', permisos: ['ver_reportes'] },
  guardar_borrador: { acceso: 'sesion' },
  guardar_chofer: { acceso: 'sesion' },
  guardar_combo_estructura: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_config: { acceso: 'admin' },
  guardar_cotizacion: { acceso: 'sesion' },
  guardar_direccion_cliente: { acceso: 'sesion' },
  guardar_gdrive_tokens: { acceso: 'admin' },
  guardar_guia_remision: { acceso: 'sesion' },
  guardar_imagen_producto_b64: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_oauth_email_cuenta: { acceso: 'admin' },
  guardar_precios_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_presentaciones_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_producto_completo: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_secuenciales_reservados: { acceso: 'libre' },
  guardar_unidades_producto: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  guardar_vehiculo: { acceso: 'sesion' },
  guia_cambiar_despacho: { acceso: 'permiso', permisos: ['ver_guias'] },
  guia_guardar_datos_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  guia_obtener_datos_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  historial_descuadres_caja: { acceso: 'sesion' },
  historial_movimientos_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  historial_pagos_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  importar_clientes_excel: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  importar_productos_excel: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  importar_xml_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  imprimir_guia_remision_pdf: { acceso: 'sesion' },
  imprimir_orden_servicio_pdf: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  imprimir_reporte_caja: { acceso: 'sesion' },
  imprimir_reporte_caja_pdf: { acceso: 'sesion' },
  imprimir_ride: { acceso: 'sesion' },
  imprimir_ticket: { acceso: 'sesion' },
  imprimir_ticket_nc: { acceso: 'sesion' },
  imprimir_ticket_pdf: { acceso: 'sesion' },
  info_combo_resumen: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  iniciar_oauth_email_gmail: { acceso: 'admin' },
  iniciar_sesion: { acceso: 'libre' },
  leer_imagen_archivo: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  listar_categorias: { acceso: 'sesion' },
  listar_categorias_clientes: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  listar_categorias_simple: { acceso: 'sesion' },
  listar_choferes: { acceso: 'sesion' },
  listar_clientes: { acceso: 'permiso', permisos: ['gestionar_clientes'] },
  listar_cola_offline: { acceso: 'libre' },
  listar_combo_componentes: { acceso: 'sesion' },
  listar_combo_grupos: { acceso: 'sesion' },
  listar_compras: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  listar_cuentas_banco: { acceso: 'sesion' },
  listar_cuentas_pagar: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  listar_cuentas_pendientes: { acceso: 'sesion' },
  listar_depositos_en_transito: { acceso: 'sesion' },
  listar_devoluciones_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  listar_direcciones_cliente: { acceso: 'sesion' },
  listar_documentos_recientes: { acceso: 'sesion' },
  listar_establecimientos: { acceso: 'admin' },
  listar_eventos_caja: { acceso: 'sesion' },
  listar_gastos_caja: { acceso: 'sesion' },
  listar_gastos_dia: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  listar_gastos_rango: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  listar_grupos_compras: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  listar_guias_remision: { acceso: 'permiso', permisos: ['ver_guias', 'gestionar_compras'] },
  listar_imagenes_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  listar_impresoras: { acceso: 'admin' },
  listar_impresoras_cached: { acceso: 'admin' },
  listar_libro_movimientos: { acceso: 'permiso', permisos: ['ver_reportes'] },
  listar_listas_precios: { acceso: 'sesion' },
  listar_lotes_producto: { acceso: 'sesion' },
  listar_movimientos: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  listar_movimientos_bancarios: { acceso: 'permiso', permisos: ['ver_movimientos_bancarios'] },
  listar_notas_credito: { acceso: 'sesion' },
  listar_notas_credito_dia: { acceso: 'permiso', permisos: ['ver_reportes'] },
  listar_notas_credito_sesion_caja: { acceso: 'sesion' },
  listar_oauth_email_cuentas: { acceso: 'admin' },
  listar_ordenes_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  listar_pagos_pendientes_confirmacion: { acceso: 'permiso', permisos: ['ver_pagos_pendientes_admin'] },
  listar_pagos_venta: { acceso: 'sesion' },
  listar_presentaciones_producto: { acceso: 'sesion' },
  listar_presentaciones_unicas: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  listar_productos: { acceso: 'sesion' },
  listar_productos_catalogo: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  listar_productos_stock_negativo: { acceso: 'permiso', permisos: ['ver_reportes'] },
  listar_productos_tactil: { acceso: 'sesion' },
  listar_proveedores: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  listar_puntos_emision: { acceso: 'admin' },
  listar_respaldos: { acceso: 'admin' },
  listar_retenciones_venta: { acceso: 'sesion' },
  listar_retiros_caja: { acceso: 'sesion' },
  listar_series_producto: { acceso: 'permiso', permisos: ['gestionar_productos', 'gestionar_inventario'] },
  listar_sesiones_caja: { acceso: 'sesion' },
  listar_tipos_unidad: { acceso: 'permiso', permisos: ['gestionar_productos'] },
  listar_todos_lotes: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  listar_transferencias: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  listar_transferencias_verificacion: { acceso: 'admin' },
  listar_unidades_producto: { acceso: 'sesion' },
  listar_usuarios: { acceso: 'admin' },
  listar_usuarios_login: { acceso: 'libre' },
  listar_vehiculos: { acceso: 'sesion' },
  listar_ventas_dia: { acceso: 'permiso', permisos: ['ver_reportes'] },
  listar_ventas_periodo: { acceso: 'permiso', permisos: ['ver_reportes'] },
  listar_ventas_sesion_caja: { acceso: 'sesion' },
  listar_ventas_sin_autorizar: { acceso: 'sesion' },
  marcar_operacion_enviada: { acceso: 'libre' },
  marcar_operacion_error: { acceso: 'libre' },
  marcar_serie_vendida: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  obtener_caja_abierta: { acceso: 'sesion' },
  obtener_cliente: { acceso: 'sesion' },
  obtener_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  obtener_comprobante_pago: { acceso: 'sesion' },
  obtener_config: { acceso: 'libre' },
  obtener_cuenta_detalle: { acceso: 'sesion' },
  obtener_detalle_movimiento_bancario: { acceso: 'permiso', permisos: ['ver_movimientos_bancarios'] },
  obtener_emails_pendientes: { acceso: 'sesion' },
  obtener_escucha_red: { acceso: 'admin' },
  obtener_estado_sri: { acceso: 'admin' },
  obtener_exportacion: { acceso: 'sesion' },
  obtener_id_terminal: { acceso: 'libre' },
  obtener_nota_credito: { acceso: 'sesion' },
  obtener_orden_servicio: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  obtener_permisos_disponibles: { acceso: 'admin' },
  obtener_precios_producto: { acceso: 'sesion' },
  obtener_producto: { acceso: 'sesion' },
  obtener_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  obtener_reporte_caja: { acceso: 'sesion' },
  obtener_resumen_caja: { acceso: 'sesion' },
  obtener_ruta_db: { acceso: 'admin' },
  obtener_secuencial_offline: { acceso: 'libre' },
  obtener_secuenciales: { acceso: 'admin' },
  obtener_sesion_actual: { acceso: 'libre' },
  obtener_sesion_de_la_caja: { acceso: 'libre' },
  obtener_ticket: { acceso: 'sesion' },
  obtener_ultimo_cierre: { acceso: 'sesion' },
  obtener_venta: { acceso: 'sesion' },
  obtener_xml_firmado: { acceso: 'sesion' },
  obtener_xml_firmado_nc: { acceso: 'sesion' },
  preview_xml_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  preview_xml_nc_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  probar_conexion_servidor: { acceso: 'admin' },
  procesar_emails_pendientes: { acceso: 'sesion' },
  process_restart: { acceso: 'libre' },
  productos_mas_vendidos: { acceso: 'permiso', permisos: ['ver_reportes'] },
  productos_mas_vendidos_reporte: { acceso: 'permiso', permisos: ['ver_reportes'] },
  rechazar_pago_cuenta: { acceso: 'permiso', permisos: ['ver_pagos_pendientes_admin'] },
  recibir_transferencia: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  refrescar_impresoras: { acceso: 'admin' },
  registrar_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  registrar_deposito_cierre: { acceso: 'permiso', permisos: ['confirmar_depositos'] },
  registrar_devolucion_compra: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  registrar_ingreso_caja: { acceso: 'admin' },
  registrar_lote_caducidad: { acceso: 'permiso', permisos: ['gestionar_productos', 'gestionar_inventario'] },
  registrar_movimiento: { acceso: 'permiso', permisos: ['gestionar_inventario', 'gestionar_productos'] },
  registrar_nota_credito: { acceso: 'permiso', permisos: ['crear_nota_credito'] },
  registrar_pago_cuenta: { acceso: 'sesion' },
  registrar_pago_proveedor: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  registrar_retencion: { acceso: 'permiso', permisos: ['cobra_caja'] },
  registrar_retiro: { acceso: 'sesion' },
  registrar_series: { acceso: 'permiso', permisos: ['gestionar_productos', 'gestionar_inventario'] },
  registrar_venta: { acceso: 'sesion' },
  reintentar_operacion_offline: { acceso: 'libre' },
  reparar_anulacion_venta: { acceso: 'admin' },
  reparar_fechas_caducidad: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  reporte_balance: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_cxc_detalle_cliente: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_cxc_por_cliente: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_cxp_detalle_proveedor: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_cxp_por_proveedor: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_inventario_valorizado: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_iva_mensual: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_kardex_multi: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_kardex_producto: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_productos_rentabilidad: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_utilidad: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_valuacion_inventario: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_ventas_filtrable: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_ventas_filtros_disponibles: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reporte_ventas_por_cajero: { acceso: 'permiso', permisos: ['ver_reportes'] },
  reservar_secuenciales: { acceso: 'sesion' },
  resetear_base_datos: { acceso: 'admin' },
  resolver_precio_producto: { acceso: 'sesion' },
  rest_abrir_pedido: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_actualizar_item_cantidad: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_actualizar_mesa: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_actualizar_zona: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_agregar_item: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_cancelar_division: { acceso: 'permiso', permisos: ['divide_cuenta'] },
  rest_cancelar_pedido: { acceso: 'permiso', permisos: ['cancela_pedido'] },
  rest_cerrar_pedido: { acceso: 'sesion' },
  rest_crear_mesa: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_crear_zona: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_desunir_mesa: { acceso: 'permiso', permisos: ['une_mesas'] },
  rest_dividir_cuenta: { acceso: 'permiso', permisos: ['divide_cuenta'] },
  rest_eliminar_item: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_eliminar_mesa: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_eliminar_zona: { acceso: 'permiso', permisos: ['config_mesas'] },
  rest_enviar_cocina: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_imprimir_comanda_cocina: { acceso: 'permiso', permisos: ['atiende_mesas', 'imprime_comandas'] },
  rest_imprimir_pre_cuenta: { acceso: 'sesion' },
  rest_listar_abonos_holding_caja: { acceso: 'sesion' },
  rest_listar_items_cocina_pendientes: { acceso: 'sesion' },
  rest_listar_mesas_con_estado: { acceso: 'sesion' },
  rest_listar_mesas_libres_para_unir: { acceso: 'sesion' },
  rest_listar_pedidos_abiertos: { acceso: 'sesion' },
  rest_listar_subcuentas: { acceso: 'sesion' },
  rest_listar_zonas: { acceso: 'sesion' },
  rest_marcar_item_cocina: { acceso: 'permiso', permisos: ['ve_cocina'] },
  rest_marcar_subcuenta_cobrada: { acceso: 'sesion' },
  rest_obtener_pedido: { acceso: 'sesion' },
  rest_obtener_pedido_mesa: { acceso: 'sesion' },
  rest_pedir_cuenta: { acceso: 'permiso', permisos: ['atiende_mesas'] },
  rest_producto_division_id: { acceso: 'sesion' },
  rest_registrar_abono: { acceso: 'sesion' },
  rest_unir_mesas: { acceso: 'permiso', permisos: ['une_mesas'] },
  rest_vista_division: { acceso: 'permiso', permisos: ['divide_cuenta'] },
  restaurar_respaldo: { acceso: 'admin' },
  resumen_acreedores: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  resumen_deudores: { acceso: 'sesion' },
  resumen_diario: { acceso: 'permiso', permisos: ['ver_reportes'] },
  resumen_diario_ayer: { acceso: 'permiso', permisos: ['ver_reportes'] },
  resumen_fiados_pendientes: { acceso: 'sesion' },
  resumen_gastos_rango: { acceso: 'permiso', permisos: ['gestionar_gastos', 'ver_reportes'] },
  resumen_guias_remision: { acceso: 'permiso', permisos: ['ver_guias'] },
  resumen_inventario: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  resumen_periodo: { acceso: 'permiso', permisos: ['ver_reportes'] },
  resumen_sesion_caja: { acceso: 'sesion' },
  salir_demo: { acceso: 'admin' },
  seguir_exportacion_terminal: { acceso: 'sesion' },
  series_disponibles: { acceso: 'sesion' },
  sincronizar_cache_productos: { acceso: 'libre' },
  st_abonos_por_venta: { acceso: 'sesion' },
  st_actualizar_item_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_actualizar_marca: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_actualizar_modelo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_actualizar_tipo_equipo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_agregar_item_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_app_cambiar_estado: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  st_app_crear_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  st_app_guardar_diagnostico: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico'] },
  st_app_listar_ordenes: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_app_obtener_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_cancelar_orden: { acceso: 'permiso', permisos: ['cancelar_orden_servicio'] },
  st_crear_marca: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_crear_modelo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_crear_tipo_equipo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_editar_abono: { acceso: 'permiso', permisos: ['recibir_abonos_st'] },
  st_eliminar_abono: { acceso: 'permiso', permisos: ['recibir_abonos_st'] },
  st_eliminar_item_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_eliminar_marca: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_eliminar_modelo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_eliminar_tipo_equipo: { acceso: 'permiso', permisos: ['config_servicio_tecnico'] },
  st_historial_filtrable: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_abonos: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_arbol_completo: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_holdings_caja: { acceso: 'sesion' },
  st_listar_items_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_marcas: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_modelos: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_listar_tipos_equipo: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_recibir_abono: { acceso: 'permiso', permisos: ['recibir_abonos_st'] },
  st_reporte_cancelaciones: { acceso: 'permiso', permisos: ['ver_reportes'] },
  st_reporte_garantias_activas: { acceso: 'permiso', permisos: ['ver_reportes'] },
  st_total_abonos_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  st_total_orden: { acceso: 'permiso', permisos: ['gestionar_servicio_tecnico', 'ver_servicio_tecnico'] },
  stock_combo: { acceso: 'sesion' },
  stock_por_establecimiento: { acceso: 'permiso', permisos: ['gestionar_inventario'] },
  sugerir_por_chofer: { acceso: 'sesion' },
  sugerir_por_placa: { acceso: 'sesion' },
  toggle_oauth_email_cuenta: { acceso: 'admin' },
  total_retenciones_venta: { acceso: 'sesion' },
  totales_acreedores: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  totales_compras: { acceso: 'permiso', permisos: ['gestionar_compras', 'ver_reportes'] },
  totales_cxp_por_proveedor: { acceso: 'permiso', permisos: ['ver_reportes'] },
  totales_gastos_rango: { acceso: 'permiso', permisos: ['gestionar_gastos'] },
  totales_kardex_multi: { acceso: 'permiso', permisos: ['ver_reportes'] },
  totales_movimientos_bancarios: { acceso: 'permiso', permisos: ['ver_movimientos_bancarios'] },
  ultima_operacion_de_la_caja: { acceso: 'sesion' },
  ultimas_ventas_dia: { acceso: 'permiso', permisos: ['ver_reportes'] },
  updater_check: { acceso: 'libre' },
  updater_download_and_install: { acceso: 'libre' },
  validar_clave_acceso_sri: { acceso: 'permiso', permisos: ['gestionar_compras'] },
  ventas_por_dia: { acceso: 'permiso', permisos: ['ver_reportes'] },
  verificar_anulacion: { acceso: 'sesion' },
  verificar_pin_admin: { acceso: 'sesion' },
  verificar_transferencia: { acceso: 'admin' },
  verificar_update_canal: { acceso: 'libre' },
};
