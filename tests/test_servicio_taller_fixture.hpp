#pragma once
// A repair shop: the shop of TiendaTest with service orders, their lines and
// advance payments, signed in as the administrator. Orders are received,
// moved, charged, cancelled and deleted through the commands the screens
// call; what only an earlier day or an older version could leave is set
// afterwards with TiendaTest::ajustar, each caller saying why.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "support/tienda.hpp"
#include "util/money.hpp"

namespace pos::test {

class TallerTest : public TiendaTest {
 protected:
  TallerTest() { sesion_admin(); }

  // A new order received through crear_orden_servicio, its equipment
  // "Equipo <n>", with `campos` adding or replacing fields of the record the
  // intake sends, e.g. {{"cliente_nombre", "Ana"}, {"presupuesto", 50}}. A
  // final amount in `campos` is then stored through actualizar_orden_servicio
  // (the intake leaves it at 0). The intake takes any working state; a closed
  // `estado` is reached afterwards as llevar_a reaches it. An intake of
  // another day (`fecha_ingreso`, "YYYY-MM-DD hh:mm:ss") is set last: the
  // intake stamps the order now. Its id.
  int64_t orden(const std::string& estado = "RECIBIDO", const json& campos = json::object(),
                const std::string& fecha_ingreso = "") {
    ++ordenes_;
    json o = {{"equipo_descripcion", fmt::format("Equipo {}", ordenes_)}, {"problema_reportado", "No enciende"}};
    for (const auto& [k, v] : campos.items())
      if (k != "monto_final") o[k] = v;
    o["estado"] = cerrado(estado) ? "RECIBIDO" : estado;
    const int64_t id = ok("crear_orden_servicio", {{"orden", o}}).get<int64_t>();
    if (campos.contains("monto_final")) monto_final(id, campos["monto_final"].get<double>());
    if (cerrado(estado)) llevar_a(id, estado);
    if (!fecha_ingreso.empty()) ajustar("ordenes_servicio", id, fmt::format("fecha_ingreso = '{}'", fecha_ingreso));
    return id;
  }

  // The order's final amount, saved with the whole record as the detail
  // panel saves it (actualizar_orden_servicio).
  void monto_final(int64_t orden_id, double monto) {
    json o = ok("obtener_orden_servicio", {{"id", orden_id}});
    o["monto_final"] = monto;
    ok("actualizar_orden_servicio", {{"orden", o}});
  }

  // Moves an open order to `estado` the way the program does:
  // - a working state through the state buttons (cambiar_estado_orden);
  // - "ENTREGADO" by charging its balance in cash (cobrar_orden_servicio),
  //   and "ENTREGADO_PARCIAL" by charging half of it with the rest left
  //   pending; an order with neither lines nor a final amount is given a
  //   final amount of 10.00 first. The charge needs an open cash session:
  //   one is opened from 0.00 when there is none;
  // - "CANCELADA" by st_cancelar_orden, which hands its advances back;
  // - "CANCELADO" by deleting it once charged (eliminar_orden_servicio), which
  //   only an order with no lines or advances allows.
  void llevar_a(int64_t orden_id, const std::string& estado) {
    if (!cerrado(estado)) {
      ok("cambiar_estado_orden", {{"ordenId", orden_id}, {"nuevoEstado", estado}});
      return;
    }
    if (estado == "CANCELADA") {
      ok("st_cancelar_orden", {{"ordenId", orden_id}});
      return;
    }
    double total = ok("st_total_orden", {{"ordenId", orden_id}})["total"].get<double>();
    if (total <= 0) {
      total = ok("obtener_orden_servicio", {{"id", orden_id}})["monto_final"].get<double>();
      if (total <= 0) monto_final(orden_id, total = 10);
    }
    if (ok("obtener_caja_abierta").is_null()) caja_abierta(0);
    const double retenido = ok("st_total_abonos_orden", {{"ordenId", orden_id}}).get<double>();
    const double saldo = std::max(0.0, total - retenido);
    json cobro = {{"ordenId", orden_id}};
    if (estado == "ENTREGADO_PARCIAL") {
      cobro["montoRecibido"] = round_cents(saldo / 2);
      cobro["permitirSaldoPendiente"] = true;
    } else if (saldo > 0) {
      cobro["montoRecibido"] = saldo;
    }
    ok("cobrar_orden_servicio", cobro);
    if (estado == "CANCELADO") ok("eliminar_orden_servicio", {{"id", orden_id}});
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
