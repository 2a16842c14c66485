// The bank ledger: the movements of the shop's accounts in a period, the
// detail of one movement, and the verification of a sale's transfer.
import { comando } from '../bridge';
import type { DetalleMovimientoBancario, MovimientoBancario } from './comandos.gen';

export type { DetalleMovimientoBancario, MovimientoBancario };

export const listarMovimientosBancarios = (bancoId: number | null, fechaDesde: string, fechaHasta: string) =>
  comando('listar_movimientos_bancarios', { bancoId, fechaDesde, fechaHasta });
// The detail of one movement: every type answers the same keys, those of the
// other types null.
export const detalleMovimientoBancario = (tipo: string, origenId: number) => comando('obtener_detalle_movimiento_bancario', { tipo, origenId });
export const verificarTransferencia = (origen: 'VENTA' | 'PAGO_MIXTO', origenId: number, aprobar: boolean, motivo: string | null) =>
  comando('verificar_transferencia', { origen, origenId, aprobar, motivo });
// The owners of a payment voucher, by the movement types' names; the
// verification list names a mixed sale's transfer part PAGO_MIXTO.
export type DuenoComprobante = 'VENTA' | 'PAGO_VENTA' | 'PAGO_MIXTO' | 'COBRO_CREDITO' | 'RETIRO_CAJA';
// The voucher picture of one payment as an image address. The listings only
// say whether there is one (`tiene_comprobante`); a screen asks for the
// picture when the person opens it.
export const obtenerComprobantePago = (tipo: DuenoComprobante, id: number) => comando('obtener_comprobante_pago', { tipo, id });
