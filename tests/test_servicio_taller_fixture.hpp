#pragma once
// A repair shop: the shop of TiendaTest with service orders, their lines and
// advance payments, signed in as the administrator. Orders are received,
// moved, charged, cancelled and deleted through the commands the screens
// call; what only an earlier day or an older version could leave is set
// afterwards with TiendaTest::ajustar, each caller saying why.
#include <fmt/format.h>

#include <string>

#include "support/tienda.hpp"

namespace pos::test {

class TallerTest : public TiendaTest {
 protected:
  TallerTest() { sesion_admin(); }

  // A new order (TiendaTest::orden_servicio_nueva), its equipment
  // "Equipo <n>", with `campos` adding or replacing fields of the record the
  // intake sends, e.g. {{"cliente_nombre", "Ana"}, {"presupuesto", 50}}. A
  // closed `estado` is reached afterwards as llevar_orden_a reaches it. An
  // intake of another day (`fecha_ingreso`, "YYYY-MM-DD hh:mm:ss") is set
  // last: the intake stamps the order now. Its id.
  int64_t orden(const std::string& estado = "RECIBIDO", const json& campos = json::object(),
                const std::string& fecha_ingreso = "") {
    ++ordenes_;
    json o = {{"equipo_descripcion", fmt::format("Equipo {}", ordenes_)}, {"problema_reportado", "No enciende"}};
    for (const auto& [k, v] : campos.items()) o[k] = v;
    o["estado"] = cerrado(estado) ? "RECIBIDO" : estado;
    const int64_t id = orden_servicio_nueva(o);
    if (cerrado(estado)) llevar_orden_a(id, estado);
    if (!fecha_ingreso.empty()) ajustar("ordenes_servicio", id, fmt::format("fecha_ingreso = '{}'", fecha_ingreso));
    return id;
  }

  // A hand-typed line of `orden` (st_agregar_item_orden). Its id.
  int64_t item(int64_t orden_id, double cantidad, double precio, double iva = 0,
               const std::string& descripcion = "Mano de obra") {
    return ok("st_agregar_item_orden", {{"ordenId", orden_id},
                                        {"descripcion", descripcion},
                                        {"cantidad", cantidad},
                                        {"precioUnitario", precio},
                                        {"ivaPorcentaje", iva}})
        .get<int64_t>();
  }

  // An advance received on `orden` (st_recibir_abono). Its id.
  int64_t abono(int64_t orden_id, double monto, const std::string& forma = "EFECTIVO") {
    return ok("st_recibir_abono", {{"ordenId", orden_id}, {"monto", monto}, {"formaPago", forma}}).get<int64_t>();
  }
  Result<json> recibir(int64_t orden_id, double monto, const std::string& forma = "EFECTIVO") {
    return invoke("st_recibir_abono", {{"ordenId", orden_id}, {"monto", monto}, {"formaPago", forma}});
  }

  std::string estado_de(int64_t orden_id) {
    return sql_text("SELECT estado FROM ordenes_servicio WHERE id = " + std::to_string(orden_id));
  }
  int64_t movimientos_de(int64_t orden_id) {
    return sql_int("SELECT COUNT(*) FROM ordenes_servicio_movimientos WHERE orden_id = " + std::to_string(orden_id));
  }
  // `columnas` (SQL) of the newest entry of an order's history; the intake
  // wrote its first one.
  std::string ultimo_movimiento(int64_t orden_id, const std::string& columnas) {
    return sql_text(fmt::format("SELECT {} FROM ordenes_servicio_movimientos WHERE orden_id = {} ORDER BY id DESC LIMIT 1",
                                columnas, orden_id));
  }

  // A cashier who holds only the permissions of `permisos` (a JSON object text).
  void cajero_con(const std::string& permisos) { sesion_como(7, "LUIS", "CAJERO", permisos); }

 private:
  static bool cerrado(const std::string& estado) {
    return estado == "ENTREGADO" || estado == "ENTREGADO_PARCIAL" || estado == "CANCELADA" || estado == "CANCELADO";
  }
  int ordenes_ = 0;
};

}  // namespace pos::test
