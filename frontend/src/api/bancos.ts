// The bank ledger: the movements of the shop's accounts in a period, the
// detail of one movement, and the verification of a sale's transfer.
import { smartInvoke } from '../bridge';
import type { MovimientoBancario } from '../screens/Bancos/reglasBancos';

export type { MovimientoBancario };

// The detail of one movement: its fields depend on its type.
export type DetalleMovimiento = Record<string, unknown>;

export const listarMovimientosBancarios = async (bancoId: number | null, fechaDesde: string, fechaHasta: string) => {
  const r = await smartInvoke('listar_movimientos_bancarios', { bancoId, fechaDesde, fechaHasta });
  return Array.isArray(r) ? (r as MovimientoBancario[]) : [];
};
export const detalleMovimientoBancario = async (tipo: string, origenId: number) =>
  ((await smartInvoke('obtener_detalle_movimiento_bancario', { tipo, origenId })) ?? {}) as DetalleMovimiento;
export const verificarTransferencia = (origen: 'VENTA' | 'PAGO_MIXTO', origenId: number, aprobar: boolean, motivo: string | null) =>
  smartInvoke('verificar_transferencia', { origen, origenId, aprobar, motivo });
