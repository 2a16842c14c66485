#pragma once
// Shared set-up of the service-order suites: orders received through
// crear_orden_servicio by the signed-in administrator, on top of the sales
// fixture (products, combos, an open cash session).
#include <string>

#include "test_ventas_fixture.hpp"

namespace pos::test {

class ServicioTest : public VentasTest {
 protected:
  // The smallest order the intake screen sends, with `extra` fields added.
  static json orden_json(const json& extra = json::object()) {
    json o = {{"equipo_descripcion", "Laptop Dell"}, {"problema_reportado", "No enciende"}};
    for (const auto& [k, v] : extra.items()) o[k] = v;
    return o;
  }
  // A new order (crear_orden_servicio); its id.
  int64_t orden(const json& extra = json::object()) {
    return ok("crear_orden_servicio", {{"orden", orden_json(extra)}}).get<int64_t>();
  }
  json leer(int64_t id) { return ok("obtener_orden_servicio", {{"id", id}}); }
  std::string estado(int64_t id) {
    return sql_text("SELECT estado FROM ordenes_servicio WHERE id = " + std::to_string(id));
  }
  // Moves an order to a working state through the manual change.
  void a_estado(int64_t id, const std::string& e) {
    ok("cambiar_estado_orden", {{"ordenId", id}, {"nuevoEstado", e}});
  }

  // An item of an order and an advance payment held on it, as the item and
  // advance commands store them (those commands live beside these).
  void item(int64_t orden_id, std::optional<int64_t> producto_id, const std::string& descripcion, double cantidad,
            double precio, double iva = 0, bool es_servicio = false) {
    sql("INSERT INTO orden_servicio_items (orden_id, producto_id, descripcion, cantidad, precio_unitario, "
        "iva_porcentaje, subtotal, es_servicio) VALUES (" +
        std::to_string(orden_id) + ", " + (producto_id ? std::to_string(*producto_id) : "NULL") + ", '" +
        descripcion + "', " + num(cantidad) + ", " + num(precio) + ", " + num(iva) + ", " +
        num(cantidad * precio) + ", " + (es_servicio ? "1" : "0") + ")");
  }
  void abono(int64_t orden_id, double monto, const std::string& estado = "HOLDING",
             const std::string& forma = "EFECTIVO") {
    sql("INSERT INTO st_abonos (orden_id, monto, forma_pago, estado) VALUES (" + std::to_string(orden_id) + ", " +
        num(monto) + ", '" + forma + "', '" + estado + "')");
  }
};

}  // namespace pos::test
