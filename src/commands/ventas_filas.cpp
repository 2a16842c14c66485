#include "commands/ventas_filas.hpp"

#include <sqlite3.h>

namespace pos {

Consulta::Consulta(Conn& c, std::string_view sql) : st_(c.prepare(sql)) {}

using filas::Rigor;

int64_t Consulta::entero(int col) const { return filas::requerida<int64_t>(st_, col, Rigor::Tipada); }
double Consulta::numero(int col) const { return filas::requerida<double>(st_, col, Rigor::Tipada); }
std::string Consulta::texto(int col) const { return filas::requerida<std::string>(st_, col, Rigor::Tipada); }
std::optional<int64_t> Consulta::entero_o_nulo(int col) const {
  return filas::opcional<int64_t>(st_, col, Rigor::TipadaEstricta);
}
std::optional<double> Consulta::numero_o_nulo(int col) const {
  return filas::opcional<double>(st_, col, Rigor::TipadaEstricta);
}
std::optional<std::string> Consulta::texto_o_nulo(int col) const {
  return filas::opcional<std::string>(st_, col, Rigor::TipadaEstricta);
}
std::optional<int64_t> Consulta::entero_legible(int col) const {
  return filas::opcional<int64_t>(st_, col, Rigor::Tipada);
}
std::optional<double> Consulta::numero_legible(int col) const { return filas::opcional<double>(st_, col, Rigor::Tipada); }
std::optional<std::string> Consulta::texto_legible(int col) const {
  return filas::opcional<std::string>(st_, col, Rigor::Tipada);
}

Venta leer_venta_comun(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

namespace {

json o_nulo(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
json o_nulo(const std::optional<int64_t>& v) { return v ? json(*v) : json(nullptr); }

}  // namespace

json fila_nota_credito_resumen(const Consulta& q) {
  // Columns are read in position order (the first that fails decides the
  // error); the object then takes its keys in ascending byte order.
  auto id = q.entero(0);
  auto numero = q.texto(1);
  auto venta_id = q.entero(2);
  auto motivo = q.texto(3);
  auto total = q.numero(4);
  auto estado_sri = q.texto_legible(5).value_or("PENDIENTE");
  auto fecha = q.texto(6);
  auto clave_acceso = q.texto_o_nulo(7);
  auto autorizacion_sri = q.texto_o_nulo(8);
  auto numero_factura_nc = q.texto_o_nulo(9);
  auto venta_numero = q.texto(10);
  auto cliente_nombre = q.texto(11);
  auto tipo_devolucion = q.texto(12);
  auto efectivo = q.numero(13);
  auto transfer = q.numero(14);
  auto credito = q.numero(15);
  auto metodo = q.texto(16);
  auto retiro = q.entero_o_nulo(17);
  json o = json::object();
  o["autorizacion_sri"] = o_nulo(autorizacion_sri);
  o["clave_acceso"] = o_nulo(clave_acceso);
  o["cliente_nombre"] = cliente_nombre;
  o["estado_sri"] = estado_sri;
  o["fecha"] = fecha;
  o["id"] = id;
  o["metodo_reembolso"] = metodo;
  o["monto_credito_devuelto"] = rec::write(credito);
  o["monto_efectivo_devuelto"] = rec::write(efectivo);
  o["monto_transfer_devuelto"] = rec::write(transfer);
  o["motivo"] = motivo;
  o["numero"] = numero;
  o["numero_factura_nc"] = o_nulo(numero_factura_nc);
  o["retiro_caja_id"] = o_nulo(retiro);
  o["tipo_devolucion"] = tipo_devolucion;
  o["total"] = rec::write(total);
  o["venta_id"] = venta_id;
  o["venta_numero"] = venta_numero;
  return o;
}

json fila_nota_credito_item(const Consulta& q) {
  auto id = q.entero(0);
  auto producto_id = q.entero(1);
  auto nombre = q.texto(2);
  auto cantidad = q.numero(3);
  auto precio = q.numero(4);
  auto descuento = q.numero(5);
  auto iva = q.numero(6);
  auto subtotal = q.numero(7);
  json o = json::object();
  o["cantidad"] = rec::write(cantidad);
  o["descuento"] = rec::write(descuento);
  o["id"] = id;
  o["iva_porcentaje"] = rec::write(iva);
  o["nombre_producto"] = nombre;
  o["precio_unitario"] = rec::write(precio);
  o["producto_id"] = producto_id;
  o["subtotal"] = rec::write(subtotal);
  return o;
}

NotaCredito fila_nota_credito_periodo(const Consulta& q) {
  NotaCredito n;
  n.id = q.entero(0);
  n.numero = q.texto(1);
  n.venta_id = q.entero(2);
  n.factura_numero = q.texto(3);
  n.motivo = q.texto(4);
  n.total = q.numero(5);
  n.fecha = q.texto(6);
  n.estado_sri = q.texto_legible(7).value_or("PENDIENTE");
  n.autorizacion_sri = q.texto_o_nulo(8);
  n.clave_acceso = q.texto_o_nulo(9);
  n.numero_factura_nc = q.texto_o_nulo(10);
  return n;
}

Venta fila_guia_listado(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

LineaGuiaEntrega fila_linea_guia_entrega(const Consulta& q) {
  return {q.entero(0), q.entero(1), q.numero(2), q.numero(3), q.numero(4)};
}

LineaGuiaCopia fila_linea_guia_copia(const Consulta& q) {
  return {q.entero(0), q.numero(1), q.numero(2), q.numero(3), q.numero(4), q.texto_o_nulo(5)};
}

VentaDetalle fila_detalle_venta_convertida(const Consulta& q) {
  VentaDetalle d;
  d.id = q.entero_o_nulo(0);
  d.venta_id = q.entero_o_nulo(1);
  d.producto_id = q.entero_o_nulo(2);
  d.nombre_producto = q.texto_o_nulo(3);
  d.cantidad = q.numero(4);
  d.precio_unitario = q.numero(5);
  d.descuento = q.numero(6);
  d.iva_porcentaje = q.numero(7);
  d.subtotal = q.numero(8);
  d.info_adicional = q.texto_o_nulo(9);
  return d;
}

json fila_direccion_cliente(const Consulta& q) {
  json o = json::object();
  o["id"] = q.entero(0);
  o["direccion"] = q.texto(1);
  o["etiqueta"] = o_nulo(q.texto_o_nulo(2));
  o["contacto_nombre"] = o_nulo(q.texto_o_nulo(3));
  o["contacto_telefono"] = o_nulo(q.texto_o_nulo(4));
  o["referencia"] = o_nulo(q.texto_o_nulo(5));
  return o;
}

json fila_vehiculo(const Consulta& q) {
  auto id = q.entero(0);
  auto placa = q.texto(1);
  auto descripcion = q.texto_o_nulo(2);
  return json::array({id, placa, o_nulo(descripcion)});
}

json fila_sugerencia_transporte(const Consulta& q) {
  json o = json::object();
  o["placa"] = q.texto(0);
  o["chofer"] = q.texto(1);
  o["transportista_ruc"] = o_nulo(q.texto_o_nulo(2));
  o["transportista_nombre"] = o_nulo(q.texto_o_nulo(3));
  o["veces"] = q.entero(4);
  return o;
}

}  // namespace pos
