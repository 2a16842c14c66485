/*
 * Moves goods between establishments and sets an establishment's stock by hand. A transfer has two
 * steps: creation takes the quantity from the origin and stores it as PENDIENTE, and reception
 * adds it to the destination and marks it RECIBIDA. Neither step changes the product's total, so
 * each writes a movement of quantity 0. Setting a figure by hand does recompute the total, from
 * the establishments and the pending transfers together. The writing commands do all their work in
 * one transaction, committed last, so stock, state and movement change together.
 */
#include "inventario/transferencias_inventario.hpp"
#include "reglas/cantidades.hpp"

#include <fmt/format.h>

#include <vector>

#include "inventario/inventario_movimientos.hpp"
#include "db/filas.hpp"
#include "records/inventario.hpp"
#include "util/money.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

// The kardex follows the product's global stock, which a transfer leaves as
// it is: its rows move nothing (quantity 0, stock before = after) and name
// the establishments and the quantity in their reason, so the kardex still
// tells where the goods went.
void movimiento_de_transferencia(Conn& c, int64_t producto_id, const char* tipo, int64_t transferencia_id,
                                 int64_t establecimiento_id, const std::string& usuario, const std::string& motivo) {
  // A product whose stock cannot be read is recorded with 0 before and after, so the row still
  // moves nothing.
  double stock = leer_stock_producto(c, producto_id).value_or(0.0);
  insertar_movimiento(c, {producto_id, tipo, 0.0, stock, stock, std::nullopt, transferencia_id, usuario,
                          establecimiento_id, motivo});
}

// The code and name as people see them in messages and reasons; an id with no row is shown as its
// digits, so the text can still be built.
std::string nombre_establecimiento(Conn& c, int64_t id) {
  auto st = c.prepare("SELECT codigo || ' ' || nombre FROM establecimientos WHERE id = ?1");
  st.bind_all(id);
  return st.step() ? st.text(0) : std::to_string(id);
}

// Why goods cannot be sent to or received in the establishment, or nothing:
// an inactive one is not listed with the stock per establishment, so what it
// received would vanish from view.
std::optional<std::string> destino_no_disponible(Conn& c, int64_t id) {
  // No value means there is no such establishment, which gets its own message; 0 means it exists
  // but is inactive.
  auto activo = c.scalar_i64("SELECT activo FROM establecimientos WHERE id = ?1", id);
  if (!activo) return std::string("El establecimiento destino no existe");
  if (*activo == 0)
    return "El establecimiento destino " + nombre_establecimiento(c, id) +
           " está inactivo; actívelo en Configuración o elija otro destino";
  return std::nullopt;
}

struct CrearTransferenciaArgs {
  int64_t producto_id{};
  int64_t origen_establecimiento_id{};
  int64_t destino_establecimiento_id{};
  double cantidad{};
  POS_RECORD(CrearTransferenciaArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(origen_establecimiento_id),
             POS_REQ(destino_establecimiento_id), POS_REQ(cantidad))
};

// The quantity leaves the origin now and reaches the destination on reception.
// A transfer with its product's and establishments' names, as the listing
// and the reply of its creation read it (`transferencias_stock t`).
constexpr const char* kSelectTransferencia = R"(SELECT t.id, t.producto_id, p.nombre AS producto_nombre,
       t.origen_establecimiento_id, eo.nombre AS origen_nombre, t.destino_establecimiento_id,
       ed.nombre AS destino_nombre, t.cantidad, t.estado, t.usuario, t.created_at, t.recibida_at
  FROM transferencias_stock t
  JOIN productos p ON t.producto_id = p.id
  JOIN establecimientos eo ON t.origen_establecimiento_id = eo.id
  JOIN establecimientos ed ON t.destino_establecimiento_id = ed.id)";

Result<TransferenciaInventario> crear_transferencia(Context& ctx, CrearTransferenciaArgs a) {
  auto s = ctx.sesion->get();
  // Written as a negation so that NaN is refused too: a comparison with NaN is false, and
  // "cantidad <= 0" would let it through.
  if (!(a.cantidad > 0)) return fail(TipoError::Invalido, "La cantidad debe ser mayor a 0");
  if (auto e = importe_invalido("La cantidad", a.cantidad)) return fail(TipoError::Invalido, *e);
  if (a.origen_establecimiento_id == a.destino_establecimiento_id)
    return fail(TipoError::Invalido, "Origen y destino no pueden ser el mismo establecimiento");

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // Only the destination must be active: stock can still be moved out of an inactive origin.
  if (auto e = destino_no_disponible(c, a.destino_establecimiento_id)) return fail(TipoError::Invalido, *e);
  if (auto e = reglas::cantidad_de_producto_invalida(c, a.producto_id, a.cantidad)) return fail(TipoError::Invalido, std::move(*e));
  // An origin with no stock row for the product counts as having 0, so any quantity is refused
  // below. That matters because sumar_stock_establecimiento changes nothing, and says nothing,
  // when the row is missing.
  double disponible = 0;
  {
    auto st = c.prepare("SELECT stock_actual FROM stock_establecimiento WHERE producto_id = ?1 AND establecimiento_id = ?2");
    st.bind_all(a.producto_id, a.origen_establecimiento_id);
    if (st.step()) disponible = st.num(0);
  }
  // Checked in the same transaction that takes the stock. With 5 at the origin, a transfer of 3
  // leaves 2, and a second one of 3 is refused even though the first has not been received.
  if (a.cantidad > disponible) return fail(TipoError::Invalido, "Stock insuficiente en origen. Disponible: " + dos_decimales(disponible));
  // Only the origin's figure goes down. The product's total stays, and until reception the
  // quantity is accounted for by the PENDIENTE row.
  sumar_stock_establecimiento(c, a.producto_id, a.origen_establecimiento_id, -a.cantidad);
  c.run(R"(INSERT INTO transferencias_stock
             (producto_id, origen_establecimiento_id, destino_establecimiento_id, cantidad, estado, usuario)
           VALUES (?1, ?2, ?3, ?4, 'PENDIENTE', ?5))",
        a.producto_id, a.origen_establecimiento_id, a.destino_establecimiento_id, a.cantidad, s->nombre);
  // Read before the movement is inserted: that insert would make the last id the movement's, and
  // both the reason and the reply need the transfer's.
  int64_t id = c.last_insert_id();
  movimiento_de_transferencia(
      c, a.producto_id, "TRANSFERENCIA_SALIDA", id, a.origen_establecimiento_id, s->nombre,
      fmt::format("Transferencia {}: {} de {} a {}", id, decimal_corto(a.cantidad),
                  nombre_establecimiento(c, a.origen_establecimiento_id),
                  nombre_establecimiento(c, a.destino_establecimiento_id)));
  // The reply is the stored transfer as the listing reads it, never the request.
  auto st = c.prepare(std::string(kSelectTransferencia) + " WHERE t.id = ?1");
  st.bind_all(id);
  // The select uses inner joins, so a transfer whose product or origin has no row is not found
  // here. The return comes before the commit, so the stock taken and the rows inserted are not
  // kept.
  if (!st.step()) return fail(Error::no_encontrado("Transferencia no encontrada"));
  TransferenciaInventario t = filas::leer<TransferenciaInventario>(st, filas::Rigor::Libre);
  tx.commit();
  return t;
}

struct RecibirTransferenciaArgs {
  int64_t id{};
  POS_RECORD(RecibirTransferenciaArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> recibir_transferencia(Context& ctx, RecibirTransferenciaArgs a) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  int64_t producto_id = 0, origen = 0, destino = 0;
  double cantidad = 0;
  std::string estado;
  {
    // The statement lives only in this block, so the read is over before the writes begin; what
    // they need is copied to the variables outside.
    auto st = c.prepare(R"(SELECT producto_id, origen_establecimiento_id, destino_establecimiento_id, cantidad, estado
                             FROM transferencias_stock WHERE id = ?1)");
    st.bind_all(a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Transferencia no encontrada");
    auto t = filas::leer<TransferenciaInventario>(st, filas::Rigor::Libre);
    producto_id = t.producto_id;
    origen = t.origen_establecimiento_id;
    destino = t.destino_establecimiento_id;
    cantidad = t.cantidad;
    estado = std::move(t.estado);
  }
  // Lets a transfer be received once: a second call finds RECIBIDA and stops before the quantity
  // is added again.
  if (estado != "PENDIENTE") return fail(TipoError::Conflicto, "Esta transferencia ya fue procesada");
  // Checked again, since the destination may have been made inactive after the goods were sent.
  // The transfer then stays PENDIENTE and can be received once the establishment is active.
  if (auto e = destino_no_disponible(c, destino)) return fail(TipoError::Invalido, *e);
  // Creates the destination's row, with a minimum of 0, when it has none for the product;
  // otherwise adds to its stock and leaves its minimum alone. With 4 there and 3 received it holds
  // 7. The ON CONFLICT clause relies on a unique key over product and establishment.
  c.run(R"(INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo)
           VALUES (?1, ?2, ?3, 0)
           ON CONFLICT(producto_id, establecimiento_id) DO UPDATE SET stock_actual = ROUND(stock_actual + excluded.stock_actual, 3))",
        producto_id, destino, cantidad);
  // From here the quantity no longer counts as on its way in kStockRepartido. It must change in
  // the same transaction as the destination's stock, or the goods would be counted twice or not at
  // all.
  c.run("UPDATE transferencias_stock SET estado = 'RECIBIDA', recibida_at = datetime('now','localtime') WHERE id = ?1",
        a.id);
  movimiento_de_transferencia(c, producto_id, "TRANSFERENCIA_ENTRADA", a.id, destino, s->nombre,
                              fmt::format("Transferencia {}: {} de {} a {}", a.id, decimal_corto(cantidad),
                                          nombre_establecimiento(c, origen), nombre_establecimiento(c, destino)));
  tx.commit();
  return nullptr;
}

struct ListarTransferenciasStockArgs {
  // Matches transfers that leave this establishment as well as those that go to it.
  std::optional<int64_t> establecimiento_id;
  std::optional<std::string> estado;
  POS_RECORD(ListarTransferenciasStockArgs, POS_ALL, POS_OPT(establecimiento_id), POS_OPT(estado))
};

Result<std::vector<TransferenciaInventario>> listar_transferencias(Context& ctx, ListarTransferenciasStockArgs a) {
  // The condition that is always true lets each filter be added with AND, whichever of them are
  // present.
  std::string sql = std::string(kSelectTransferencia) + " WHERE 1=1";
  int n = 0;
  if (a.establecimiento_id) {
    ++n;
    // The same numbered parameter serves both sides, so it is bound once.
    sql += fmt::format(" AND (t.origen_establecimiento_id = ?{0} OR t.destino_establecimiento_id = ?{0})", n);
  }
  if (a.estado) sql += fmt::format(" AND t.estado = ?{}", ++n);
  // The newest 100 transfers; the id settles the order of those created at the same time.
  sql += " ORDER BY t.created_at DESC, t.id DESC LIMIT 100";
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  // Counted again in the order the text was built, so the numbers agree: with both filters the
  // state is ?2, with the state alone it is ?1.
  n = 0;
  if (a.establecimiento_id) st.bind(++n, *a.establecimiento_id);
  if (a.estado) st.bind(++n, *a.estado);
  std::vector<TransferenciaInventario> out;
  while (st.step()) out.push_back(filas::leer<TransferenciaInventario>(st, filas::Rigor::Libre));
  return out;
}

struct StockPorEstablecimientoArgs {
  int64_t producto_id{};
  POS_RECORD(StockPorEstablecimientoArgs, POS_ALL, POS_REQ(producto_id))
};

Result<std::vector<StockEstablecimiento>> stock_por_establecimiento(Context& ctx, StockPorEstablecimientoArgs a) {
  auto db = ctx.db->lectura();
  // Lists every active establishment, with zeros where the product has no row. The product's
  // condition belongs to the join: in the WHERE it would drop those establishments. A product that
  // does not exist gives zeros throughout, not an error.
  auto st = db->prepare(R"(SELECT e.id AS establecimiento_id, e.nombre AS establecimiento_nombre,
       e.codigo AS establecimiento_codigo, COALESCE(se.stock_actual, 0) AS stock_actual,
       COALESCE(se.stock_minimo, 0) AS stock_minimo
  FROM establecimientos e
  LEFT JOIN stock_establecimiento se ON se.establecimiento_id = e.id AND se.producto_id = ?1
 WHERE e.activo = 1
 ORDER BY e.codigo)");
  st.bind_all(a.producto_id);
  std::vector<StockEstablecimiento> out;
  while (st.step()) out.push_back(filas::leer<StockEstablecimiento>(st, filas::Rigor::Libre));
  return out;
}

struct ActualizarStockEstablecimientoArgs {
  int64_t producto_id{};
  int64_t establecimiento_id{};
  // The figure the establishment is to hold, not a difference to add.
  double stock_actual{};
  double stock_minimo{};
  POS_RECORD(ActualizarStockEstablecimientoArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(establecimiento_id),
             POS_REQ(stock_actual), POS_REQ(stock_minimo))
};

// Setting a figure by hand makes the product's total what its establishments
// hold, inactive ones included, plus what is on its way between two of them (a
// transfer sent and not yet received has left the origin and reached no
// destination): 100 units counted as 70 in one establishment and 30 in
// another stay 100, where adding each difference to the total made 200.
constexpr const char* kStockRepartido = R"(SELECT
    COALESCE((SELECT SUM(stock_actual) FROM stock_establecimiento WHERE producto_id = ?1), 0)
  + COALESCE((SELECT SUM(cantidad) FROM transferencias_stock WHERE producto_id = ?1 AND estado = 'PENDIENTE'), 0))";

Result<std::nullptr_t> actualizar_stock_establecimiento(Context& ctx, ActualizarStockEstablecimientoArgs a) {
  auto s = ctx.sesion->get();
  if (auto e = primer_importe_invalido({{"El stock", a.stock_actual}, {"El stock mínimo", a.stock_minimo}}))
    return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto total = leer_stock_producto(c, a.producto_id);
  if (!total) return fail(TipoError::NoEncontrado, "Producto no encontrado");
  // Used only in the movement's reason; an establishment without a row had 0.
  double antes = 0;
  {
    auto st = c.prepare("SELECT stock_actual FROM stock_establecimiento WHERE producto_id = ?1 AND establecimiento_id = ?2");
    st.bind_all(a.producto_id, a.establecimiento_id);
    if (st.step()) antes = st.num(0);
  }
  // Unlike a reception, this replaces the stock and the minimum instead of adding.
  c.run(R"(INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo)
           VALUES (?1, ?2, ?3, ?4)
           ON CONFLICT(producto_id, establecimiento_id)
           DO UPDATE SET stock_actual = excluded.stock_actual, stock_minimo = excluded.stock_minimo)",
        a.producto_id, a.establecimiento_id, a.stock_actual, a.stock_minimo);
  // Summed after the new figure is written, so it is included. With a total of 100 and no other
  // rows, setting 70 in one establishment makes the total 70; setting 30 in a second brings it
  // back to 100.
  const double nuevo = exigir_importe("El stock resultante", c.scalar_num(kStockRepartido, a.producto_id).value_or(0));
  const double d = nuevo - *total;
  // When the establishments already add up to the total, only their own figures change: no
  // movement is written and the product is not touched. A total of 100 whose first row is set to
  // 100 is such a case.
  if (d != 0) {
    // The quantity and the stocks of this row are the product's total, while the reason tells the
    // establishment's own change. The two can differ: with a total of 100 and no rows, setting 70
    // records -30 and a reason that goes from 0 to 70.
    insertar_movimiento(c, {a.producto_id, "AJUSTE", d, *total, nuevo, std::nullopt, std::nullopt, s->nombre,
                            a.establecimiento_id,
                            fmt::format("Ajuste de stock en {}: de {} a {}",
                                        nombre_establecimiento(c, a.establecimiento_id), decimal_corto(antes),
                                        decimal_corto(a.stock_actual))});
    // The difference is added to the total read in this same transaction, which brings the product
    // to the new sum.
    sumar_stock_producto(c, a.producto_id, d);
  }
  tx.commit();
  return nullptr;
}

}  // namespace

// All five commands need the same permission. The two listings are declared read-only and take
// their connection from lectura(); the three that write take the lock.
void register_transferencias_inventario(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_transferencia", Modo::Sync, Area::Inventario}.responde_registro("listar_transferencias").con_permiso("gestionar_inventario"),
          crear_transferencia);
  reg.add(Declaracion{"recibir_transferencia", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario"),
          recibir_transferencia);
  reg.add(Declaracion{"listar_transferencias", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario").solo_lectura(), listar_transferencias);
  reg.add(Declaracion{"stock_por_establecimiento", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario").solo_lectura(), stock_por_establecimiento);
  reg.add(Declaracion{"actualizar_stock_establecimiento", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario"),
          actualizar_stock_establecimiento);
}

}  // namespace pos
