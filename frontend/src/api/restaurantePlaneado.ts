// The restaurant's commands as the page calls them while the back end does
// not declare them yet. Each record here goes once comandos.gen.ts exports it
// (the command checker then refuses the copy), and the map below with it.
import type { SinArgs } from './comandos.gen';

export interface Zona {
  id?: number | null;
  nombre: string;
  color: string;
  orden: number;
  activa: boolean;
}

export interface Mesa {
  id?: number | null;
  zona_id?: number | null;
  nombre: string;
  capacidad: number;
  orden: number;
  activa: boolean;
}

export interface PedidoAbierto {
  id?: number | null;
  mesa_id: number;
  mesero_id?: number | null;
  mesero_nombre?: string | null;
  comensales: number;
  estado: string;
  observacion?: string | null;
  fecha_apertura?: string | null;
  fecha_cuenta?: string | null;
  fecha_cierre?: string | null;
  venta_id?: number | null;
}

export interface PedidoItem {
  id?: number | null;
  pedido_id: number;
  producto_id: number;
  producto_nombre?: string | null;
  cantidad: number;
  precio_unit: number;
  info_adicional?: string | null;
  enviado_cocina: boolean;
  estado_cocina: string;
  fecha_creacion?: string | null;
  fecha_envio_cocina?: string | null;
  destino_preparacion: string;
}

export interface MesaExtra {
  id: number;
  nombre: string;
  capacidad: number;
  zona_nombre?: string | null;
}

export interface AbonoPedido {
  id: number;
  monto: number;
  forma_pago: string;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia_pago?: string | null;
  estado: string;
  fecha: string;
  usuario_nombre?: string | null;
}

export interface PedidoDetalle {
  pedido: PedidoAbierto;
  items: PedidoItem[];
  mesa_nombre: string;
  zona_nombre?: string | null;
  subtotal: number;
  iva: number;
  total: number;
  mesas_extra: MesaExtra[];
  capacidad_total: number;
  total_abonado: number;
  saldo: number;
  abonos: AbonoPedido[];
}

export interface MesaEstado {
  id: number;
  zona_id?: number | null;
  zona_nombre?: string | null;
  zona_color?: string | null;
  nombre: string;
  capacidad: number;
  orden: number;
  estado: string;
  pedido_id?: number | null;
  mesero_nombre?: string | null;
  comensales?: number | null;
  total_actual: number;
  total_abonado: number;
  items_pendientes_cocina: number;
  fecha_apertura?: string | null;
  minutos_abierta?: number | null;
  mesa_principal_id?: number | null;
  mesa_principal_nombre?: string | null;
  mesas_unidas_count: number;
}

export interface ItemCocina {
  id: number;
  pedido_id: number;
  mesa_nombre: string;
  zona_nombre?: string | null;
  mesero_nombre?: string | null;
  producto_nombre: string;
  cantidad: number;
  info_adicional?: string | null;
  estado_cocina: string;
  fecha_envio_cocina?: string | null;
  minutos_en_cocina?: number | null;
}

export interface Subcuenta {
  id: number;
  pedido_id: number;
  numero: number;
  total: number;
  estado: string;
  forma_pago?: string | null;
  banco_id?: number | null;
  banco_nombre?: string | null;
  referencia_pago?: string | null;
  venta_id?: number | null;
  venta_numero?: string | null;
  fecha_cobro?: string | null;
}

export interface ResultadoCobroSubcuenta {
  todas_cobradas: boolean;
  pendientes: number;
}

type Id = { id: number };
type DePedido = { pedidoId: number };

export interface ComandosRestaurantePlaneados {
  rest_listar_zonas: { args: SinArgs; result: Zona[] };
  rest_crear_zona: { args: { zona: Zona }; result: number };
  rest_actualizar_zona: { args: { zona: Zona }; result: null };
  rest_eliminar_zona: { args: Id; result: null };
  rest_crear_mesa: { args: { mesa: Mesa }; result: number };
  rest_actualizar_mesa: { args: { mesa: Mesa }; result: null };
  rest_eliminar_mesa: { args: Id; result: null };
  rest_listar_mesas_con_estado: { args: SinArgs; result: MesaEstado[] };
  rest_abrir_pedido: {
    args: { mesaId: number; meseroId?: number | null; meseroNombre?: string | null; comensales?: number | null };
    result: number;
  };
  rest_obtener_pedido: { args: Id; result: PedidoDetalle };
  rest_cancelar_pedido: { args: Id; result: null };
  rest_agregar_item: { args: { pedidoId: number; productoId: number; cantidad: number; infoAdicional?: string | null }; result: number };
  rest_eliminar_item: { args: { itemId: number }; result: null };
  rest_enviar_cocina: { args: DePedido; result: PedidoItem[] };
  rest_listar_items_cocina_pendientes: { args: SinArgs; result: ItemCocina[] };
  rest_marcar_item_cocina: { args: { itemId: number; estado: string }; result: null };
  rest_pedir_cuenta: { args: DePedido; result: null };
  rest_cerrar_pedido: { args: { pedidoId: number; ventaId: number }; result: null };
  rest_registrar_abono: {
    args: { pedidoId: number; monto: number; formaPago: string; bancoId?: number | null; referenciaPago?: string | null };
    result: PedidoDetalle;
  };
  rest_imprimir_pre_cuenta: { args: DePedido; result: string };
  rest_imprimir_comanda_cocina: { args: { pedidoId: number; itemsIds?: number[] | null }; result: string };
  rest_unir_mesas: { args: { pedidoId: number; mesasIds: number[] }; result: null };
  rest_desunir_mesa: { args: { pedidoId: number; mesaId: number }; result: null };
  rest_listar_mesas_libres_para_unir: { args: DePedido; result: MesaExtra[] };
  rest_dividir_cuenta: { args: { pedidoId: number; nPartes: number }; result: Subcuenta[] };
  rest_listar_subcuentas: { args: DePedido; result: Subcuenta[] };
  rest_cancelar_division: { args: DePedido; result: null };
  rest_marcar_subcuenta_cobrada: {
    args: { subcuentaId: number; ventaId: number; formaPago: string; bancoId?: number | null; referenciaPago?: string | null };
    result: ResultadoCobroSubcuenta;
  };
  rest_producto_division_id: { args: SinArgs; result: number };
}
