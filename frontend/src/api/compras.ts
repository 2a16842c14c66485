// Purchases, suppliers and payables: purchases entered by hand or read from a
// supplier's invoice XML, their voids and returns, the suppliers, and what is
// owed to them with its payments.
import { smartInvoke } from '../bridge';
import type { ImportarXmlInput, NuevaCompra, NuevaDevolucionCompra, Proveedor } from './comandos.gen';

export type {
  Compra,
  CompraAnulada,
  CompraConDetalles,
  CompraDetalle,
  CuentaBanco,
  CuentaPorPagar,
  DevolucionCompraRegistrada,
  ImportacionXmlCompra,
  ImportarXmlInput,
  ItemCompra,
  ItemMapeado,
  ItemPreviewXml,
  NuevaCompra,
  NuevaDevolucionCompra,
  PagoProveedor,
  PreviewXmlCompra,
  PreviewXmlNcCompra,
  Proveedor,
  ResultadoValidacionClave,
  ResumenAcreedor,
} from './comandos.gen';

// --- Purchases ---------------------------------------------------------------------

export const listarCompras = async (fechaDesde: string, fechaHasta: string) =>
  (await smartInvoke('listar_compras', { fechaDesde, fechaHasta })) ?? [];
export const obtenerCompra = (id: number) => smartInvoke('obtener_compra', { id });
export const registrarCompra = (compra: NuevaCompra) => smartInvoke('registrar_compra', { compra });
export const anularCompra = (id: number, motivo: string | null) => smartInvoke('anular_compra', { id, motivo });

export const previewXmlCompra = (xmlContenido: string) => smartInvoke('preview_xml_compra', { xmlContenido });
export const importarXmlCompra = (input: ImportarXmlInput) => smartInvoke('importar_xml_compra', { input });
export const validarClaveAccesoSri = (claveAcceso: string) => smartInvoke('validar_clave_acceso_sri', { claveAcceso });

export const previewXmlNcCompra = (xmlContenido: string) => smartInvoke('preview_xml_nc_compra', { xmlContenido });
export const registrarDevolucionCompra = (input: NuevaDevolucionCompra) =>
  smartInvoke('registrar_devolucion_compra', { input });

// --- Suppliers ---------------------------------------------------------------------

export const listarProveedores = async () => (await smartInvoke('listar_proveedores')) ?? [];
export const buscarProveedores = async (termino: string) => (await smartInvoke('buscar_proveedores', { termino })) ?? [];
export const crearProveedor = (proveedor: Proveedor) => smartInvoke('crear_proveedor', { proveedor });
export const actualizarProveedor = (proveedor: Proveedor) => smartInvoke('actualizar_proveedor', { id: proveedor.id ?? 0, proveedor });
export const eliminarProveedor = (id: number) => smartInvoke('eliminar_proveedor', { id });
export const consultarIdentificacionProveedor = (identificacion: string) => smartInvoke('consultar_identificacion', { identificacion });

export const listarCuentasBancoCompras = async () => (await smartInvoke('listar_cuentas_banco')) ?? [];

// --- Payables ----------------------------------------------------------------------

export const resumenAcreedores = async () => (await smartInvoke('resumen_acreedores')) ?? [];
export const listarCuentasPagar = async (proveedorId: number | null) =>
  (await smartInvoke('listar_cuentas_pagar', { proveedorId })) ?? [];
export const historialPagosProveedor = async (cuentaId: number) =>
  (await smartInvoke('historial_pagos_proveedor', { cuentaId })) ?? [];
export const registrarPagoProveedor = (args: {
  cuentaId: number;
  monto: number;
  formaPago: string;
  numeroComprobante: string | null;
  observacion: string | null;
  bancoId: number | null;
}) => smartInvoke('registrar_pago_proveedor', args);
