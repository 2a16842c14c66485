// The restaurant's commands: the set-up of zones and tables, and thin
// wrappers over the operations of restaurante.hpp, each declaring what its
// caller needs.
#include <optional>
#include <string>
#include <vector>

#include "app/guards.hpp"
#include "catalogo/productos.hpp"
#include "reglas/caja.hpp"
#include "restaurante/acciones.hpp"
#include "restaurante/comun.hpp"
#include "restaurante/impresion_restaurante.hpp"
#include "restaurante/restaurante.hpp"
#include "records/id.hpp"

namespace pos {

using namespace restaurante;

namespace {

// ---------------------------------------------------------------- zones and tables

Result<std::vector<Zona>> rest_listar_zonas(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  std::vector<Zona> out;
  // The selected columns are in the order of Zona's fields, because each row is pushed as a
  // positional list; a change to one order needs the same change in the other. Zones with equal
  // orden come out by name, so the list stays stable. Retired zones are filtered out here.
  auto st = db->prepare("SELECT id, nombre, color, orden, activa FROM rest_zonas WHERE activa = 1 ORDER BY orden, nombre");
  while (st.step())
    out.push_back({st.i64(0), st.text(1), st.text(2), static_cast<int32_t>(st.i64(3)), st.i64(4) != 0});
  return out;
}

// Creating and updating share this record. Creation ignores zona.id and lets the database assign
// one, while an update refuses a zone without it.
struct ZonaArgs {
  Zona zona;
  POS_RECORD(ZonaArgs, POS_ALL, POS_REQ(zona))
};

Result<int64_t> rest_crear_zona(Context& ctx, ZonaArgs a) {
  auto db = ctx.db->lock();
  db->run("INSERT INTO rest_zonas (nombre, color, orden, activa) VALUES (?1, ?2, ?3, ?4)", a.zona.nombre, a.zona.color,
          static_cast<int64_t>(a.zona.orden), a.zona.activa);
  // The id is read while the lock is still held. It belongs to the last insert on this connection,
  // so releasing the lock first could let another insert replace it.
  return db->last_insert_id();
}

// This writes the four editable columns from the record as received, so a caller must send the
// whole zone and not just what changed. Sending activa as false retires the zone, just as
// rest_eliminar_zona does. An id that matches no row changes nothing and still answers null.
Result<std::nullptr_t> rest_actualizar_zona(Context& ctx, ZonaArgs a) {
  if (!a.zona.id) return fail(TipoError::Invalido, "Zona sin id");
  auto db = ctx.db->lock();
  db->run("UPDATE rest_zonas SET nombre = ?1, color = ?2, orden = ?3, activa = ?4 WHERE id = ?5", a.zona.nombre,
          a.zona.color, static_cast<int64_t>(a.zona.orden), a.zona.activa, *a.zona.id);
  return nullptr;
}

// The row stays and only its activa flag drops to 0, so tables whose zona_id points at it still
// find it. The tables themselves are not touched. rest_listar_zonas stops offering the zone.
Result<std::nullptr_t> rest_eliminar_zona(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  db->run("UPDATE rest_zonas SET activa = 0 WHERE id = ?1", a.id);
  return nullptr;
}

// As with zones, creation ignores mesa.id and rest_actualizar_mesa requires it.
struct MesaArgs {
  Mesa mesa;
  POS_RECORD(MesaArgs, POS_ALL, POS_REQ(mesa))
};

Result<int64_t> rest_crear_mesa(Context& ctx, MesaArgs a) {
  auto db = ctx.db->lock();
  db->run("INSERT INTO rest_mesas (zona_id, nombre, capacidad, orden, activa) VALUES (?1, ?2, ?3, ?4, ?5)",
          a.mesa.zona_id, a.mesa.nombre, static_cast<int64_t>(a.mesa.capacidad), static_cast<int64_t>(a.mesa.orden),
          a.mesa.activa);
  return db->last_insert_id();
}

// A table that an open order uses, as its own table or joined to it: the
// refusal of taking it out of service, or nothing.
std::optional<std::string> mesa_en_uso(Conn& c, int64_t mesa_id, const char* accion) {
  // The decision comes from acciones_mesa, and its eliminar flag governs both deleting and
  // deactivating. accion is only the verb put into the message: "desactivar" gives "No se puede
  // desactivar una mesa...". A table that has its own order and is also joined to another gets the
  // first message, since that test comes first.
  const UsoMesa uso = uso_mesa(c, mesa_id);
  if (acciones_mesa(uso.con_pedido_propio, uso.unida).eliminar) return std::nullopt;
  if (uso.con_pedido_propio) return std::string("No se puede ") + accion + " una mesa con pedido abierto";
  return std::string("No se puede ") + accion + " una mesa unida a un pedido abierto. Desúnala del pedido primero.";
}

// Renaming, moving or resizing a table is allowed while an order uses it. The use check runs only
// when the record arrives with activa false, because that is what takes the table out of service.
Result<std::nullptr_t> rest_actualizar_mesa(Context& ctx, MesaArgs a) {
  if (!a.mesa.id) return fail(TipoError::Invalido, "Mesa sin id");
  auto db = ctx.db->lock();
  Conn& c = *db;
  // The use check and the update belong to one transaction, so the table is judged and changed
  // against the same state. A refusal returns before the commit, with nothing written.
  Transaction tx(c);
  if (!a.mesa.activa)
    if (auto e = mesa_en_uso(c, *a.mesa.id, "desactivar")) return fail(TipoError::Conflicto, *e);
  c.run("UPDATE rest_mesas SET zona_id = ?1, nombre = ?2, capacidad = ?3, orden = ?4, activa = ?5 WHERE id = ?6",
        a.mesa.zona_id, a.mesa.nombre, static_cast<int64_t>(a.mesa.capacidad), static_cast<int64_t>(a.mesa.orden),
        a.mesa.activa, *a.mesa.id);
  tx.commit();
  return nullptr;
}

Result<std::nullptr_t> rest_eliminar_mesa(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // Deleting is the same flag change as deactivating, so it passes the same check with a different
  // verb. The row is kept because orders refer to their table by id, as the join in
  // rest_listar_abonos_holding_caja shows.
  if (auto e = mesa_en_uso(c, a.id, "eliminar")) return fail(TipoError::Conflicto, *e);
  c.run("UPDATE rest_mesas SET activa = 0 WHERE id = ?1", a.id);
  tx.commit();
  return nullptr;
}

// ---------------------------------------------------------------- map and orders

Result<std::vector<MesaEstado>> rest_listar_mesas_con_estado(Context& ctx, SinArgs) { return consultar_mapa_mesas(ctx); }

Result<PedidoDetalle> rest_obtener_pedido(Context& ctx, IdArgs a) { return cargar_pedido_detalle(ctx, a.id); }

struct MesaIdArgs {
  int64_t mesa_id = 0;
  POS_RECORD(MesaIdArgs, POS_ALL, POS_REQ(mesa_id))
};

// There are three outcomes: an order, an empty optional for a free table, and an error. An order
// whose bill has been requested still occupies the table, so CUENTA_PEDIDA counts as open. If
// several rows matched, the highest id would win: of orders 7 and 9 the answer is 9.
Result<std::optional<PedidoDetalle>> rest_obtener_pedido_mesa(Context& ctx, MesaIdArgs a) {
  auto db = ctx.db->lectura();
  // No row: the table has no open order. A read that fails is no answer.
  const auto id = db->scalar_i64(R"(SELECT id FROM rest_pedidos_abiertos WHERE mesa_id = ?1
                           AND estado IN ('ABIERTO', 'CUENTA_PEDIDA') ORDER BY id DESC LIMIT 1)",
                                 a.mesa_id);
  // The empty optional is a successful answer, so the caller can tell a free table from a failed
  // read.
  if (!id) return std::optional<PedidoDetalle>{};
  // The detail is loaded through the connection already held here, not through the overload that
  // takes ctx, so the id and its detail come from the same handle.
  auto d = cargar_pedido_detalle(*db, *id);
  if (!d) return fail(d.error());
  return std::optional<PedidoDetalle>(std::move(*d));
}

Result<std::vector<PedidoAbierto>> rest_listar_pedidos_abiertos(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  std::vector<PedidoAbierto> out;
  // leer_pedido reads the row that kColumnasPedido lays out, so the two must change together. The
  // expression fecha_apertura IS NULL yields 0 or 1, which puts orders without an opening date
  // after the dated ones; the rest go newest first, with id breaking ties.
  auto st = db->prepare(std::string("SELECT ") + restaurante::kColumnasPedido + R"( FROM rest_pedidos_abiertos
      WHERE estado IN ('ABIERTO', 'CUENTA_PEDIDA') ORDER BY fecha_apertura IS NULL, fecha_apertura DESC, id DESC)");
  while (st.step()) out.push_back(restaurante::leer_pedido(st));
  return out;
}

// Only the table is required. The waiter and the number of guests may be absent, and they are
// passed to abrir_pedido as empty optionals, not as zero or blank text.
struct AbrirPedidoArgs {
  int64_t mesa_id = 0;
  std::optional<int64_t> mesero_id;
  std::optional<std::string> mesero_nombre;
  std::optional<int32_t> comensales;
  POS_RECORD(AbrirPedidoArgs, POS_ALL, POS_REQ(mesa_id), POS_OPT(mesero_id), POS_OPT(mesero_nombre), POS_OPT(comensales))
};

Result<int64_t> rest_abrir_pedido(Context& ctx, AbrirPedidoArgs a) {
  return abrir_pedido(ctx, a.mesa_id, a.mesero_id, std::move(a.mesero_nombre), a.comensales);
}

struct PedidoIdArgs {
  int64_t pedido_id = 0;
  POS_RECORD(PedidoIdArgs, POS_ALL, POS_REQ(pedido_id))
};

// Adapts operations that return no value to commands that answer null: an error passes through
// unchanged and success becomes nullptr.
Result<std::nullptr_t> nulo(Result<void> r) {
  if (!r) return fail(r.error());
  return nullptr;
}

Result<std::nullptr_t> rest_pedir_cuenta(Context& ctx, PedidoIdArgs a) { return nulo(pedir_cuenta(ctx, a.pedido_id)); }
Result<std::nullptr_t> rest_cancelar_pedido(Context& ctx, IdArgs a) { return nulo(cancelar_pedido(ctx, a.id)); }

// How the guest pays, as the charge commands receive it.
struct CobroArgs {
  // These fields have no POS_RECORD of their own. CerrarPedidoArgs and CobrarSubcuentaArgs inherit
  // them and list them again beside their own id, so a new payment field must be added to both
  // lists and to pago_de, or it will not reach the charge.
  std::string forma_pago = "EFECTIVO";
  double monto_recibido = 0;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::vector<PagoMixto>> pagos;
  std::optional<int64_t> cliente_id;
  std::string tipo_documento = "NOTA_VENTA";
  std::optional<std::string> clave;
  std::optional<std::vector<series::SeriesDeProducto>> series;
};

// The values are given by position, so their order must match PagoCobroMesa. Some share a type,
// such as banco_id and cliente_id, or forma_pago and tipo_documento, and swapping those would
// still compile. Taking the base type lets both charge commands use this one conversion.
PagoCobroMesa pago_de(const CobroArgs& a) {
  return {a.forma_pago, a.monto_recibido, a.banco_id, a.referencia_pago, a.pagos, a.cliente_id, a.tipo_documento, a.clave,
          a.series};
}

struct CerrarPedidoArgs : CobroArgs {
  int64_t pedido_id = 0;
  POS_RECORD(CerrarPedidoArgs, POS_ALL, POS_REQ(pedido_id), POS_DEF(forma_pago), POS_DEF(monto_recibido),
             POS_OPT(banco_id), POS_OPT(referencia_pago), POS_OPT(pagos), POS_OPT(cliente_id), POS_DEF(tipo_documento),
             POS_OPT(clave), POS_OPT(series))
};

Result<ResultadoCobroPedido> rest_cerrar_pedido(Context& ctx, CerrarPedidoArgs a) {
  return cobrar_pedido(ctx, a.pedido_id, pago_de(a));
}

// ---------------------------------------------------------------- lines and kitchen

struct AgregarItemArgs {
  // The zeros are only initial values: the order, the product and the quantity are all declared
  // required. cantidad is a double, so it can hold fractions such as 0.5.
  int64_t pedido_id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  std::optional<std::string> info_adicional;
  POS_RECORD(AgregarItemArgs, POS_ALL, POS_REQ(pedido_id), POS_REQ(producto_id), POS_REQ(cantidad),
             POS_OPT(info_adicional))
};

Result<int64_t> rest_agregar_item(Context& ctx, AgregarItemArgs a) {
  return agregar_item(ctx, a.pedido_id, a.producto_id, a.cantidad, std::move(a.info_adicional));
}

struct CantidadItemArgs {
  int64_t item_id = 0;
  double cantidad = 0;
  POS_RECORD(CantidadItemArgs, POS_ALL, POS_REQ(item_id), POS_REQ(cantidad))
};

Result<std::nullptr_t> rest_actualizar_item_cantidad(Context& ctx, CantidadItemArgs a) {
  return nulo(actualizar_item_cantidad(ctx, a.item_id, a.cantidad));
}

struct ItemIdArgs {
  int64_t item_id = 0;
  POS_RECORD(ItemIdArgs, POS_ALL, POS_REQ(item_id))
};

Result<std::nullptr_t> rest_eliminar_item(Context& ctx, ItemIdArgs a) { return nulo(eliminar_item(ctx, a.item_id)); }

// Answers with order lines, not just null, so the caller has the ids it can pass as items_ids to
// rest_imprimir_comanda_cocina.
Result<std::vector<PedidoItem>> rest_enviar_cocina(Context& ctx, PedidoIdArgs a) { return enviar_cocina(ctx, a.pedido_id); }

Result<std::vector<ItemCocina>> rest_listar_items_cocina_pendientes(Context& ctx, SinArgs) {
  return listar_items_cocina(ctx);
}

// estado travels as text and is handed to marcar_item_cocina exactly as received.
struct MarcarItemArgs {
  int64_t item_id = 0;
  std::string estado;
  POS_RECORD(MarcarItemArgs, POS_ALL, POS_REQ(item_id), POS_REQ(estado))
};

Result<std::nullptr_t> rest_marcar_item_cocina(Context& ctx, MarcarItemArgs a) {
  return nulo(marcar_item_cocina(ctx, a.item_id, a.estado));
}

// ---------------------------------------------------------------- joined tables

struct UnirMesasArgs {
  int64_t pedido_id = 0;
  std::vector<int64_t> mesas_ids;
  POS_RECORD(UnirMesasArgs, POS_ALL, POS_REQ(pedido_id), POS_REQ(mesas_ids))
};

Result<std::nullptr_t> rest_unir_mesas(Context& ctx, UnirMesasArgs a) {
  return nulo(unir_mesas(ctx, a.pedido_id, a.mesas_ids));
}

struct DesunirMesaArgs {
  int64_t pedido_id = 0;
  int64_t mesa_id = 0;
  POS_RECORD(DesunirMesaArgs, POS_ALL, POS_REQ(pedido_id), POS_REQ(mesa_id))
};

Result<std::nullptr_t> rest_desunir_mesa(Context& ctx, DesunirMesaArgs a) {
  return nulo(desunir_mesa(ctx, a.pedido_id, a.mesa_id));
}

Result<std::vector<MesaExtra>> rest_listar_mesas_libres_para_unir(Context& ctx, PedidoIdArgs a) {
  return listar_mesas_libres_para_unir(ctx, a.pedido_id);
}

// ---------------------------------------------------------------- advances

struct RegistrarAbonoArgs {
  int64_t pedido_id = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  POS_RECORD(RegistrarAbonoArgs, POS_ALL, POS_REQ(pedido_id), POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(banco_id),
             POS_OPT(referencia_pago))
};

// The answer is the order's detail, the same type rest_obtener_pedido gives, so a screen can
// redraw from it without asking again.
Result<PedidoDetalle> rest_registrar_abono(Context& ctx, RegistrarAbonoArgs a) {
  return registrar_abono(ctx, a.pedido_id, a.monto, a.forma_pago, a.banco_id, std::move(a.referencia_pago));
}

struct AbonosCajaArgs {
  std::optional<int64_t> caja_id;
  POS_RECORD(AbonosCajaArgs, POS_ALL, POS_OPT(caja_id))
};

// Lists the advances still in HOLDING for one caja. A caja_id in the request takes precedence;
// without it, the caja open for the calling terminal is looked up.
Result<std::vector<AbonoHoldingCaja>> rest_listar_abonos_holding_caja(Context& ctx, AbonosCajaArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  auto caja = a.caja_id;
  // Having no open caja is not an error here. A lookup failure that ignorar_fallo absorbs leaves
  // caja empty too, and both cases end in the empty list returned below.
  if (!caja) ignorar_fallo([&] { caja = reglas::caja_abierta_de(c, ctx.terminal); });
  std::vector<AbonoHoldingCaja> out;
  if (!caja) return out;
  // The table name is that of the order's own table, taken through p.mesa_id; joined tables do not
  // appear. Both joins are inner, so an advance is listed only when its order and that table
  // exist. The column order must match AbonoHoldingCaja, which is filled by position.
  auto st = c.prepare(R"(SELECT a.id, a.pedido_id, m.nombre, a.monto, a.forma_pago, a.fecha
      FROM rest_pedido_abonos a JOIN rest_pedidos_abiertos p ON p.id = a.pedido_id JOIN rest_mesas m ON m.id = p.mesa_id
      WHERE a.caja_id = ?1 AND a.estado = 'HOLDING' ORDER BY a.id)");
  st.bind_all(*caja);
  while (st.step()) out.push_back({st.i64(0), st.i64(1), st.text(2), st.num(3), st.text(4), st.text(5)});
  return out;
}

// ---------------------------------------------------------------- split bills

struct DividirCuentaArgs {
  // Used by both the division and its view, so a screen can send the same order and number of
  // parts to either command.
  int64_t pedido_id = 0;
  int32_t n_partes = 0;
  POS_RECORD(DividirCuentaArgs, POS_ALL, POS_REQ(pedido_id), POS_REQ(n_partes))
};

Result<std::vector<Subcuenta>> rest_dividir_cuenta(Context& ctx, DividirCuentaArgs a) {
  return dividir_cuenta(ctx, a.pedido_id, a.n_partes);
}

Result<VistaDivision> rest_vista_division(Context& ctx, DividirCuentaArgs a) {
  return vista_division(ctx, a.pedido_id, a.n_partes);
}

Result<std::vector<Subcuenta>> rest_listar_subcuentas(Context& ctx, PedidoIdArgs a) {
  auto db = ctx.db->lectura();
  return listar_subcuentas_pedido(*db, a.pedido_id);
}

Result<std::nullptr_t> rest_cancelar_division(Context& ctx, PedidoIdArgs a) {
  return nulo(cancelar_division(ctx, a.pedido_id));
}

// Identifies the part and not the order; the order is not in the request. The payment fields are
// those of CobroArgs, as in CerrarPedidoArgs.
struct CobrarSubcuentaArgs : CobroArgs {
  int64_t subcuenta_id = 0;
  POS_RECORD(CobrarSubcuentaArgs, POS_ALL, POS_REQ(subcuenta_id), POS_DEF(forma_pago), POS_DEF(monto_recibido),
             POS_OPT(banco_id), POS_OPT(referencia_pago), POS_OPT(pagos), POS_OPT(cliente_id), POS_DEF(tipo_documento),
             POS_OPT(clave), POS_OPT(series))
};

Result<ResultadoCobroSubcuenta> rest_marcar_subcuenta_cobrada(Context& ctx, CobrarSubcuentaArgs a) {
  return cobrar_subcuenta(ctx, a.subcuenta_id, pago_de(a));
}

// The product that stands for a part of a split bill in older screens:
// found by its code, made (inactive, so no list offers it) when missing.
Result<int64_t> rest_producto_division_id(Context& ctx, SinArgs) {
  // One lock covers both the search and the insert, so two callers sharing this database object
  // cannot both find the product missing and each add it.
  auto db = ctx.db->lock();
  Conn& c = *db;
  std::optional<int64_t> id;
  // A search failure absorbed here leaves id empty, the same as finding no row, and the code goes
  // on to try the insert.
  ignorar_fallo([&] { id = c.scalar_i64("SELECT id FROM productos WHERE codigo = '_DIVISION_CUENTA_'"); });
  if (id) return *id;
  try {
    // The product is created as a service with price 0 and activo 0. Later calls find it by
    // codigo, since the search does not filter on activo.
    c.run(R"(INSERT INTO productos (codigo, nombre, precio_venta, es_servicio, activo)
             VALUES ('_DIVISION_CUENTA_', 'División de cuenta', 0, 1, 0))");
    return c.last_insert_id();
  } catch (const DbError& e) {
    // The database error goes to tolerar_fallo, and the caller receives an Interno failure with a
    // readable text in place of the exception.
    tolerar_fallo(e);
    return fail(TipoError::Interno, "Producto especial _DIVISION_CUENTA_ no encontrado. Reinicie la aplicación.");
  }
}

// ---------------------------------------------------------------- printing

Result<std::string> rest_imprimir_pre_cuenta(Context& ctx, PedidoIdArgs a) { return imprimir_pre_cuenta(ctx, a.pedido_id); }

// Shared by the reprint check and by the command's declaration, so both name the same permission.
constexpr std::string_view kPermisoReimprimir = "imprime_comandas";

struct ComandaArgs {
  int64_t pedido_id = 0;
  std::optional<std::vector<int64_t>> items_ids;
  POS_RECORD(ComandaArgs, POS_ALL, POS_REQ(pedido_id), POS_OPT(items_ids))
};

// The lines just sent are printed by whoever sent them; printing the whole
// order again (no lines named) is a reprint, for whoever may reprint.
Result<std::string> rest_imprimir_comanda_cocina(Context& ctx, ComandaArgs a) {
  // The test is whether items_ids was sent. A request with only pedido_id 5 needs the reprint
  // permission; one with pedido_id 5 and items_ids 12 and 13 goes straight to printing.
  if (!a.items_ids && !tiene_permiso(ctx, kPermisoReimprimir))
    return fail(TipoError::Prohibido, "No tiene permiso para reimprimir comandas a cocina");
  return imprimir_comanda_cocina(ctx, a.pedido_id, a.items_ids);
}

// Common start of the declarations below: synchronous mode and the restaurant area. Each
// registration then chains on its own access conditions and answer notes.
Declaracion d(std::string_view nombre) { return Declaracion{nombre, Modo::Sync, Area::Restaurante}; }

constexpr const char* kSinPermisoMesas = "No tiene permiso para atender mesas";

}  // namespace

// Ties each command name to its handler and states who may call it. The handlers above mostly do
// not check permissions themselves, so the condition declared here matters; a new command needs
// its own.
void register_restaurante(CommandRegistry& reg) {
  // Hands the restaurant's test for products in open orders to the product deletion guard, so the
  // catalogue side can take it into account.
  impedir_borrado_de_producto(producto_en_pedido_abierto);
  // Set-up of the dining room.
  reg.add(d("rest_listar_zonas").con_sesion().desde_red().solo_lectura(), rest_listar_zonas);
  // The commands that change zones and tables share the config_mesas permission and, unlike those
  // of the floor, are not declared desde_red.
  reg.add(d("rest_crear_zona").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_crear_zona);
  reg.add(d("rest_actualizar_zona").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_actualizar_zona);
  reg.add(d("rest_eliminar_zona").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_eliminar_zona);
  reg.add(d("rest_crear_mesa").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_crear_mesa);
  reg.add(d("rest_actualizar_mesa").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_actualizar_mesa);
  reg.add(d("rest_eliminar_mesa").con_permiso("config_mesas", "No tiene permiso para configurar zonas y mesas"),
          rest_eliminar_mesa);

  // The floor: what waiters' terminals and phones call.
  reg.add(d("rest_listar_mesas_con_estado").con_sesion().desde_red(), rest_listar_mesas_con_estado);
  // The text given to lista_acotada states what bounds the lists in the answer: here, the contents
  // of one order.
  reg.add(d("rest_obtener_pedido").lista_acotada("one order").con_sesion().desde_red(), rest_obtener_pedido);
  reg.add(d("rest_obtener_pedido_mesa").con_sesion().desde_red().solo_lectura(), rest_obtener_pedido_mesa);
  reg.add(d("rest_listar_pedidos_abiertos").con_sesion().desde_red().solo_lectura(), rest_listar_pedidos_abiertos);
  reg.add(d("rest_abrir_pedido").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(), rest_abrir_pedido);
  reg.add(d("rest_pedir_cuenta").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(), rest_pedir_cuenta);
  // Cancelling has its own permission, so being allowed to attend tables is not enough to cancel
  // an order.
  reg.add(d("rest_cancelar_pedido").con_permiso("cancela_pedido", "No tiene permiso para cancelar pedidos").desde_red(),
          rest_cancelar_pedido);
  reg.add(d("rest_agregar_item").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(), rest_agregar_item);
  reg.add(d("rest_actualizar_item_cantidad").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(),
          rest_actualizar_item_cantidad);
  reg.add(d("rest_eliminar_item").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(), rest_eliminar_item);
  reg.add(d("rest_enviar_cocina").lista_acotada("one order").con_permiso("atiende_mesas", kSinPermisoMesas).desde_red(), rest_enviar_cocina);
  reg.add(d("rest_listar_items_cocina_pendientes").con_sesion().desde_red().solo_lectura(), rest_listar_items_cocina_pendientes);
  // Changing a line's kitchen state requires ve_cocina, while listing the pending lines above asks
  // only for a session.
  reg.add(d("rest_marcar_item_cocina").con_permiso("ve_cocina", "No tiene permiso para la pantalla de cocina").desde_red(),
          rest_marcar_item_cocina);
  // Joining and separating tables use the same permission and the same refusal text.
  reg.add(d("rest_unir_mesas").con_permiso("une_mesas", "No tiene permiso para unir mesas").desde_red(), rest_unir_mesas);
  reg.add(d("rest_desunir_mesa").con_permiso("une_mesas", "No tiene permiso para unir mesas").desde_red(),
          rest_desunir_mesa);
  reg.add(d("rest_listar_mesas_libres_para_unir").lista_acotada("the restaurant's tables").con_sesion().desde_red(), rest_listar_mesas_libres_para_unir);

  // Money.
  reg.add(d("rest_registrar_abono").responde_registro("rest_obtener_pedido").lista_acotada("one order").con_sesion("Debe iniciar sesión para recibir abonos").desde_red(),
          rest_registrar_abono);
  reg.add(d("rest_listar_abonos_holding_caja").con_sesion().desde_red().solo_lectura(), rest_listar_abonos_holding_caja);
  // The declaration asks for a session; the optional clave is not examined here and travels to
  // cobrar_pedido inside PagoCobroMesa.
  reg.add(d("rest_cerrar_pedido").responde_resultado("the charge of an order: the sale it became, the advances applied and the change").con_sesion("Debe iniciar sesión para cobrar").desde_red(), rest_cerrar_pedido);
  reg.add(d("rest_dividir_cuenta").lista_acotada("one order").con_permiso("divide_cuenta", "No tiene permiso para dividir cuentas").desde_red(),
          rest_dividir_cuenta);
  reg.add(d("rest_vista_division").lista_acotada("one order").con_permiso("divide_cuenta", "No tiene permiso para dividir cuentas").desde_red(),
          rest_vista_division);
  reg.add(d("rest_listar_subcuentas").con_sesion().desde_red().solo_lectura(), rest_listar_subcuentas);
  reg.add(d("rest_cancelar_division").con_permiso("divide_cuenta", "No tiene permiso para dividir cuentas").desde_red(),
          rest_cancelar_division);
  reg.add(d("rest_marcar_subcuenta_cobrada").responde_resultado("the charge of a part: whether every part is charged and the sale they became").con_sesion("Debe iniciar sesión para cobrar").desde_red(),
          rest_marcar_subcuenta_cobrada);
  reg.add(d("rest_producto_division_id").con_sesion(), rest_producto_division_id);

  // Printouts.
  reg.add(d("rest_imprimir_pre_cuenta").con_sesion().desde_red(), rest_imprimir_pre_cuenta);
  // Either permission lets the caller in, and the handler then narrows it: someone with only
  // atiende_mesas must name the lines, while imprime_comandas also allows the whole order.
  reg.add(d("rest_imprimir_comanda_cocina")
              .con_algun_permiso({"atiende_mesas", kPermisoReimprimir}, "No tiene permiso para imprimir comandas a cocina")
              .desde_red(),
          rest_imprimir_comanda_cocina);
}

}  // namespace pos
