/*
 * Adds, changes, removes, lists and totals the lines of a service order, and turns them into sale
 * lines. The commands take the database and lend its connection to the shared functions, which
 * expect the caller to hold it. Adding and updating go through the same gates in the same order:
 * figures and text, the order's state, the product's rules, and then the write. Totals do not come
 * from the stored subtotals: lineas_venta_orden rebuilds sale lines and the sales code adds them
 * up, so the order and the sale that charges it follow one calculation.
 */
#include "servicio_tecnico/items_orden.hpp"

#include <cstdio>

#include "db/filas.hpp"
#include "reglas/cantidades.hpp"
#include "servicio_tecnico/comun.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::servicio {

namespace {

// The checks of a line's figures and text, in the order the screen shows them.
std::optional<std::string> item_de_orden_invalido(double cantidad, double precio, const std::string& descripcion) {
  // Written as a negation so that NaN is refused as well: a comparison with NaN is false, and
  // "cantidad <= 0" would let it through.
  if (!(cantidad > 0)) return "La cantidad debe ser mayor a 0";
  // Zero passes, so a line may be given away, unless its product has a minimum price.
  if (precio < 0) return "El precio no puede ser negativo";
  if (auto e = primer_importe_invalido({{"La cantidad", cantidad}, {"El precio unitario", precio}})) return e;
  // A description of blanks alone counts as missing. The writers trim it again before storing, so
  // what was checked is what is kept.
  if (recortar_blancos(descripcion).empty()) return "La descripción es obligatoria";
  return std::nullopt;
}

// Four decimals keep close prices apart in the message: 2.4999 and 2.5 would both read 2.50 with
// two. snprintf cuts a longer text at 63 characters instead of running past the buffer.
std::string cuatro_decimales(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

// The refusal of a unit price under the product's minimum, or nothing (also
// when the product cannot be read).
std::optional<std::string> bajo_precio_minimo(Conn& c, int64_t producto_id, double precio, const char* accion) {
  // The product's name and minimum are copied out of the statement, because the message is built
  // after it is gone.
  std::string nombre;
  double minimo = 0;
  try {
    auto st = c.prepare("SELECT nombre, COALESCE(precio_minimo, 0) FROM productos WHERE id = ?1");
    st.bind_all(producto_id);
    if (!st.step()) return std::nullopt;
    nombre = st.text(0);
    minimo = st.num(1);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
  // A minimum of 0, or NULL read as 0, means there is none. With a minimum of 5, a price of 4.99
  // is refused and 5 passes. accion is the verb of the message, "agregar" or "actualizar".
  if (minimo > 0 && minimo > precio)
    return "El precio mínimo de '" + nombre + "' es " + cuatro_decimales(minimo) + " y se intentó " + accion + " a " +
           cuatro_decimales(precio);
  return std::nullopt;
}

// The line `item_id` with its order's state, or nothing.
struct ItemConOrden {
  int64_t orden_id = 0;
  std::optional<int64_t> producto_id;
  EstadoOrden orden;
};
// Brings the line and its order's state in one query, so the caller can judge the change before
// writing. The inner join leaves out a line whose order does not exist.
std::optional<ItemConOrden> item_con_su_orden(Conn& c, int64_t item_id) {
  try {
    auto st = c.prepare(R"(SELECT i.orden_id, i.producto_id, o.estado, o.venta_id FROM orden_servicio_items i
                           JOIN ordenes_servicio o ON o.id = i.orden_id WHERE i.id = ?1)");
    st.bind_all(item_id);
    // A NULL state gives nothing to judge by, so the line is answered as not found.
    if (!st.step() || st.is_null(2)) return std::nullopt;
    return ItemConOrden{st.i64(0), st.opt_i64(1), EstadoOrden{st.text(2), st.opt_i64(3)}};
  } catch (const DbError& e) {
    // A failed read also ends as "nothing", and the commands then answer "Ítem no encontrado".
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// The VAT rate and the service mark are optional: when they are left out, agregar_item_orden
// derives them from the product.
struct AgregarItemOrdenArgs {
  int64_t orden_id = 0;
  std::optional<int64_t> producto_id;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  std::optional<double> iva_porcentaje;
  std::optional<bool> es_servicio;
  POS_RECORD(AgregarItemOrdenArgs, POS_ALL, POS_REQ(orden_id), POS_OPT(producto_id), POS_REQ(descripcion),
             POS_REQ(cantidad), POS_REQ(precio_unitario), POS_OPT(iva_porcentaje), POS_OPT(es_servicio))
};

// Does no checking of its own; agregar_item_orden validates, and the lock taken here covers its
// checks and its insert together.
Result<int64_t> st_agregar_item_orden(Context& ctx, AgregarItemOrdenArgs a) {
  auto db = ctx.db->lock();
  return agregar_item_orden(*db, NuevoItem{a.orden_id, a.producto_id, a.descripcion, a.cantidad, a.precio_unitario,
                                           a.iva_porcentaje, a.es_servicio});
}

Result<std::vector<ItemOrdenServicio>> st_listar_items_orden(Context& ctx, OrdenIdArgs a) {
  // Uses lectura() where the writers use lock(), in step with the solo_lectura() mark this command
  // carries in register_items_orden.
  auto db = ctx.db->lectura();
  return listar_items_orden(*db, a.orden_id);
}

// Unlike adding, an update must state the VAT rate. The product and the service mark are absent
// because an update does not change them.
struct ActualizarItemArgs {
  int64_t item_id = 0;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double iva_porcentaje = 0;
  POS_RECORD(ActualizarItemArgs, POS_ALL, POS_REQ(item_id), POS_REQ(descripcion), POS_REQ(cantidad),
             POS_REQ(precio_unitario), POS_REQ(iva_porcentaje))
};

Result<std::nullptr_t> st_actualizar_item_orden(Context& ctx, ActualizarItemArgs a) {
  // The figures are checked before the lock is taken, so a bad entry is refused without waiting
  // for the database.
  if (auto e = item_de_orden_invalido(a.cantidad, a.precio_unitario, a.descripcion)) return fail(TipoError::Invalido, *e);
  if (auto e = importe_invalido("El IVA", a.iva_porcentaje)) return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto item = item_con_su_orden(c, a.item_id);
  if (!item) return fail(TipoError::NoEncontrado, "Ítem no encontrado");
  if (!item->orden.acciones().modificar_items) return fail(TipoError::Conflicto, "La orden ya esta cerrada. No se pueden modificar los ítems.");
  // The product's rules apply to catalogue lines; work typed by hand has no product and skips both
  // the minimum price and the quantity check.
  if (item->producto_id)
    if (auto e = bajo_precio_minimo(c, *item->producto_id, a.precio_unitario, "actualizar")) return fail(TipoError::Invalido, *e);
  if (item->producto_id)
    if (auto e = reglas::cantidad_de_producto_invalida(c, *item->producto_id, a.cantidad)) return fail(TipoError::Invalido, std::move(*e));
  // The stored subtotal is worked out again from the new figures and leaves VAT out: 3 units at
  // 2.35 store 7.05, whatever the rate.
  c.run(R"(UPDATE orden_servicio_items SET descripcion = ?1, cantidad = ?2, precio_unitario = ?3, iva_porcentaje = ?4,
           subtotal = ?5 WHERE id = ?6)",
        recortar_blancos(a.descripcion), a.cantidad, a.precio_unitario, a.iva_porcentaje,
        round_cents(a.cantidad * a.precio_unitario), a.item_id);
  return nullptr;
}

struct ItemOrdenIdArgs {
  int64_t item_id = 0;
  POS_RECORD(ItemOrdenIdArgs, POS_ALL, POS_REQ(item_id))
};

// The state is checked under the same lock as the delete, so the order cannot be closed between
// the two by another holder of that lock.
Result<std::nullptr_t> st_eliminar_item_orden(Context& ctx, ItemOrdenIdArgs a) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto item = item_con_su_orden(c, a.item_id);
  if (!item) return fail(TipoError::NoEncontrado, "Ítem no encontrado");
  if (!item->orden.acciones().modificar_items) return fail(TipoError::Conflicto, "La orden ya esta cerrada. No se pueden eliminar ítems.");
  c.run("DELETE FROM orden_servicio_items WHERE id = ?1", a.item_id);
  return nullptr;
}

Result<TotalesOrden> st_total_orden(Context& ctx, OrdenIdArgs a) {
  auto db = ctx.db->lectura();
  return totales_orden(*db, a.orden_id);
}

}  // namespace

Result<int64_t> agregar_item_orden(Conn& c, const NuevoItem& it) {
  if (auto e = item_de_orden_invalido(it.cantidad, it.precio_unitario, it.descripcion)) return fail(TipoError::Invalido, *e);
  if (it.iva_porcentaje)
    if (auto e = importe_invalido("El IVA", *it.iva_porcentaje)) return fail(TipoError::Invalido, *e);
  // The order is looked at before the product, so a closed order is reported as such even when the
  // price or quantity would also be refused.
  auto orden = leer_estado_orden(c, it.orden_id);
  if (!orden) return fail(TipoError::NoEncontrado, "Orden no encontrada");
  // Tested ahead of the general check so that a cancelled order gets its own message and error
  // kind.
  if (orden->cancelada()) return fail(TipoError::Invalido, "La orden esta cancelada. No se pueden modificar los ítems.");
  if (!orden->acciones().modificar_items) return fail(TipoError::Conflicto, "La orden ya fue entregada/cobrada. No se pueden modificar los ítems.");

  // The rate given wins, even when it is 0; without one the product's rate is used; a line typed
  // by hand gets 0. A product that is missing or cannot be read also leaves 0.
  double iva = 0;
  if (it.iva_porcentaje) {
    iva = *it.iva_porcentaje;
  } else if (it.producto_id) {
    try {
      iva = c.scalar_num("SELECT iva_porcentaje FROM productos WHERE id = ?1", *it.producto_id).value_or(0);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  if (it.producto_id)
    if (auto e = bajo_precio_minimo(c, *it.producto_id, it.precio_unitario, "agregar")) return fail(TipoError::Invalido, *e);
  if (it.producto_id)
    if (auto e = reglas::cantidad_de_producto_invalida(c, *it.producto_id, it.cantidad)) return fail(TipoError::Invalido, std::move(*e));
  // Unless the caller says otherwise, a line without a product is a service and a line with one is
  // not.
  const bool servicio = it.es_servicio.value_or(!it.producto_id.has_value());
  c.run(R"(INSERT INTO orden_servicio_items (orden_id, producto_id, descripcion, cantidad, precio_unitario,
           iva_porcentaje, subtotal, es_servicio) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
        it.orden_id, it.producto_id, recortar_blancos(it.descripcion), it.cantidad, it.precio_unitario, iva,
        round_cents(it.cantidad * it.precio_unitario), servicio);
  // Read right after the INSERT, since another insert on this connection would replace the value.
  return c.last_insert_id();
}

// The left join keeps lines without a product, and COALESCE gives them 0 for requiere_serie, so
// they ask for no serial.
std::vector<ItemOrdenServicio> listar_items_orden(Conn& c, int64_t orden_id) {
  auto st = c.prepare(R"(SELECT i.id, i.orden_id, i.producto_id, i.descripcion, i.cantidad, i.precio_unitario,
                         i.iva_porcentaje, i.subtotal, i.es_servicio, COALESCE(p.requiere_serie, 0) AS requiere_serie
                         FROM orden_servicio_items i LEFT JOIN productos p ON p.id = i.producto_id
                         WHERE i.orden_id = ?1 ORDER BY i.id)");
  st.bind_all(orden_id);
  std::vector<ItemOrdenServicio> out;
  while (st.step()) out.push_back(filas::leer<ItemOrdenServicio>(st, filas::Rigor::Tipada));
  return out;
}

VentaDetalle linea_venta_orden(std::optional<int64_t> producto_id, std::string descripcion, double cantidad,
                               double precio, double iva, bool incluye_iva) {
  VentaDetalle d;
  d.producto_id = producto_id;
  d.cantidad = cantidad;
  // The price goes through the till's own function with the rate and the "price includes VAT"
  // mark, so the unit price stored here can differ from the one typed.
  d.precio_unitario = ventas::precio_de_linea(precio, 0, iva, incluye_iva).precio_unitario;
  d.iva_porcentaje = iva;
  // The mark needs a rate above 0: a product flagged as VAT-inclusive with a rate of 0 gives
  // false.
  d.iva_incluido = incluye_iva && iva > 0;
  // Copied here and moved on the next line. In the opposite order the name would be taken from a
  // string already emptied by the move.
  d.nombre_producto = descripcion;
  if (!producto_id) d.info_adicional = std::move(descripcion);
  return d;
}

// Description, price and rate come from the order's line, but whether the price includes VAT comes
// from the product as it is now. Changing that mark in the catalogue therefore changes the totals
// of orders already written.
std::vector<VentaDetalle> lineas_venta_orden(Conn& c, int64_t orden_id) {
  auto st = c.prepare(R"(SELECT i.producto_id, i.descripcion, i.cantidad, i.precio_unitario, i.iva_porcentaje,
                         COALESCE(p.incluye_iva, 0) FROM orden_servicio_items i
                         LEFT JOIN productos p ON p.id = i.producto_id WHERE i.orden_id = ?1 ORDER BY i.id)");
  st.bind_all(orden_id);
  std::vector<VentaDetalle> out;
  while (st.step())
    out.push_back(linea_venta_orden(st.opt_i64(0), st.text(1), st.num(2), st.num(3), st.num(4), st.i64(5) != 0));
  return out;
}

// Sums the lines as a sale would, so the subtotal column is not used here.
TotalesOrden totales_orden(Conn& c, int64_t orden_id) {
  const auto lineas = lineas_venta_orden(c, orden_id);
  const auto v = ventas::calcular_totales(lineas, 0);
  TotalesOrden t;
  t.subtotal_sin_iva = v.sin_iva;
  t.subtotal_con_iva = v.con_iva;
  t.iva = v.iva;
  t.total = v.total;
  // Counts lines, not units: one line of 3 units counts as 1.
  t.cantidad_items = static_cast<int64_t>(lineas.size());
  return t;
}

// The five commands accept either permission, so the order's state is what limits changes to the
// lines. The two that answer without writing are marked solo_lectura().
void register_items_orden(CommandRegistry& reg) {
  reg.add(Declaracion{"st_agregar_item_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}), st_agregar_item_orden);
  reg.add(Declaracion{"st_listar_items_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_listar_items_orden);
  reg.add(Declaracion{"st_actualizar_item_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}), st_actualizar_item_orden);
  reg.add(Declaracion{"st_eliminar_item_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}), st_eliminar_item_orden);
  reg.add(Declaracion{"st_total_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_total_orden);
}

}  // namespace pos::servicio
