// The cash register. The cash screen's calls live here while that screen is
// being reorganised; every other command of the cash area is called as
// `comando('nombre', args)`.
import { comando, comandoLocal } from '../bridge';

export type { Caja, DepositoEnTransito, EventoCaja, HistorialDescuadres, MovimientoCaja, ResumenCaja, ResumenCierreCaja, SesionCajaHistorial, UltimoCierre } from './comandos.gen';
export type { CuentaBancoGuardada as CuentaBanco } from './bancos';
export { listarCuentasBanco } from './bancos';

export const obtenerCajaAbierta = () => comando('obtener_caja_abierta');
export const obtenerUltimoCierre = () => comando('obtener_ultimo_cierre');
export const obtenerResumenCaja = (cajaId: number) => comando('obtener_resumen_caja', { cajaId });
export const listarRetirosCaja = (cajaId: number) => comando('listar_retiros_caja', { cajaId });
export const abrirCaja = (montoInicial: number, motivoDiferencia: string | null) =>
  comando('abrir_caja', { montoInicial, motivoDiferencia, desglose: null });
export const cerrarCaja = (montoReal: number, observacion: string | null, motivoDescuadre: string | null, pinSupervisor: string | null) =>
  comando('cerrar_caja', { montoReal, observacion, motivoDescuadre, desglose: null, pinSupervisor });
export const registrarRetiro = (monto: number, motivo: string, bancoId: number | null, referencia: string | null) =>
  comando('registrar_retiro', { monto, motivo, bancoId, referencia });
export const registrarIngresoCaja = (monto: number, motivo: string) => comando('registrar_ingreso_caja', { monto, motivo });
export const confirmarDeposito = (retiroId: number, referencia: string, comprobanteImagen: string | null) =>
  comando('confirmar_deposito', { retiroId, referencia, comprobanteImagen });
export const registrarDepositoCierre = (cajaId: number, monto: number, bancoId: number, referencia: string | null) =>
  comando('registrar_deposito_cierre', { cajaId, monto, bancoId, referencia, comprobanteImagen: null });
export const listarSesionesCaja = (fechaDesde: string, fechaHasta: string) =>
  comando('listar_sesiones_caja', { fechaDesde, fechaHasta, usuario: null, soloDescuadradas: null });
export const historialDescuadresCaja = (fechaDesde: string, fechaHasta: string) => comando('historial_descuadres_caja', { fechaDesde, fechaHasta });
export const listarEventosCaja = (cajaId: number) => comando('listar_eventos_caja', { cajaId });

// Printing always runs on this machine, also on a client terminal.
export const imprimirReporteCaja = (cajaId: number, detallado: boolean) => comandoLocal('imprimir_reporte_caja', { cajaId, detallado });
export const imprimirReporteCajaPdf = (cajaId: number) => comandoLocal('imprimir_reporte_caja_pdf', { cajaId });
