/*
 * Turns the current row of a prepared query into plain values, sale and credit-note records, or
 * JSON objects. Consulta owns the statement; its callers bind values and step to a row, then hand
 * the object to one of the row functions, which only read and never advance it. Some of those
 * functions take columns by position through the typed getters, so the order of the SELECT list is
 * part of their contract. Others pass the statement to the record readers of the filas namespace.
 */
#include "commands/ventas_filas.hpp"

#include <sqlite3.h>

namespace pos {

Consulta::Consulta(Conn& c, std::string_view sql) : st_(c.prepare(sql)) {}

using filas::Rigor;

int64_t Consulta::entero(int col) const { return filas::requerida<int64_t>(st_, col, Rigor::Tipada); }
double Consulta::numero(int col) const { return filas::requerida<double>(st_, col, Rigor::Tipada); }
std::string Consulta::texto(int col) const { return filas::requerida<std::string>(st_, col, Rigor::Tipada); }
// The getters ending in _o_nulo ask for TipadaEstricta, so a value of the wrong type is an error
// here, while the _legible ones below turn that same value into null.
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

// Keeps the key in the object with a JSON null when there is no text, so a reader of the reply
// finds the same keys for each address.
json o_nulo(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

}  // namespace

NotaCreditoResumen fila_nota_credito_resumen(const Consulta& q) {
  return filas::leer<NotaCreditoResumen>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "PENDIENTE"}});
}

NotaCreditoLinea fila_nota_credito_item(const Consulta& q) {
  return filas::leer<NotaCreditoLinea>(q.stmt(), Rigor::TipadaEstricta);
}

NotaCreditoDetalle fila_nota_credito_detalle(const Consulta& q) {
  return filas::leer<NotaCreditoDetalle>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "NO_APLICA"}});
}

NotaCredito fila_nota_credito_periodo(const Consulta& q) {
  return filas::leer<NotaCredito>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "PENDIENTE"}});
}

Venta fila_guia_listado(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

LineaGuiaEntrega fila_linea_guia_entrega(const Consulta& q) {
  // The braces fill the struct in field order, so the column numbers, the SELECT list and the
  // field order of LineaGuiaEntrega must change together.
  return {q.entero(0), q.entero(1), q.numero(2), q.numero(3), q.numero(4)};
}

LineaGuiaCopia fila_linea_guia_copia(const Consulta& q) {
  return {q.entero(0), q.numero(1), q.numero(2), q.numero(3), q.numero(4), q.texto_o_nulo(5)};
}

VentaDetalle fila_detalle_venta_convertida(const Consulta& q) {
  VentaDetalle d;
  // The ids, the name and the extra text may be NULL, but a NULL in the quantity, price, discount,
  // rate or subtotal makes the read throw.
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

}  // namespace pos
