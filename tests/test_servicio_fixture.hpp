#pragma once
// Shared set-up of the service-order suites: orders received through
// crear_orden_servicio by the signed-in administrator, their lines and
// advances through their own commands, on top of the sales fixture
// (products, combos, an open cash session).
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
  // A new order (crear_orden_servicio), the record sent exactly as given; its id.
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

  // A line of an order (st_agregar_item_orden), of a catalogue product or
  // typed by hand, with its VAT rate. Its id.
  int64_t item(int64_t orden_id, std::optional<int64_t> producto_id, const std::string& descripcion, double cantidad,
               double precio, double iva = 0, bool es_servicio = false) {
    json a = {{"ordenId", orden_id},   {"descripcion", descripcion}, {"cantidad", cantidad},
              {"precioUnitario", precio}, {"ivaPorcentaje", iva},      {"esServicio", es_servicio}};
    if (producto_id) a["productoId"] = *producto_id;
    return ok("st_agregar_item_orden", a).get<int64_t>();
  }
  // An advance received on an order (st_recibir_abono) into the open cash
  // session, held until the order is charged or cancelled. Its id.
  int64_t abono(int64_t orden_id, double monto, const std::string& forma = "EFECTIVO",
                const std::string& referencia = "") {
    json a = {{"ordenId", orden_id}, {"monto", monto}, {"formaPago", forma}};
    if (!referencia.empty()) a["referenciaPago"] = referencia;
    return ok("st_recibir_abono", a).get<int64_t>();
  }
};

}  // namespace pos::test
