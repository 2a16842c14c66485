#pragma once
// A repair shop: the shop of TiendaTest with service orders, their lines and
// advance payments, signed in as the administrator.
#include <fmt/format.h>

#include <string>

#include "support/tienda.hpp"

namespace pos::test {

class TallerTest : public TiendaTest {
 protected:
  TallerTest() { sesion_admin(); }

  // An order row as the intake writes it (the intake command lives with the
  // orders themselves): state `estado`, received at `fecha_ingreso` (now when
  // empty). `columnas` adds "col = value" SQL assignments, e.g.
  // "cliente_nombre = 'Ana', presupuesto = 50". Its id.
  int64_t orden(const std::string& estado = "RECIBIDO", const std::string& columnas = "",
                const std::string& fecha_ingreso = "") {
    ++ordenes_;
    sql(fmt::format(R"(INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado, estado, usuario_creador)
                       VALUES ('OT-{:06}', 'Equipo {}', 'No enciende', '{}', 'ADMINISTRADOR'))",
                    ordenes_, ordenes_, estado));
    const int64_t id = sql_int("SELECT MAX(id) FROM ordenes_servicio");
    if (!fecha_ingreso.empty()) sql(fmt::format("UPDATE ordenes_servicio SET fecha_ingreso = '{}' WHERE id = {}", fecha_ingreso, id));
    if (!columnas.empty()) sql(fmt::format("UPDATE ordenes_servicio SET {} WHERE id = {}", columnas, id));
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

  // A cashier who holds only the permissions of `permisos` (a JSON object text).
  void cajero_con(const std::string& permisos) { sesion_como(7, "LUIS", "CAJERO", permisos); }

 private:
  int ordenes_ = 0;
};

}  // namespace pos::test
