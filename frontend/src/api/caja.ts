// The cash register: sessions, their summary, movements, deposits, history
// and the closing report.
import { invokeLocal, smartInvoke } from '../bridge';
import type { Caja, HistorialDescuadres, ResumenCaja, UltimoCierre } from './comandos.gen';
import { invocarSinDeclarar } from './sinDeclarar';

export type { Caja, HistorialDescuadres, ResumenCaja, UltimoCierre };

export interface MovimientoCaja {
  id: number;
  caja_id: number;
  monto: number;
  motivo?: string | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia?: string | null;
  usuario?: string | null;
  fecha: string;
  estado?: string | null;
  tipo?: string | null;
}

export interface GastoResumen {
  fecha: string;
  categoria?: string | null;
  descripcion?: string | null;
  monto: number;
}

// The summary of a session (the closing report's figures).
export interface ResumenCierreCaja {
  total_efectivo?: number;
  total_transferencia?: number;
  total_credito?: number;
  total_cobros_efectivo?: number;
  total_cobros_banco?: number;
  total_ingresos?: number;
  total_gastos?: number;
  total_retiros?: number;
  num_ventas?: number;
  num_ventas_transfer?: number;
  num_ventas_credito?: number;
  gastos_lista?: GastoResumen[];
  retiros?: MovimientoCaja[];
}

export interface CuentaBanco {
  id: number;
  nombre: string;
  numero_cuenta?: string | null;
}

export interface SesionCaja {
  id: number;
  fecha_apertura: string;
  fecha_cierre?: string | null;
  usuario_apertura?: string | null;
  usuario_cierre?: string | null;
  monto_inicial: number;
  monto_ventas: number;
  monto_esperado: number;
  monto_real?: number | null;
  diferencia?: number | null;
  estado: string;
  caja_anterior_id?: number | null;
  motivo_diferencia_apertura?: string | null;
  motivo_descuadre?: string | null;
  observacion?: string | null;
}

export interface EventoCaja {
  id: number;
  timestamp: string;
  evento: string;
  usuario?: string | null;
  motivo?: string | null;
}

export const obtenerCajaAbierta = () => smartInvoke('obtener_caja_abierta');
export const obtenerUltimoCierre = () => smartInvoke('obtener_ultimo_cierre');
// The screen's own view of the summary names its withdrawals with the session's movement type.
export const obtenerResumenCaja = async (cajaId: number) => (await smartInvoke('obtener_resumen_caja', { cajaId })) as unknown as ResumenCierreCaja;
export const listarRetirosCaja = async (cajaId: number) => ((await smartInvoke('listar_retiros_caja', { cajaId })) ?? []) as MovimientoCaja[];
export const abrirCaja = (montoInicial: number, motivoDiferencia: string | null) =>
  smartInvoke('abrir_caja', { montoInicial, motivoDiferencia, desglose: null });
export const cerrarCaja = (montoReal: number, observacion: string | null, motivoDescuadre: string | null, pinSupervisor: string | null) =>
  smartInvoke('cerrar_caja', { montoReal, observacion, motivoDescuadre, desglose: null, pinSupervisor });
export const registrarRetiro = (monto: number, motivo: string, bancoId: number | null, referencia: string | null) =>
  smartInvoke('registrar_retiro', { monto, motivo, bancoId, referencia });
export const registrarIngresoCaja = (monto: number, motivo: string) => smartInvoke('registrar_ingreso_caja', { monto, motivo });
export const confirmarDeposito = (retiroId: number, referencia: string, comprobanteImagen: string | null) =>
  smartInvoke('confirmar_deposito', { retiroId, referencia, comprobanteImagen });
export const registrarDepositoCierre = (cajaId: number, monto: number, bancoId: number, referencia: string | null) =>
  smartInvoke('registrar_deposito_cierre', { cajaId, monto, bancoId, referencia, comprobanteImagen: null });
export const listarDepositosEnTransito = async () => ((await smartInvoke('listar_depositos_en_transito')) ?? []) as MovimientoCaja[];
export const listarSesionesCaja = async (fechaDesde: string, fechaHasta: string) =>
  ((await smartInvoke('listar_sesiones_caja', { fechaDesde, fechaHasta, usuario: null, soloDescuadradas: null })) ?? []) as SesionCaja[];
export const historialDescuadresCaja = (fechaDesde: string, fechaHasta: string) =>
  smartInvoke('historial_descuadres_caja', { fechaDesde, fechaHasta });
export const listarEventosCaja = async (cajaId: number) => ((await smartInvoke('listar_eventos_caja', { cajaId })) ?? []) as EventoCaja[];

// Printing always runs on this machine, also on a client terminal.
export const imprimirReporteCaja = (cajaId: number, detallado: boolean) => invokeLocal('imprimir_reporte_caja', { cajaId, detallado });
export const imprimirReporteCajaPdf = async (cajaId: number) => String(await invokeLocal('imprimir_reporte_caja_pdf', { cajaId }));

// Commands of other areas the screen reads; a failure counts as an empty list.
export const listarCuentasBanco = async () => {
  try {
    const r = await invocarSinDeclarar('listar_cuentas_banco');
    return Array.isArray(r) ? (r as CuentaBanco[]) : [];
  } catch {
    return [];
  }
};
