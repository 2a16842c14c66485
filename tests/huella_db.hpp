#pragma once
// Every row of the tables a command of money or stock may write, as one text:
// a command refused or failed part-way must leave it exactly as it was.
#include <string>

#include "db/database.hpp"

namespace pos::test {

inline std::string huella_db(Database& db) {
  static const char* const kTablas[] = {
      "ventas",           "venta_detalles",         "venta_detalle_combo",   "pagos_venta",
      "cuentas_por_cobrar", "pagos_cuenta",         "movimientos_inventario", "secuenciales",
      "caja",             "caja_eventos",           "retiros_caja",          "productos",
      "precios_producto", "unidades_producto",      "precios_unidad_lista",  "tipos_unidad",
      "producto_presentaciones", "producto_componentes", "producto_componente_grupos", "lotes_caducidad",
      "stock_establecimiento", "numeros_serie",     "categorias",            "clientes",
      "categorias_clientes", "listas_precios",       "gastos",
  };
  auto c = db.lock();
  std::string out;
  for (const char* t : kTablas) {
    out += t;
    out += '\n';
    auto st = c->prepare(std::string("SELECT * FROM ") + t + " ORDER BY rowid");
    while (st.step()) {
      for (int i = 0; i < st.columns(); ++i) {
        out += st.is_null(i) ? "NULL" : st.text(i);
        out += '|';
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace pos::test
