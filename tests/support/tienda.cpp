#include "support/tienda.hpp"

namespace pos::test {

int64_t TiendaTest::producto_nuevo(const std::string& nombre, double precio, double stock, double costo,
                                   const json& extra) {
  json p = {{"nombre", nombre},       {"precio_costo", costo}, {"precio_venta", precio},  {"iva_porcentaje", 0.0},
            {"incluye_iva", false},   {"stock_actual", stock}, {"stock_minimo", 0.0},     {"unidad_medida", "UND"},
            {"es_servicio", false},   {"activo", true}};
  for (const auto& [k, v] : extra.items()) p[k] = v;
  return ok("crear_producto", {{"producto", p}}).get<int64_t>();
}

int64_t TiendaTest::cliente_nuevo(const std::string& nombre, const std::string& identificacion, const json& extra) {
  json c = {{"tipo_identificacion", "CEDULA"}, {"nombre", nombre}, {"activo", true}};
  if (!identificacion.empty()) c["identificacion"] = identificacion;
  for (const auto& [k, v] : extra.items()) c[k] = v;
  return ok("crear_cliente", {{"cliente", c}}).get<int64_t>();
}

int64_t TiendaTest::caja_abierta(double monto) {
  return ok("abrir_caja", {{"montoInicial", monto}})["id"].get<int64_t>();
}

json TiendaTest::linea(int64_t producto_id, double cantidad, double precio, double iva, double descuento) {
  return json{{"producto_id", producto_id},
              {"cantidad", cantidad},
              {"precio_unitario", precio},
              {"descuento", descuento},
              {"iva_porcentaje", iva}};
}

json TiendaTest::pedido(json items, const std::string& forma, double recibido, double descuento) {
  return json{{"items", std::move(items)}, {"forma_pago", forma},           {"monto_recibido", recibido},
              {"descuento", descuento},    {"tipo_documento", "NOTA_VENTA"}, {"es_fiado", false}};
}

json TiendaTest::pedido_mixto(json items, const std::vector<std::pair<std::string, double>>& pagos) {
  json p = pedido(std::move(items), "MIXTO");
  json lista = json::array();
  for (const auto& [forma, monto] : pagos) lista.push_back({{"forma_pago", forma}, {"monto", monto}});
  p["pagos"] = lista;
  return p;
}

json TiendaTest::vender(const json& venta) { return ok("registrar_venta", json{{"venta", venta}}); }
int64_t TiendaTest::vender_id(const json& venta) { return vender(venta)["venta"]["id"].get<int64_t>(); }
std::string TiendaTest::rechazo(const json& venta) { return err("registrar_venta", json{{"venta", venta}}); }

int64_t TiendaTest::borrador_id(const json& venta) {
  return ok("guardar_borrador", json{{"venta", venta}})["venta"]["id"].get<int64_t>();
}
int64_t TiendaTest::cotizacion_id(const json& venta) {
  return ok("guardar_cotizacion", json{{"venta", venta}})["venta"]["id"].get<int64_t>();
}

void TiendaTest::anular(int64_t venta_id, const std::string& motivo) {
  ok("anular_venta", {{"ventaId", venta_id}, {"motivo", motivo}});
}

void TiendaTest::ajustar_venta(int64_t venta_id, const std::string& asignaciones) {
  sql("UPDATE ventas SET " + asignaciones + " WHERE id = " + std::to_string(venta_id));
}

}  // namespace pos::test
