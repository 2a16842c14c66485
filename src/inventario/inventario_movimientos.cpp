/*
 * Keeps each product's stock and the movement rows that explain it in step. The shared functions
 * either insert a movement or change a stock figure, never both, so a caller pairs them inside one
 * transaction. Both commands take the same path: check the amounts, take the lock, open the
 * transaction, read the stock, insert the movement, set the stock, commit. The read comes first
 * because the movement stores the figure before the change. A return ahead of the commit leaves
 * neither the row nor the new stock behind.
 */
#include "inventario/inventario_movimientos.hpp"

#include <sqlite3.h>

#include <cmath>
#include <vector>

#include "inventario/inventario_kardex.hpp"
#include "records/catalogo.hpp"
#include "records/inventario.hpp"
#include "reglas/cantidades.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

double cantidad_de_stock(double v) { return round_to(v, kDecimalesDeStock); }

int64_t insertar_movimiento(Conn& c, const NuevoMovimiento& movimiento) {
  // Only the quantity and the resulting stock are checked, and on the values as the caller gave
  // them, before any rounding.
  exigir_importe("La cantidad del movimiento de inventario", movimiento.cantidad);
  exigir_importe("El stock resultante", movimiento.stock_nuevo);
  // The row keeps what the stock itself keeps: whole thousandths, and its
  // quantity the difference of the two.
  NuevoMovimiento m = movimiento;
  // Both stocks are rounded first and the quantity is taken from them, so the caller's own
  // quantity is not what gets stored. From 0.3333 to 1, the row holds 0.333, 1 and 0.667, which
  // add up exactly in thousandths.
  m.stock_anterior = cantidad_de_stock(m.stock_anterior);
  m.stock_nuevo = cantidad_de_stock(m.stock_nuevo);
  m.cantidad = cantidad_de_stock(m.stock_nuevo - m.stock_anterior);
  auto st = c.prepare(R"(INSERT INTO movimientos_inventario
      (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, referencia_id, usuario,
       establecimiento_id, motivo)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))");
  st.bind_all(m.producto_id, m.tipo, m.cantidad, m.stock_anterior, m.stock_nuevo, m.costo_unitario, m.referencia_id,
              m.usuario, m.establecimiento_id, m.motivo);
  st.run();
  return c.last_insert_id();
}

void sumar_stock_producto(Conn& c, int64_t producto_id, double delta) {
  exigir_importe("La cantidad de stock", delta);
  // The sum is made inside the UPDATE, over the stored figure, so the caller need not read it
  // first: 1 plus 0.3333 is kept as 1.333. An id with no product changes no row and raises no
  // error.
  c.run(R"(UPDATE productos SET stock_actual = ROUND(stock_actual + ?1, 3), updated_at = datetime('now','localtime')
           WHERE id = ?2)",
        delta, producto_id);
}

void sumar_stock_establecimiento(Conn& c, int64_t producto_id, int64_t establecimiento_id, double delta) {
  exigir_importe("La cantidad de stock", delta);
  c.run(R"(UPDATE stock_establecimiento SET stock_actual = ROUND(stock_actual + ?1, 3)
           WHERE producto_id = ?2 AND establecimiento_id = ?3)",
        delta, producto_id, establecimiento_id);
}

std::optional<double> leer_stock_producto(Conn& c, int64_t producto_id) {
  auto st = c.prepare("SELECT stock_actual FROM productos WHERE id = ?1");
  st.bind_all(producto_id);
  if (!st.step()) return std::nullopt;
  int t = st.tipo(0);
  // SQLite may hold NULL or text in a numeric column. Such a stock answers nothing, the same as a
  // missing product, so callers cannot tell the two apart.
  if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) return std::nullopt;
  return st.num(0);
}

namespace {

// Replaces the stock instead of adding to it, for callers that already know the final figure. It
// writes no movement: the caller inserts that one beforehand, with the same resulting stock.
void fijar_stock_producto(Conn& c, int64_t producto_id, double stock) {
  exigir_importe("El stock resultante", stock);
  c.run("UPDATE productos SET stock_actual = ?1, updated_at = datetime('now','localtime') WHERE id = ?2",
        cantidad_de_stock(stock), producto_id);
}

struct RegistrarMovimientoArgs {
  int64_t producto_id{};
  std::string tipo;
  // For an adjustment this is the counted stock; for the other types it is the amount moved, and
  // its sign is ignored.
  double cantidad{};
  std::optional<std::string> motivo;
  std::optional<double> costo_unitario;
  POS_RECORD(RegistrarMovimientoArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(tipo), POS_REQ(cantidad), POS_OPT(motivo),
             POS_OPT(costo_unitario))
};

// The user is the signed-in one: a name sent with the request is not trusted.
Result<MovimientoInventario> registrar_movimiento(Context& ctx, RegistrarMovimientoArgs a) {
  auto s = ctx.sesion->get();
  if (auto e = primer_importe_invalido({{"La cantidad", a.cantidad}})) return fail(TipoError::Invalido, *e);
  if (a.costo_unitario)
    if (auto e = importe_invalido("El costo unitario", *a.costo_unitario)) return fail(TipoError::Invalido, *e);

  auto db = ctx.db->lock();
  Conn& c = *db;
  // Declared after the lock, so it is destroyed before it: the transaction ends while the
  // connection is still held.
  Transaction tx(c);
  auto stock = leer_stock_producto(c, a.producto_id);
  if (!stock) return fail(TipoError::NoEncontrado, "Producto no encontrado");
  // An adjustment's quantity is the counted stock: pieces count whole too.
  if (auto e = reglas::cantidad_de_producto_invalida(c, a.producto_id, a.cantidad)) return fail(TipoError::Invalido, std::move(*e));

  // The type alone decides the direction. With 10 in stock, a SALIDA of 3 or of -3 leaves 7 and
  // records -3; an AJUSTE of 7 gives the same row figures by counting.
  const double q = std::fabs(a.cantidad);
  double cantidad = 0, nuevo = 0;
  if (a.tipo == "ENTRADA" || a.tipo == "DEVOLUCION") {
    cantidad = q;
    nuevo = *stock + q;
  } else if (a.tipo == "SALIDA" || a.tipo == "VENTA") {
    cantidad = -q;
    nuevo = *stock - q;
  } else if (a.tipo == "AJUSTE") {
    // The quantity of an adjustment is the counted stock itself.
    cantidad = a.cantidad - *stock;
    nuevo = a.cantidad;
  } else {
    return fail(TipoError::Invalido, "Tipo de movimiento no válido: " + a.tipo);
  }
  // The reply says what is stored: thousandths.
  nuevo = cantidad_de_stock(nuevo);
  // Taken again from the rounded stocks, so it matches the row: 2 in stock and an ENTRADA of
  // 0.3336 give 2.334 and a quantity of 0.334.
  cantidad = cantidad_de_stock(nuevo - cantidad_de_stock(*stock));

  const int64_t id = insertar_movimiento(c, {a.producto_id, a.tipo, cantidad, *stock, nuevo, a.costo_unitario,
                                              std::nullopt, s->nombre, std::nullopt, a.motivo});
  fijar_stock_producto(c, a.producto_id, nuevo);
  // The reply is the stored movement as the kardex reads it, never the request.
  auto m = leer_movimiento(c, id);
  if (!m) return fail(TipoError::NoEncontrado, "Movimiento no encontrado");
  tx.commit();
  return std::move(*m);
}

struct AjustarStockLoteArgs {
  std::vector<AjusteLoteItem> items;
  std::string motivo;
  POS_RECORD(AjustarStockLoteArgs, POS_ALL, POS_REQ(items), POS_REQ(motivo))
};

// A stock count: every counted product is set to its count, all or none.
Result<int64_t> ajustar_stock_lote(Context& ctx, AjustarStockLoteArgs a) {
  auto s = ctx.sesion->get();
  if (a.items.empty()) return fail(TipoError::Invalido, "No hay productos para ajustar");
  // Every count is checked before the lock is taken, so one bad item refuses the batch without
  // touching the database.
  for (const auto& it : a.items)
    if (auto e = importe_invalido("El stock contado", it.stock_real)) return fail(TipoError::Invalido, *e);
  std::string motivo = recortar_blancos(a.motivo);
  if (motivo.empty()) motivo = "Corrección de stock negativo";

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  int64_t cambiados = 0;
  for (const auto& it : a.items) {
    auto stock = leer_stock_producto(c, it.producto_id);
    if (!stock) continue;  // a product that no longer exists is not counted
    // The stock is read afresh for each item, so a product listed twice ends at its last count:
    // from 10, counts of 7 and then 8 write movements of -3 and +1, and both add to the reply.
    const double d = it.stock_real - *stock;
    // A count equal to the stock, but for binary remainders, writes no movement and is left out of
    // the reply's number.
    if (std::fabs(d) < 0.0001) continue;
    // The two writes are caught apart so the message tells which one failed. Either failure
    // returns before the commit, which also drops the items already adjusted in this batch.
    try {
      insertar_movimiento(c, {it.producto_id, "AJUSTE", d, *stock, it.stock_real, std::nullopt, std::nullopt, s->nombre,
                              std::nullopt, motivo});
    } catch (const DbError& e) {
      return fail(TipoError::Interno, std::string("Error registrando movimiento: ") + e.what());
    }
    try {
      fijar_stock_producto(c, it.producto_id, it.stock_real);
    } catch (const DbError& e) {
      return fail(TipoError::Interno, std::string("Error actualizando stock: ") + e.what());
    }
    ++cambiados;
  }
  tx.commit();
  return cambiados;
}

}  // namespace

void register_inventario_movimientos(CommandRegistry& reg) {
  reg.add(Declaracion{"registrar_movimiento", Modo::Sync, Area::Inventario}.responde_registro("listar_movimientos").con_algun_permiso({"gestionar_inventario", "gestionar_productos"}),
          registrar_movimiento);
  reg.add(Declaracion{"ajustar_stock_lote", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario"),
          ajustar_stock_lote);
}

}  // namespace pos
