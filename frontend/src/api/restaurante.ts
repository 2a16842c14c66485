// The restaurant's commands as its screens call them: each wrapper sends its
// command through the bridge (so a client terminal reaches the server) with
// the arguments it takes, an optional one sent as null when not given.
import { comando } from '../bridge';
import type { CerrarPedidoArgs, CobrarSubcuentaArgs, Mesa, Zona } from './comandos.gen';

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

export const rest = {
  listarZonas: () => comando('rest_listar_zonas'),
  crearZona: (zona: Zona) => comando('rest_crear_zona', { zona }),
  actualizarZona: (zona: Zona) => comando('rest_actualizar_zona', { zona }),
  eliminarZona: (id: number) => comando('rest_eliminar_zona', { id }),
  crearMesa: (mesa: Mesa) => comando('rest_crear_mesa', { mesa }),
  actualizarMesa: (mesa: Mesa) => comando('rest_actualizar_mesa', { mesa }),
  eliminarMesa: (id: number) => comando('rest_eliminar_mesa', { id }),
  listarMesasConEstado: () => comando('rest_listar_mesas_con_estado'),
  abrirPedido: (mesaId: number, meseroId?: number | null, meseroNombre?: string | null, comensales?: number | null) =>
    comando('rest_abrir_pedido', { mesaId, meseroId: meseroId ?? null, meseroNombre: meseroNombre ?? null, comensales: comensales ?? 1 }),
  obtenerPedido: (id: number) => comando('rest_obtener_pedido', { id }),
  cancelarPedido: (id: number) => comando('rest_cancelar_pedido', { id }),
  agregarItem: (pedidoId: number, productoId: number, cantidad: number, infoAdicional?: string | null) =>
    comando('rest_agregar_item', { pedidoId, productoId, cantidad, infoAdicional: infoAdicional ?? null }),
  eliminarItem: (itemId: number) => comando('rest_eliminar_item', { itemId }),
  enviarCocina: (pedidoId: number) => comando('rest_enviar_cocina', { pedidoId }),
  listarItemsCocinaPendientes: () => comando('rest_listar_items_cocina_pendientes'),
  marcarItemCocina: (itemId: number, estado: string) => comando('rest_marcar_item_cocina', { itemId, estado }),
  pedirCuenta: (pedidoId: number) => comando('rest_pedir_cuenta', { pedidoId }),
  // Charges the whole order as one sale (held partial payments included);
  // `pago` says how the rest is paid, `clave` makes a retry safe.
  cerrarPedido: (pedidoId: number, pago: PagoMesa) => comando('rest_cerrar_pedido', { pedidoId, ...pago }),
  registrarAbono: (pedidoId: number, monto: number, formaPago: string, bancoId?: number | null, referenciaPago?: string | null) =>
    comando('rest_registrar_abono', { pedidoId, monto, formaPago, bancoId: bancoId ?? null, referenciaPago: referenciaPago ?? null }),
  imprimirPreCuenta: (pedidoId: number) => comando('rest_imprimir_pre_cuenta', { pedidoId }),
  imprimirComandaCocina: (pedidoId: number, itemsIds?: number[] | null) =>
    comando('rest_imprimir_comanda_cocina', { pedidoId, itemsIds: itemsIds ?? null }),
  unirMesas: (pedidoId: number, mesasIds: number[]) => comando('rest_unir_mesas', { pedidoId, mesasIds }),
  desunirMesa: (pedidoId: number, mesaId: number) => comando('rest_desunir_mesa', { pedidoId, mesaId }),
  listarMesasLibresParaUnir: (pedidoId: number) => comando('rest_listar_mesas_libres_para_unir', { pedidoId }),
  dividirCuenta: (pedidoId: number, nPartes: number) => comando('rest_dividir_cuenta', { pedidoId, nPartes }),
  listarSubcuentas: (pedidoId: number) => comando('rest_listar_subcuentas', { pedidoId }),
  cancelarDivision: (pedidoId: number) => comando('rest_cancelar_division', { pedidoId }),
  // Charges one part of a split bill as its own sale.
  marcarSubcuentaCobrada: (subcuentaId: number, pago: PagoMesa) => comando('rest_marcar_subcuenta_cobrada', { subcuentaId, ...pago }),
  productoDivisionId: () => comando('rest_producto_division_id'),
};
