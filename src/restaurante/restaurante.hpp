#pragma once
// The restaurant: zones and tables, one order per table with its lines, the
// kitchen queue, tables joined to an order, advance payments held until the
// order is charged, split bills and their charge, pre-bills and kitchen
// tickets.
//
// The operations the mobile API needs as well (the table map, the order
// detail, lines, kitchen hand-off, joining, advances, the charge of an order
// and of a part of a split bill) are the functions below, each taking the
// caller's context; the commands are thin wrappers over them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "app/registry.hpp"
#include "catalogo/series.hpp"
#include "records/record.hpp"
#include "records/ventas.hpp"

namespace pos {

// ---------------------------------------------------------------- records

// A dining zone, as listed and as the set-up screen sends it.
struct Zona {
  std::optional<int64_t> id;
  std::string nombre;
  std::string color = "#3b82f6";
  int32_t orden = 0;
  bool activa = true;
  POS_RECORD(Zona, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_DEF(color), POS_DEF(orden), POS_DEF(activa))
};

// A table as the set-up screen sends it.
struct Mesa {
  std::optional<int64_t> id;
  std::optional<int64_t> zona_id;
  std::string nombre;
  int32_t capacidad = 4;
  int32_t orden = 0;
  bool activa = true;
  POS_RECORD(Mesa, POS_ALL, POS_OPT(id), POS_OPT(zona_id), POS_REQ(nombre), POS_DEF(capacidad), POS_DEF(orden),
             POS_DEF(activa))
};

// What an order's state lets a person do now, as the back end decides it
// (restaurante::acciones_pedido): the order panel offers exactly these, and
// each command refuses what the rule withholds. `cambiar_items`: add, change
// or take off lines; `unir_mesas`: join and unjoin tables; `abonar`: take an
// advance; `cobrar`: charge the whole order as one sale; `reimprimir_cuenta`:
// the bill was asked for and printed, so it is printed again.
struct AccionesPedido {
  bool cambiar_items = false;
  bool enviar_cocina = false;
  bool pedir_cuenta = false;
  bool unir_mesas = false;
  bool abonar = false;
  bool dividir = false;
  bool cancelar_division = false;
  bool cobrar = false;
  bool cancelar = false;
  bool reimprimir_cuenta = false;
  POS_RECORD(AccionesPedido, POS_ALL, POS_REQ(cambiar_items), POS_REQ(enviar_cocina), POS_REQ(pedir_cuenta),
             POS_REQ(unir_mesas), POS_REQ(abonar), POS_REQ(dividir), POS_REQ(cancelar_division), POS_REQ(cobrar),
             POS_REQ(cancelar), POS_REQ(reimprimir_cuenta))
};

// What a line allows: `quitar`, taking it off the order.
struct AccionesItem {
  bool quitar = false;
  POS_RECORD(AccionesItem, POS_ALL, POS_REQ(quitar))
};

// What a part of a split bill allows: `cobrar`, charging it; and whether that
// charge also closes the order and frees its table (`libera_mesa`: it is the
// last part still to be charged), so the charge dialog says what will happen.
struct AccionesSubcuenta {
  bool cobrar = false;
  bool libera_mesa = false;
  POS_RECORD(AccionesSubcuenta, POS_ALL, POS_REQ(cobrar), POS_DEF(libera_mesa))
};

// What a table allows: `abrir_pedido`, opening an order on it; `eliminar`,
// taking it out of service (deleting or deactivating it).
struct AccionesMesa {
  bool abrir_pedido = false;
  bool eliminar = false;
  POS_RECORD(AccionesMesa, POS_ALL, POS_REQ(abrir_pedido), POS_REQ(eliminar))
};

// One order, whatever its state.
struct PedidoAbierto {
  std::optional<int64_t> id;
  int64_t mesa_id = 0;
  std::optional<int64_t> mesero_id;
  std::optional<std::string> mesero_nombre;
  int32_t comensales = 1;
  std::string estado;
  std::optional<std::string> observacion;
  std::optional<std::string> fecha_apertura;
  std::optional<std::string> fecha_cuenta;
  std::optional<std::string> fecha_cierre;
  std::optional<int64_t> venta_id;
  POS_RECORD(PedidoAbierto, POS_ALL, POS_OPT(id), POS_REQ(mesa_id), POS_OPT(mesero_id), POS_OPT(mesero_nombre),
             POS_REQ(comensales), POS_REQ(estado), POS_OPT(observacion), POS_OPT(fecha_apertura), POS_OPT(fecha_cuenta),
             POS_OPT(fecha_cierre), POS_OPT(venta_id))
};

// One order line with its product's name and preparation station. `acciones`
// comes with the order's detail and is left out elsewhere.
struct PedidoItem {
  std::optional<int64_t> id;
  int64_t pedido_id = 0;
  int64_t producto_id = 0;
  std::optional<std::string> producto_nombre;
  double cantidad = 0;
  double precio_unit = 0;
  std::optional<std::string> info_adicional;
  bool enviado_cocina = false;
  std::string estado_cocina;
  std::optional<std::string> fecha_creacion;
  std::optional<std::string> fecha_envio_cocina;
  std::string destino_preparacion = "COCINA";
  std::optional<AccionesItem> acciones;
  bool requiere_serie = false;  // sold by serial: its charge asks for one serial per unit
  POS_RECORD(PedidoItem, POS_ALL, POS_OPT(id), POS_REQ(pedido_id), POS_REQ(producto_id), POS_OPT(producto_nombre),
             POS_REQ(cantidad), POS_REQ(precio_unit), POS_OPT(info_adicional), POS_REQ(enviado_cocina),
             POS_REQ(estado_cocina), POS_OPT(fecha_creacion), POS_OPT(fecha_envio_cocina), POS_REQ(destino_preparacion),
             POS_OPT(acciones), POS_DEF(requiere_serie))
};

// A table joined to an order, or a free table offered for joining.
struct MesaExtra {
  int64_t id = 0;
  std::string nombre;
  int32_t capacidad = 0;
  std::optional<std::string> zona_nombre;
  POS_RECORD(MesaExtra, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(capacidad), POS_OPT(zona_nombre))
};

// One advance payment of an order: "HOLDING" while held, "APLICADO" once a
// sale took it, "DEVUELTO" once given back with a cancelled order.
struct AbonoPedido {
  int64_t id = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia_pago;
  std::string estado;
  std::string fecha;
  std::optional<std::string> usuario_nombre;
  POS_RECORD(AbonoPedido, POS_ALL, POS_REQ(id), POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(banco_id),
             POS_OPT(banco_nombre), POS_OPT(referencia_pago), POS_REQ(estado), POS_REQ(fecha), POS_OPT(usuario_nombre))
};

// An order with everything its screens and printouts need. `subtotal`, `iva`
// and `total` are those of the sale that charging the order registers (each
// line at its price and VAT rate); `saldo` is what is still owed after the
// held advances; `acciones` what the order allows now.
struct PedidoDetalle {
  PedidoAbierto pedido;
  std::vector<PedidoItem> items;
  std::string mesa_nombre;
  std::optional<std::string> zona_nombre;
  double subtotal = 0;
  double iva = 0;
  double total = 0;
  std::vector<MesaExtra> mesas_extra;
  int32_t capacidad_total = 0;
  double total_abonado = 0;
  double saldo = 0;
  std::vector<AbonoPedido> abonos;
  std::optional<AccionesPedido> acciones;
  POS_RECORD(PedidoDetalle, POS_ALL, POS_REQ(pedido), POS_REQ(items), POS_REQ(mesa_nombre), POS_OPT(zona_nombre),
             POS_REQ(subtotal), POS_REQ(iva), POS_REQ(total), POS_REQ(mesas_extra), POS_REQ(capacidad_total),
             POS_REQ(total_abonado), POS_REQ(saldo), POS_REQ(abonos), POS_OPT(acciones))
};

// One active table on the table map, with what it allows.
struct MesaEstado {
  int64_t id = 0;
  std::optional<int64_t> zona_id;
  std::optional<std::string> zona_nombre;
  std::optional<std::string> zona_color;
  std::string nombre;
  int32_t capacidad = 0;
  int32_t orden = 0;
  std::string estado;
  std::optional<int64_t> pedido_id;
  std::optional<std::string> mesero_nombre;
  std::optional<int32_t> comensales;
  double total_actual = 0;
  double total_abonado = 0;
  int32_t items_pendientes_cocina = 0;
  std::optional<std::string> fecha_apertura;
  std::optional<int64_t> minutos_abierta;
  std::optional<int64_t> mesa_principal_id;
  std::optional<std::string> mesa_principal_nombre;
  int32_t mesas_unidas_count = 0;
  std::optional<AccionesMesa> acciones;
  POS_RECORD(MesaEstado, POS_ALL, POS_REQ(id), POS_OPT(zona_id), POS_OPT(zona_nombre), POS_OPT(zona_color),
             POS_REQ(nombre), POS_REQ(capacidad), POS_REQ(orden), POS_REQ(estado), POS_OPT(pedido_id),
             POS_OPT(mesero_nombre), POS_OPT(comensales), POS_REQ(total_actual), POS_REQ(total_abonado),
             POS_REQ(items_pendientes_cocina), POS_OPT(fecha_apertura), POS_OPT(minutos_abierta),
             POS_OPT(mesa_principal_id), POS_OPT(mesa_principal_nombre), POS_REQ(mesas_unidas_count),
             POS_OPT(acciones))
};

// One line of the kitchen queue.
struct ItemCocina {
  int64_t id = 0;
  int64_t pedido_id = 0;
  std::string mesa_nombre;
  std::optional<std::string> zona_nombre;
  std::optional<std::string> mesero_nombre;
  std::string producto_nombre;
  double cantidad = 0;
  std::optional<std::string> info_adicional;
  std::string estado_cocina;
  std::optional<std::string> fecha_envio_cocina;
  std::optional<int64_t> minutos_en_cocina;
  POS_RECORD(ItemCocina, POS_ALL, POS_REQ(id), POS_REQ(pedido_id), POS_REQ(mesa_nombre), POS_OPT(zona_nombre),
             POS_OPT(mesero_nombre), POS_REQ(producto_nombre), POS_REQ(cantidad), POS_OPT(info_adicional),
             POS_REQ(estado_cocina), POS_OPT(fecha_envio_cocina), POS_OPT(minutos_en_cocina))
};

// The units of a product sold by serial that a part of a split bill sells
// whole: its charge asks for one serial for each.
struct UnidadesPorSerieParte {
  int64_t producto_id = 0;
  std::string nombre;
  double unidades = 0;
  POS_RECORD(UnidadesPorSerieParte, POS_ALL, POS_REQ(producto_id), POS_REQ(nombre), POS_REQ(unidades))
};

// One part of a split bill: `total` is what the guest pays for it;
// `acciones` what the part allows now; `por_serie` the units sold by serial
// its sale takes, by product.
struct Subcuenta {
  int64_t id = 0;
  int64_t pedido_id = 0;
  int32_t numero = 0;
  double total = 0;
  std::string estado;
  std::optional<std::string> forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia_pago;
  std::optional<int64_t> venta_id;
  std::optional<std::string> venta_numero;
  std::optional<std::string> fecha_cobro;
  std::optional<AccionesSubcuenta> acciones;
  std::vector<UnidadesPorSerieParte> por_serie;
  POS_RECORD(Subcuenta, POS_ALL, POS_REQ(id), POS_REQ(pedido_id), POS_REQ(numero), POS_REQ(total), POS_REQ(estado),
             POS_OPT(forma_pago), POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(referencia_pago), POS_OPT(venta_id),
             POS_OPT(venta_numero), POS_OPT(fecha_cobro), POS_OPT(acciones), POS_REQ(por_serie))
};

// The answer of charging a part: whether none is left pending, how many
// are, and the sale that charged this part (none for a part of 0.00).
struct ResultadoCobroSubcuenta {
  bool todas_cobradas = false;
  int32_t pendientes = 0;
  std::optional<int64_t> venta_id;
  std::optional<std::string> venta_numero;
  POS_RECORD(ResultadoCobroSubcuenta, POS_ALL, POS_REQ(todas_cobradas), POS_REQ(pendientes), POS_OPT(venta_id),
             POS_OPT(venta_numero))
};

// The answer of charging a whole order: its sale, what the held advances
// paid of it and the change given on the rest.
struct ResultadoCobroPedido {
  int64_t venta_id = 0;
  std::string venta_numero;
  double total = 0;
  double abonos_aplicados = 0;
  double cambio = 0;
  POS_RECORD(ResultadoCobroPedido, POS_ALL, POS_REQ(venta_id), POS_REQ(venta_numero), POS_REQ(total),
             POS_REQ(abonos_aplicados), POS_REQ(cambio))
};

// One advance still held in a cash session.
struct AbonoHoldingCaja {
  int64_t id = 0;
  int64_t pedido_id = 0;
  std::string mesa_nombre;
  double monto = 0;
  std::string forma_pago;
  std::string fecha;
  POS_RECORD(AbonoHoldingCaja, POS_ALL, POS_REQ(id), POS_REQ(pedido_id), POS_REQ(mesa_nombre), POS_REQ(monto),
             POS_REQ(forma_pago), POS_REQ(fecha))
};

// How the guest pays what an order (or a part) still owes after its
// advances. `clave` makes a retry safe: a charge sent again with the same
// key answers the first charge's result and registers nothing.
struct PagoCobroMesa {
  std::string forma_pago = "EFECTIVO";
  double monto_recibido = 0;  // cash handed over; 0 means the exact amount
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::vector<PagoMixto>> pagos;  // the rest paid in several forms
  std::optional<int64_t> cliente_id;
  std::string tipo_documento = "NOTA_VENTA";
  std::optional<std::string> clave;
  // The serials of the units of products sold by serial, per product.
  std::optional<std::vector<series::SeriesDeProducto>> series;
};

// ---------------------------------------------------------------- operations

// The table map: every active table with the order shown on it. Cancels
// first the open orders opened more than a day ago that never got a line,
// giving back their held advances. Takes the Database lock.
Result<std::vector<MesaEstado>> consultar_mapa_mesas(Context& ctx);

// One order in any state with its lines, joined tables, advances, totals
// and balance; "Pedido no encontrado" when there is none. Takes the lock.
Result<PedidoDetalle> cargar_pedido_detalle(Context& ctx, int64_t pedido_id);
// The same on a connection the caller has locked.
Result<PedidoDetalle> cargar_pedido_detalle(Conn& c, int64_t pedido_id);

// The detail as the command boundary writes it (every field, nulls
// included), for callers that answer JSON of their own.
inline json serializar_pedido_detalle(const PedidoDetalle& d) { return rec::write(d); }

// Opens an order on a free active table; its id.
Result<int64_t> abrir_pedido(Context& ctx, int64_t mesa_id, std::optional<int64_t> mesero_id,
                             std::optional<std::string> mesero_nombre, std::optional<int32_t> comensales);
// ABIERTO -> CUENTA_PEDIDA (again on CUENTA_PEDIDA changes nothing).
Result<void> pedir_cuenta(Context& ctx, int64_t pedido_id);
// An open order without charged parts -> CANCELADO; its held advances are given back.
Result<void> cancelar_pedido(Context& ctx, int64_t pedido_id);

// The name of a table whose open order holds a line of the product, or
// nothing. Caller holds the lock.
std::optional<std::string> mesa_con_producto_en_pedido(Conn& c, int64_t producto_id);

// The catalogue's refusal to delete a product an open table order holds (its
// bill reads the lines through the product: deleting it would drop the dish
// from what the table is charged), or nothing. register_restaurante hands it
// to the catalogue (impedir_borrado_de_producto). Caller holds the lock.
std::optional<std::string> producto_en_pedido_abierto(Conn& c, int64_t producto_id);

// Lines: added at the product's price and VAT rate, changed and removed
// while the order is open and not split.
Result<int64_t> agregar_item(Context& ctx, int64_t pedido_id, int64_t producto_id, double cantidad,
                             std::optional<std::string> info_adicional);
Result<void> actualizar_item_cantidad(Context& ctx, int64_t item_id, double cantidad);
Result<void> eliminar_item(Context& ctx, int64_t item_id);
// Marks the order's new lines sent and answers them as they were.
Result<std::vector<PedidoItem>> enviar_cocina(Context& ctx, int64_t pedido_id);
Result<std::vector<ItemCocina>> listar_items_cocina(Context& ctx);
Result<void> marcar_item_cocina(Context& ctx, int64_t item_id, const std::string& estado);

// Joined tables: all of the list or none.
Result<void> unir_mesas(Context& ctx, int64_t pedido_id, const std::vector<int64_t>& mesas);
Result<void> desunir_mesa(Context& ctx, int64_t pedido_id, int64_t mesa_id);
Result<std::vector<MesaExtra>> listar_mesas_libres_para_unir(Context& ctx, int64_t pedido_id);

// Records an advance held against an open, unsplit order, within its
// balance, in the name of the given user and in the open drawer of
// `terminal` (the caller's till, "" for this installation's window); an
// advance in cash is refused when that drawer is not open. Its id. Caller
// holds the lock.
Result<int64_t> registrar_abono_pedido(Conn& c, int64_t pedido_id, double monto, const std::string& forma_pago,
                                       std::optional<int64_t> banco_id, std::optional<std::string> referencia_pago,
                                       std::optional<int64_t> usuario_id, std::optional<std::string> usuario_nombre,
                                       const std::string& terminal);
// The same for the caller of `ctx`, answering the order's detail afterwards.
Result<PedidoDetalle> registrar_abono(Context& ctx, int64_t pedido_id, double monto, const std::string& forma_pago,
                                      std::optional<int64_t> banco_id, std::optional<std::string> referencia_pago);

// Charges a whole open order as one sale registered by the ordinary sale
// registration (each line at its price and VAT rate, stock, cash session),
// its held advances as payments of that sale; the order becomes COBRADO and
// the advances APLICADO, all in one transaction. Needs a signed-in caller.
Result<ResultadoCobroPedido> cobrar_pedido(Context& ctx, int64_t pedido_id, const PagoCobroMesa& pago);

// Splits what an open order still owes after its advances into n parts (2
// to 20) that add up to it to the cent; each part is charged as a sale of
// its share of the lines.
Result<std::vector<Subcuenta>> dividir_cuenta(Context& ctx, int64_t pedido_id, int32_t n_partes);

// What each of the n parts would pay if the order were split now, as
// dividir_cuenta would split it, in part order; nothing is written. The split
// dialog shows these, not its own division of the balance.
struct VistaDivision {
  std::vector<double> partes;
  POS_RECORD(VistaDivision, POS_ALL, POS_REQ(partes))
};
Result<VistaDivision> vista_division(Context& ctx, int64_t pedido_id, int32_t n_partes);
// The parts of an order by number; caller holds the lock.
Result<std::vector<Subcuenta>> listar_subcuentas_pedido(Conn& c, int64_t pedido_id);
Result<void> cancelar_division(Context& ctx, int64_t pedido_id);
// Charges one part as a sale of its share of the lines (part 1 also carries
// the held advances); the last part closes the order. One transaction.
Result<ResultadoCobroSubcuenta> cobrar_subcuenta(Context& ctx, int64_t subcuenta_id, const PagoCobroMesa& pago);

// Adds the restaurant commands to the registry.
void register_restaurante(CommandRegistry& reg);

}  // namespace pos
