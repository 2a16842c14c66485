#pragma once
// Shared set-up of the sales suites, built through the commands as the
// screens build a shop (support/tienda.hpp): products, combo components,
// lots, customers, the open cash session and settings, then sale requests,
// sales and documents. Only the read-backs below query the tables directly.
#include <map>
#include <string>

#include "support/tienda.hpp"

namespace pos::test {

class VentasTest : public TiendaTest {
 protected:
  VentasTest() { sesion_admin(); }

  // A product (crear_producto) sold at 1.00 with stock and cost; `extra` adds
  // or replaces fields of the product record, e.g. {{"precio_minimo", 2.5},
  // {"es_servicio", true}}. Its id.
  int64_t producto(const std::string& nombre, double stock = 100, double costo = 1,
                   const json& extra = json::object()) {
    return producto_nuevo(nombre, 1, stock, costo, extra);
  }

  // The product record's fields come as JSON, never as SQL text.
  int64_t producto(const std::string&, double, double, const std::string&) = delete;
  int64_t producto(const std::string&, double, double, const char*) = delete;

  // One more component of a fixed combo (guardar_combo_estructura).
  void componente(int64_t combo, int64_t hijo, double cantidad) { componente_nuevo(combo, hijo, cantidad); }

  // A lot of a product's stock on hand expiring on `caduca` (registrar_lote_caducidad). Its id.
  int64_t lote(int64_t producto_id, const std::string& caduca, double cantidad) {
    return lote_nuevo(producto_id, caduca, cantidad);
  }

  // Opens the cash register of the signed-in user (abrir_caja). Its id.
  int64_t abrir_caja() { return caja_abierta(); }

  // A customer (crear_cliente) with a valid cédula of its own; `identificacion`
  // gives the cédula instead, `extra` more fields of the customer record
  // (direccion, telefono...). Its id.
  int64_t cliente(const std::string& nombre, const std::string& identificacion = "",
                  const json& extra = json::object()) {
    return cliente_nuevo(nombre, identificacion.empty() ? cedula_valida(++cedulas_) : identificacion, extra);
  }

  // The same customer, its record allowing credit with no ceiling unless
  // `extra` sets `limite_credito` (a credit sale needs it). Its id.
  int64_t cliente_con_credito(const std::string& nombre, const std::string& identificacion = "",
                              const json& extra = json::object()) {
    return TiendaTest::cliente_con_credito(nombre, identificacion.empty() ? cedula_valida(++cedulas_) : identificacion,
                                           extra);
  }

  // The units a product is sold in (guardar_unidades_producto, replacing its
  // other units), each {"nombre", "factor", "precio"}. Their ids by name,
  // which a sale line names in `unidad_id` (the line's factor and unit name
  // are then the unit's).
  std::map<std::string, int64_t> unidades(int64_t producto_id, const json& lista) {
    ok("guardar_unidades_producto", {{"productoId", producto_id}, {"unidades", lista}});
    std::map<std::string, int64_t> ids;
    for (const auto& u : ok("listar_unidades_producto", {{"productoId", producto_id}}))
      ids[u["nombre"].get<std::string>()] = u["id"].get<int64_t>();
    return ids;
  }
  // One unit alone: `factor` base units at `precio`. Its id.
  int64_t unidad(int64_t producto_id, const std::string& nombre, double factor, double precio) {
    return unidades(producto_id, {{{"nombre", nombre}, {"factor", factor}, {"precio", precio}}})[nombre];
  }
  // A sale line of `cantidad` units `unidad_id` of the product at `precio`.
  static json linea_en(int64_t producto_id, int64_t unidad_id, double cantidad, double precio) {
    json l = linea(producto_id, cantidad, precio);
    l["unidad_id"] = unidad_id;
    return l;
  }

  // A setting (guardar_config).
  void config(const std::string& clave, const std::string& valor) { configurar({{clave, valor}}); }
  // A business RUC kept by an older version, which did not check it where it
  // was typed (guardar_config refuses it now): the emissions refuse it too.
  void ruc_de_antes(const std::string& ruc) {
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('ruc', '" + ruc + "')");
  }
  // Demonstration mode is switched only by its own commands, which load or
  // empty the sample shop; a test that needs the switch alone (or a stored
  // text that is not a switch) writes the stored text itself.
  void modo_demo(const std::string& texto) {
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('demo_activo', '" + texto + "')");
  }

  double stock(int64_t producto_id) {
    return sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(producto_id));
  }
  int64_t contar(const std::string& tabla, const std::string& donde = "1") {
    return sql_int("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde);
  }

  // The stock movements past the opening ones crear_producto writes for the
  // stock a product starts with.
  int64_t movimientos(const std::string& donde = "1") {
    return contar("movimientos_inventario", "tipo != 'INICIAL' AND (" + donde + ")");
  }

  static std::string num(double v) {
    json j = v;
    return j.dump();
  }

 private:
  int64_t cedulas_ = 0;
};

}  // namespace pos::test
