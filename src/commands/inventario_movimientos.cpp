/*
 * Records inventory movements and adds signed amounts to the stock of a product or of a product in
 * one establishment. The statements are separate: the insert does not itself change stock and the
 * updates record no movement. No transaction is opened here, so a caller that needs several of
 * them to stand or fall together must provide one.
 */
#include "commands/inventario_movimientos.hpp"

#include "util/money.hpp"

namespace pos {

int64_t insertar_movimiento(Conn& c, const NuevoMovimiento& m) {
  exigir_importe("La cantidad del movimiento de inventario", m.cantidad);
  exigir_importe("El stock resultante", m.stock_nuevo);
  auto st = c.prepare(R"(INSERT INTO movimientos_inventario
      (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, referencia_id, usuario,
       establecimiento_id, motivo)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))");
  st.bind_all(m.producto_id, m.tipo, m.cantidad, m.stock_anterior, m.stock_nuevo, m.costo_unitario, m.referencia_id,
              m.usuario, m.establecimiento_id, m.motivo);
  st.run();
  // Read right after the insert, because a later insert on this connection would replace the id.
  return c.last_insert_id();
}

void sumar_stock_producto(Conn& c, int64_t producto_id, double delta) {
  exigir_importe("La cantidad de stock", delta);
  c.run(R"(UPDATE productos SET stock_actual = stock_actual + ?1, updated_at = datetime('now','localtime')
           WHERE id = ?2)",
        delta, producto_id);
}

// A product and establishment pair without a row changes nothing and raises no error.
void sumar_stock_establecimiento(Conn& c, int64_t producto_id, int64_t establecimiento_id, double delta) {
  exigir_importe("La cantidad de stock", delta);
  c.run(R"(UPDATE stock_establecimiento SET stock_actual = stock_actual + ?1
           WHERE producto_id = ?2 AND establecimiento_id = ?3)",
        delta, producto_id, establecimiento_id);
}

}  // namespace pos
