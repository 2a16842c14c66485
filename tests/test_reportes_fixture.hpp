#pragma once
// Shared set-up of the report suites: the shop's records made through the
// commands, as the screens make them, on the day and hour of the shop's
// clock that a case chooses (every command stamps its rows with that
// clock). What no command writes (a value an older version stored, a state
// no command reaches) goes through TiendaTest's raw helpers, each case
// saying why.
#include <map>
#include <string>

#include "test_ventas_fixture.hpp"

namespace pos::test {

class ReportesTest : public VentasTest {
 protected:
  // Signs in as the user `nombre`, made through crear_usuario the first time:
  // an administrator, who may price, discount and close a drawer with a
  // difference as the screens let one.
  void como(const std::string& nombre) {
    auto it = usuarios_.find(nombre);
    if (it == usuarios_.end()) {
      sesion_admin();
      const int64_t id = usuario_nuevo(nombre, std::to_string(4000 + 7 * usuarios_.size()), "ADMIN");
      it = usuarios_.emplace(nombre, id).first;
    }
    sesion_como(it->second, nombre, "ADMIN");
  }

  // A sale of `pedido` (pedido(), pedido_mixto(), with more fields set on
  // it) made through registrar_venta at `cuando` by `usuario` (empty: the
  // signed-in user), in the window's drawer; when none is open, the seller
  // opens it then from 0.00. Its id.
  int64_t venta_el(const std::string& cuando, const json& pedido, const std::string& usuario = "ana") {
    return a_las(cuando, [&] {
      if (!usuario.empty()) como(usuario);
      if (ok("obtener_caja_abierta").is_null()) caja_abierta(0);
      return vender_id(pedido);
    });
  }
  // A sale of one line of `total` (see por) paid in `forma`, as venta_el makes it.
  int64_t venta_de(const std::string& cuando, double total, const std::string& usuario = "ana",
                   const std::string& forma = "EFECTIVO") {
    return venta_el(cuando, pedido(por(total), forma), usuario);
  }
  // A sale on credit to `cliente_id`, whose record must allow it, as venta_el makes it.
  int64_t venta_fiada_el(const std::string& cuando, double total, int64_t cliente_id,
                         const std::string& usuario = "ana") {
    json p = pedido(por(total), "CREDITO");
    p["es_fiado"] = true;
    p["cliente_id"] = cliente_id;
    return venta_el(cuando, p, usuario);
  }
  // The items of a sale of `total`: one unit of "Varios" (no VAT, cost 0) at that price.
  json por(double total) {
    if (!varios_) varios_ = producto("Varios", 1000000, 0);
    return json::array({linea(varios_, 1, total)});
  }

  // The window's drawer opened at `cuando` by `usuario` with `monto`. Its id.
  int64_t abrir_el(const std::string& cuando, const std::string& usuario, double monto = 0) {
    return a_las(cuando, [&] {
      como(usuario);
      return caja_abierta(monto);
    });
  }
  // The window's drawer closed at `cuando` by `usuario`, counting its
  // expected cash (as obtener_caja_abierta gives it) plus `diferencia`, a
  // difference explained. Its id.
  int64_t cerrar_el(const std::string& cuando, const std::string& usuario, double diferencia = 0) {
    return a_las(cuando, [&] {
      como(usuario);
      const json abierta = ok("obtener_caja_abierta");
      const double esperado = abierta["monto_esperado"].get<double>();
      cerrar(esperado + diferencia, diferencia == 0 ? "" : "conteo del turno");
      return abierta["id"].get<int64_t>();
    });
  }

  // Today's and another day's local date, "YYYY-MM-DD".
  std::string dia(int desplazamiento = 0) {
    return sql_text("SELECT date('now', 'localtime', '" + std::to_string(desplazamiento) + " day')");
  }

 private:
  std::map<std::string, int64_t> usuarios_;
  int64_t varios_ = 0;
};

}  // namespace pos::test
