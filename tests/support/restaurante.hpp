/*
 * Drives the restaurant commands through short helpers that build the JSON arguments, send them
 * with ok and hand back the new id or the reply. The ids chain the steps: a zone's goes into mesa,
 * a table's into abrir, and the order's, with a dish's, into item. The order is then settled whole
 * by cobrar, or split by dividir, whose part ids go one by one to cobrar_parte. The state of an
 * order and the stock of a product are read straight from the tables.
 */
#pragma once
// A restaurant built through its own commands: zones, tables, orders with
// their lines, as the waiters' screens build them.
#include <string>
#include <vector>

#include "support/tienda.hpp"

namespace pos::test {

class RestauranteTest : public TiendaTest {
 protected:
  // The session is opened in the constructor, so it is there before SetUp and the test body run.
  RestauranteTest() { sesion_admin(); }

  // rest_crear_zona / rest_crear_mesa: the new id.
  int64_t zona(const std::string& nombre, int orden = 0) {
    return ok("rest_crear_zona", {{"zona", {{"nombre", nombre}, {"orden", orden}}}}).get<int64_t>();
  }
  int64_t mesa(const std::string& nombre, std::optional<int64_t> zona_id = std::nullopt, int capacidad = 4, int orden = 0) {
    json m = {{"nombre", nombre}, {"capacidad", capacidad}, {"orden", orden}};
    // Without a zone the key is absent, not null.
    if (zona_id) m["zona_id"] = *zona_id;
    return ok("rest_crear_mesa", {{"mesa", m}}).get<int64_t>();
  }
  // A dish (crear_producto) with its VAT rate, whether its price includes
  // VAT, and its station.
  int64_t plato(const std::string& nombre, double precio, double iva = 0, bool incluye_iva = false,
                const std::string& destino = "COCINA", double stock = 100) {
    return producto_nuevo(nombre, precio, stock, 1,
                          {{"iva_porcentaje", iva}, {"incluye_iva", incluye_iva}, {"destino_preparacion", destino}});
  }
  int64_t abrir(int64_t mesa_id, const std::string& mesero = "Ana", int comensales = 2) {
    return ok("rest_abrir_pedido", {{"mesaId", mesa_id}, {"meseroNombre", mesero}, {"comensales", comensales}})
        .get<int64_t>();
  }
  int64_t item(int64_t pedido, int64_t producto, double cantidad, const std::string& nota = "") {
    json a = {{"pedidoId", pedido}, {"productoId", producto}, {"cantidad", cantidad}};
    if (!nota.empty()) a["infoAdicional"] = nota;
    return ok("rest_agregar_item", a).get<int64_t>();
  }
  json detalle(int64_t pedido) { return ok("rest_obtener_pedido", {{"id", pedido}}); }
  // Reads the stored row, so it shows what the commands left in the table and not what a reply
  // said.
  std::string estado(int64_t pedido) {
    return sql_text("SELECT estado FROM rest_pedidos_abiertos WHERE id = " + std::to_string(pedido));
  }
  json abonar(int64_t pedido, double monto, const std::string& forma = "EFECTIVO") {
    return ok("rest_registrar_abono", {{"pedidoId", pedido}, {"monto", monto}, {"formaPago", forma}});
  }
  // rest_cerrar_pedido paid in cash (exact amount unless `recibido`).
  json cobrar(int64_t pedido, double recibido = 0, const std::string& clave = "") {
    // With no `recibido` the amount still goes, as 0; an empty `clave` is left out altogether.
    json a = {{"pedidoId", pedido}, {"formaPago", "EFECTIVO"}, {"montoRecibido", recibido}};
    if (!clave.empty()) a["clave"] = clave;
    return ok("rest_cerrar_pedido", a);
  }
  std::vector<int64_t> dividir(int64_t pedido, int n) {
    // The ids keep the order in which the reply lists the parts.
    std::vector<int64_t> ids;
    for (const auto& s : ok("rest_dividir_cuenta", {{"pedidoId", pedido}, {"nPartes", n}}))
      ids.push_back(s["id"].get<int64_t>());
    return ids;
  }
  json cobrar_parte(int64_t subcuenta, const std::string& clave = "") {
    json a = {{"subcuentaId", subcuenta}, {"formaPago", "EFECTIVO"}};
    if (!clave.empty()) a["clave"] = clave;
    return ok("rest_marcar_subcuenta_cobrada", a);
  }
  double stock(int64_t producto) {
    return sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(producto));
  }
};

}  // namespace pos::test
