#pragma once
// Shared set-up of the sales suites: products, lots and an open cash session
// written straight into the tables (with the columns each suite needs); sale
// requests, sales and documents through the commands (support/tienda.hpp).
#include <string>

#include "support/tienda.hpp"

namespace pos::test {

class VentasTest : public TiendaTest {
 protected:
  VentasTest() { sesion_admin(); }

  // A product with stock, cost and (optionally) more column assignments, e.g.
  // "precio_minimo = 2.5, es_servicio = 1". Returns its id.
  int64_t producto(const std::string& nombre, double stock = 100, double costo = 1,
                   const std::string& columnas = "") {
    sql("INSERT INTO productos (nombre, precio_venta, precio_costo, stock_actual) VALUES ('" + nombre + "', 1, " +
        num(costo) + ", " + num(stock) + ")");
    int64_t id = sql_int("SELECT MAX(id) FROM productos");
    if (!columnas.empty()) sql("UPDATE productos SET " + columnas + " WHERE id = " + std::to_string(id));
    return id;
  }

  // A fixed-combo component row.
  void componente(int64_t combo, int64_t hijo, double cantidad) {
    sql("INSERT INTO producto_componentes (producto_padre_id, producto_hijo_id, cantidad) VALUES (" +
        std::to_string(combo) + ", " + std::to_string(hijo) + ", " + num(cantidad) + ")");
  }

  int64_t lote(int64_t producto_id, const std::string& caduca, double cantidad) {
    sql("INSERT INTO lotes_caducidad (producto_id, fecha_caducidad, cantidad, cantidad_inicial) VALUES (" +
        std::to_string(producto_id) + ", '" + caduca + "', " + num(cantidad) + ", " + num(cantidad) + ")");
    return sql_int("SELECT MAX(id) FROM lotes_caducidad");
  }

  // An open cash session of user 1 (or of `usuario_id`). Returns its id.
  int64_t abrir_caja(int64_t usuario_id = 1) {
    sql("INSERT INTO caja (estado, usuario_id) VALUES ('ABIERTA', " + std::to_string(usuario_id) + ")");
    return sql_int("SELECT MAX(id) FROM caja");
  }

  int64_t cliente(const std::string& nombre) {
    sql("INSERT INTO clientes (nombre, identificacion) VALUES ('" + nombre + "', '" + nombre + "-id')");
    return sql_int("SELECT MAX(id) FROM clientes");
  }

  void config(const std::string& clave, const std::string& valor) {
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + clave + "', '" + valor + "')");
  }

  double stock(int64_t producto_id) {
    return sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(producto_id));
  }
  int64_t contar(const std::string& tabla, const std::string& donde = "1") {
    return sql_int("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde);
  }

  static std::string num(double v) {
    json j = v;
    return j.dump();
  }
};

}  // namespace pos::test
