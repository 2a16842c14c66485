// The restaurant's records as its screens name them, and how a table's guest
// pays. The screens call the restaurant's commands by name through the hook.
import type { CerrarPedidoArgs, CobrarSubcuentaArgs } from './comandos.gen';

export type {
  AbonoPedido,
  ItemCocina,
  Mesa,
  MesaEstado,
  MesaExtra,
  PedidoDetalle,
  PedidoItem,
  ResultadoCobroSubcuenta,
  Subcuenta,
  Zona,
} from './comandos.gen';

// How a table's guest pays: the arguments of a charge besides what is charged.
export type PagoMesa = Omit<CerrarPedidoArgs, 'pedidoId'> & Omit<CobrarSubcuentaArgs, 'subcuentaId'>;
