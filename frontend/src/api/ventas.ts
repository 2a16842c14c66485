// The sales list and the dashboard: sale rows of a day, a range or the cash
// session, their summaries, voids, credit notes and returns, electronic
// invoicing after the fact and the documents of an invoice.
import { comandoLocal, comando } from '../bridge';
import type { NotaCredito, TotalesRetenciones } from './comandos.gen';
import { estaConstruido, invocarSinDeclarar } from './sinDeclarar';

export type {
  NotaCredito,
  ProductoVendido,
  ResultadoEmisionSri,
  ResultadoLoteSri,
  ResumenDiario,
  ResumenPeriodo,
  StockBajo,
  Venta,
  VentaCompleta,
  VentaDetalle,
  VentaListada,
  VentaReciente,
  VentasDelDia,
} from './comandos.gen';
export type TotalesRetencion = TotalesRetenciones;

export interface NotaCreditoFila extends NotaCredito {
  venta_numero?: string | null;
  cliente_nombre?: string | null;
}

export interface LineaNotaCredito {
  id: number;
  nombre_producto?: string | null;
  cantidad: number;
  precio_unitario: number;
  subtotal: number;
}

export interface NotaCreditoDetalle extends NotaCreditoFila {
  usuario?: string | null;
  cliente_identificacion?: string | null;
  venta_tipo?: string | null;
  venta_total?: number | null;
  venta_forma_pago?: string | null;
  tipo_devolucion?: string | null;
  monto_efectivo_devuelto?: number | null;
  monto_transfer_devuelto?: number | null;
  monto_credito_devuelto?: number | null;
  retiro_caja_id?: number | null;
  detalles?: LineaNotaCredito[];
  items?: LineaNotaCredito[];
}

export interface ResultadoDevolucion {
  id: number;
  numero: string;
  total: number;
  monto_efectivo_devuelto?: number | null;
  monto_transfer_devuelto?: number | null;
  monto_credito_devuelto?: number | null;
  retiro_caja_creado_id?: number | null;
}

export interface ItemNota {
  producto_id: number;
  nombre_producto: string;
  cantidad: number;
  precio_unitario: number;
  descuento: number;
  iva_porcentaje: number;
  subtotal: number;
  devolver_stock: boolean;
}

export interface VentaSinAutorizar {
  id: number;
  numero: string;
  fecha: string;
  cliente_nombre?: string | null;
  estado_sri: string;
  total: number;
}

export interface Abono {
  fecha: string;
  forma_pago: string;
  banco_nombre?: string | null;
  monto: number;
}

async function lista<T>(p: Promise<unknown>): Promise<T[]> {
  const r = await p;
  return Array.isArray(r) ? (r as T[]) : [];
}

// --- Loading of the list and its figures ---------------------------------------------

export const listarVentasDia = (fecha: string) => comando('listar_ventas_dia', { fecha });
export const listarVentasSesionCaja = () => comando('listar_ventas_sesion_caja');
export const resumenSesionCaja = () => comando('resumen_sesion_caja');
export const listarVentasPeriodo = (fechaInicio: string, fechaFin: string) => comando('listar_ventas_periodo', { fechaInicio, fechaFin });
export const resumenDiario = (fecha: string) => comando('resumen_diario', { fecha });
export const resumenDiarioAyer = () => comando('resumen_diario_ayer');
export const resumenPeriodo = (fechaInicio: string, fechaFin: string) => comando('resumen_periodo', { fechaInicio, fechaFin });
export const ventasPorDia = (fechaInicio: string, fechaFin: string) => comando('ventas_por_dia', { fechaInicio, fechaFin });
export const productosMasVendidos = (fechaInicio: string, fechaFin: string, limite = 10) =>
  comando('productos_mas_vendidos_reporte', { fechaInicio, fechaFin, limite });
export const alertasStockBajo = () => comando('alertas_stock_bajo');
export const ultimasVentasDia = (limite = 5) => comando('ultimas_ventas_dia', { limite });
export const resumenFiadosPendientes = () => comando('resumen_fiados_pendientes');

export const listarNotasCreditoDia = (fecha: string) => lista<NotaCreditoFila>(comando('listar_notas_credito_dia', { fecha }));
export const listarNotasCreditoSesion = () => lista<NotaCreditoFila>(comando('listar_notas_credito_sesion_caja'));
export const listarNotasCredito = (fechaDesde: string, fechaHasta: string, estado: string | null) =>
  lista<NotaCreditoFila>(comando('listar_notas_credito', { fechaDesde, fechaHasta, estado }));
// The reply holds the note's header and its lines apart; the viewer reads them as one object.
export const obtenerNotaCredito = async (ncId: number): Promise<NotaCreditoDetalle> => {
  const r = await comando('obtener_nota_credito', { ncId });
  return { ...r.header, factura_numero: r.header.venta_numero, items: r.items } as NotaCreditoDetalle;
};

export const obtenerVenta = (id: number) => comando('obtener_venta', { id });

// Reads of other areas the detail dialog shows; a failure is the caller's.
export const abonosPorVenta = (ventaId: number): Promise<Abono[]> =>
  estaConstruido('st_abonos_por_venta') ? lista<Abono>(invocarSinDeclarar('st_abonos_por_venta', { ventaId })) : Promise.resolve([]);
export const totalRetencionesVenta = (ventaId: number) => comando('total_retenciones_venta', { ventaId });

// --- Voids, credit notes and returns ---------------------------------------------------

export const anularVenta = (ventaId: number, motivo: string, efectivoDevuelto: boolean) =>
  comando('anular_venta', { ventaId, motivo, efectivoDevuelto });
// What a note or return of `items` would credit, as registering it computes it
// (the sale's discount spread as its invoice spread it), and what is left to
// give back of each product.
export const calcularDevolucion = (ventaId: number, items: { producto_id: number; cantidad: number }[]) =>
  comando('calcular_devolucion', { ventaId, items });
export const crearDevolucionInterna = async (ventaId: number, motivo: string, items: ItemNota[]) =>
  (await comando('crear_devolucion_interna', {
    ventaId,
    motivo,
    items: items.map((i) => ({
      producto_id: i.producto_id,
      cantidad: i.cantidad,
      precio_unitario: i.precio_unitario,
      descuento: i.descuento,
      iva_porcentaje: i.iva_porcentaje,
      devolver_stock: i.devolver_stock,
    })),
  } as never)) as ResultadoDevolucion;
export const registrarNotaCredito = async (venta_id: number, motivo: string, items: ItemNota[]) =>
  (await comando('registrar_nota_credito', {
    nota: {
      venta_id,
      motivo,
      items: items.map((i) => ({
        producto_id: i.producto_id,
        nombre_producto: i.nombre_producto,
        cantidad: i.cantidad,
        precio_unitario: i.precio_unitario,
        descuento: i.descuento,
        iva_porcentaje: i.iva_porcentaje,
        subtotal: i.subtotal,
      })),
    },
  } as never)) as NotaCreditoFila;
// Sends a credit note to the tax authority.
export const emitirNotaCreditoSri = (ncId: number) => comando('emitir_nota_credito_sri', { ncId });

// --- Electronic invoicing ----------------------------------------------------------------

export const emitirFacturaSri = (ventaId: number, formaPagoCreditoSri?: string) =>
  comando('emitir_factura_sri', formaPagoCreditoSri ? { ventaId, formaPagoCreditoSri } : { ventaId });
export const emitirFacturasLote = (ventaIds: number[]) => comando('emitir_facturas_lote_sri', { ventaIds });
export const listarVentasSinAutorizar = (fechaDesde: string, fechaHasta: string, incluirRechazadas: boolean) =>
  lista<VentaSinAutorizar>(comando('listar_ventas_sin_autorizar', { fechaDesde, fechaHasta, incluirRechazadas }));
export const obtenerXmlFirmado = (ventaId: number) => comando('obtener_xml_firmado', { ventaId });
export const obtenerXmlFirmadoNc = (ncId: number) => comando('obtener_xml_firmado_nc', { ncId });
export const procesarEmailsPendientes = () => comando('procesar_emails_pendientes');
export const enviarNotificacionSri = (ventaId: number, email: string) => comando('enviar_notificacion_sri', { ventaId, email });

// Documents open on this machine, also on a client terminal.
export const imprimirRide = (ventaId: number) => comandoLocal('imprimir_ride', { ventaId });
export const generarRideNcPdf = (ncId: number) => comandoLocal('generar_ride_nc_pdf', { ncId });
export const imprimirTicket = (ventaId: number) => comandoLocal('imprimir_ticket', { ventaId });
export const imprimirTicketPdf = (ventaId: number) => comandoLocal('imprimir_ticket_pdf', { ventaId });
export const imprimirTicketNc = (ncId: number) => comandoLocal('imprimir_ticket_nc', { ncId });
