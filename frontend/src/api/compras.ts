// Purchases, suppliers and payables: purchases entered by hand or read from a
// supplier's invoice XML, their voids and returns, the suppliers, and what is
// owed to them with its payments.
import { comando } from '../bridge';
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
  (await comando('listar_compras', { fechaDesde, fechaHasta })) ?? [];
export const obtenerCompra = (id: number) => comando('obtener_compra', { id });
export const registrarCompra = (compra: NuevaCompra) => comando('registrar_compra', { compra });
export const anularCompra = (id: number, motivo: string | null) => comando('anular_compra', { id, motivo });

export const previewXmlCompra = (xmlContenido: string) => comando('preview_xml_compra', { xmlContenido });
export const importarXmlCompra = (input: ImportarXmlInput) => comando('importar_xml_compra', { input });
export const validarClaveAccesoSri = (claveAcceso: string) => comando('validar_clave_acceso_sri', { claveAcceso });

export const previewXmlNcCompra = (xmlContenido: string) => comando('preview_xml_nc_compra', { xmlContenido });
export const registrarDevolucionCompra = (input: NuevaDevolucionCompra) =>
  comando('registrar_devolucion_compra', { input });

// --- Suppliers ---------------------------------------------------------------------

export const listarProveedores = async () => (await comando('listar_proveedores')) ?? [];
export const buscarProveedores = async (termino: string) => (await comando('buscar_proveedores', { termino })) ?? [];
export const crearProveedor = (proveedor: Proveedor) => comando('crear_proveedor', { proveedor });
export const actualizarProveedor = (proveedor: Proveedor) => comando('actualizar_proveedor', { id: proveedor.id ?? 0, proveedor });
export const eliminarProveedor = (id: number) => comando('eliminar_proveedor', { id });
export const consultarIdentificacionProveedor = (identificacion: string) => comando('consultar_identificacion', { identificacion });

export const listarCuentasBancoCompras = async () => (await comando('listar_cuentas_banco')) ?? [];

// --- Payables ----------------------------------------------------------------------

export const resumenAcreedores = async () => (await comando('resumen_acreedores')) ?? [];
export const listarCuentasPagar = async (proveedorId: number | null) =>
  (await comando('listar_cuentas_pagar', { proveedorId })) ?? [];
export const historialPagosProveedor = async (cuentaId: number) =>
  (await comando('historial_pagos_proveedor', { cuentaId })) ?? [];
export const registrarPagoProveedor = (args: {
  cuentaId: number;
  monto: number;
  formaPago: string;
  numeroComprobante: string | null;
  observacion: string | null;
  bancoId: number | null;
}) => comando('registrar_pago_proveedor', args);
