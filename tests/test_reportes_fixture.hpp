#pragma once
// Shared set-up of the report suites: sales, lines, accounts and movements
// written straight into the tables with exactly the columns a case needs.
#include <string>

#include "test_ventas_fixture.hpp"

namespace pos::test {

class ReportesTest : public VentasTest {
 protected:
  // An SQL literal of a JSON scalar: text quoted, null as NULL, numbers as they are.
  static std::string literal(const json& v) {
    if (v.is_null()) return "NULL";
    if (v.is_string()) {
      std::string s = "'";
      for (char ch : v.get<std::string>()) s += ch == '\'' ? std::string("''") : std::string(1, ch);
      return s + "'";
    }
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return v.dump();
  }

  // Inserts a row into `tabla` with the columns of `campos`; its id.
  int64_t fila(const std::string& tabla, const json& campos) {
    std::string cols, vals;
    for (auto it = campos.begin(); it != campos.end(); ++it) {
      cols += (cols.empty() ? "" : ", ") + it.key();
      vals += (vals.empty() ? "" : ", ") + literal(it.value());
    }
    sql("INSERT INTO " + tabla + " (" + cols + ") VALUES (" + vals + ")");
    return sql_int("SELECT MAX(id) FROM " + tabla);
  }

  // A sale of `total` on `fecha` ("YYYY-MM-DD HH:MM:SS") by `usuario`; more
  // columns in `mas` (e.g. {"forma_pago", "TRANSFER"}). Its id.
  int64_t venta(const std::string& fecha, double total, const json& usuario = "ana", json mas = json::object()) {
    json c = {{"numero", "V-" + std::to_string(++numero_)}, {"fecha", fecha}, {"total", total},
              {"subtotal_sin_iva", total}, {"usuario", usuario}};
    for (auto it = mas.begin(); it != mas.end(); ++it) c[it.key()] = it.value();
    return fila("ventas", c);
  }

  // A line of `cantidad` units of `producto_id` in sale `venta_id`.
  void linea_venta(int64_t venta_id, int64_t producto_id, double cantidad, double precio = 1) {
    fila("venta_detalles", {{"venta_id", venta_id},
                            {"producto_id", producto_id},
                            {"cantidad", cantidad},
                            {"precio_unitario", precio},
                            {"subtotal", cantidad * precio}});
  }

  // Today's and another day's local date, "YYYY-MM-DD".
  std::string dia(int desplazamiento = 0) {
    return sql_text("SELECT date('now', 'localtime', '" + std::to_string(desplazamiento) + " day')");
  }

  int numero_ = 0;
};

}  // namespace pos::test
