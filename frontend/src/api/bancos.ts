// The bank ledger: the movements of the shop's accounts in a period, the
// detail of one movement, and the verification of a sale's transfer.
import { smartInvoke } from '../bridge';
import type { DetalleMovimientoBancario, MovimientoBancario } from './comandos.gen';

export type { DetalleMovimientoBancario, MovimientoBancario };

export const listarMovimientosBancarios = (bancoId: number | null, fechaDesde: string, fechaHasta: string) =>
  smartInvoke('listar_movimientos_bancarios', { bancoId, fechaDesde, fechaHasta });
// The detail of one movement: every type answers the same keys, those of the
// other types null.
export const detalleMovimientoBancario = (tipo: string, origenId: number) => smartInvoke('obtener_detalle_movimiento_bancario', { tipo, origenId });
export const verificarTransferencia = (origen: 'VENTA' | 'PAGO_MIXTO', origenId: number, aprobar: boolean, motivo: string | null) =>
  smartInvoke('verificar_transferencia', { origen, origenId, aprobar, motivo });
