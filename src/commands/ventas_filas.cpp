#include "commands/ventas_filas.hpp"

#include <sqlite3.h>

namespace pos {

Consulta::Consulta(Conn& c, std::string_view sql) : st_(c.prepare(sql)) {}

bool Consulta::encaja(int col, Clase k) const {
  int t = st_.tipo(col);
  switch (k) {
    case Clase::Entero:
      return t == SQLITE_INTEGER;
    case Clase::Numero:
      return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    case Clase::Texto:
      return t == SQLITE_TEXT;
  }
  return false;
}

void Consulta::fallo(int col) const {
  const char* clase = "Blob";
  switch (st_.tipo(col)) {
    case SQLITE_NULL:
      clase = "Null";
      break;
    case SQLITE_INTEGER:
      clase = "Integer";
      break;
    case SQLITE_FLOAT:
      clase = "Real";
      break;
    case SQLITE_TEXT:
      clase = "Text";
      break;
  }
  throw DbError(SQLITE_MISMATCH, std::string("Invalid column type ") + clase + " at index: " + std::to_string(col) +
                                     ", name: " + st_.column_name(col));
}

int64_t Consulta::entero(int col) const {
  if (!encaja(col, Clase::Entero)) fallo(col);
  return st_.i64(col);
}
double Consulta::numero(int col) const {
  if (!encaja(col, Clase::Numero)) fallo(col);
  return st_.num(col);
}
std::string Consulta::texto(int col) const {
  if (!encaja(col, Clase::Texto)) fallo(col);
  return st_.text(col);
}
std::optional<int64_t> Consulta::entero_o_nulo(int col) const {
  if (st_.is_null(col)) return std::nullopt;
  return entero(col);
}
std::optional<double> Consulta::numero_o_nulo(int col) const {
  if (st_.is_null(col)) return std::nullopt;
  return numero(col);
}
std::optional<std::string> Consulta::texto_o_nulo(int col) const {
  if (st_.is_null(col)) return std::nullopt;
  return texto(col);
}
std::optional<int64_t> Consulta::entero_legible(int col) const {
  if (!encaja(col, Clase::Entero)) return std::nullopt;
  return st_.i64(col);
}
std::optional<double> Consulta::numero_legible(int col) const {
  if (!encaja(col, Clase::Numero)) return std::nullopt;
  return st_.num(col);
}
std::optional<std::string> Consulta::texto_legible(int col) const {
  if (!encaja(col, Clase::Texto)) return std::nullopt;
  return texto(col);
}

Venta leer_venta_comun(const Consulta& q) {
  Venta v;
  v.id = q.entero(0);
  v.numero = q.texto(1);
  v.cliente_id = q.entero_legible(2);
  v.fecha = q.texto_legible(3);
  v.subtotal_sin_iva = q.numero(4);
  v.subtotal_con_iva = q.numero(5);
  v.descuento = q.numero(6);
  v.iva = q.numero(7);
  v.total = q.numero(8);
  v.forma_pago = q.texto(9);
  v.monto_recibido = q.numero(10);
  v.cambio = q.numero(11);
  v.estado = q.texto(12);
  v.tipo_documento = q.texto(13);
  v.estado_sri = q.texto_legible(14).value_or("NO_APLICA");
  v.autorizacion_sri = q.texto_legible(15);
  v.clave_acceso = q.texto_legible(16);
  v.observacion = q.texto_legible(17);
  v.numero_factura = q.texto_legible(18);
  v.establecimiento = q.texto_legible(19);
  v.punto_emision = q.texto_legible(20);
  v.banco_id = q.entero_legible(21);
  v.referencia_pago = q.texto_legible(22);
  v.banco_nombre = q.texto_legible(23);
  return v;
}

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

Venta fila_guia_listado(const Consulta& q) {
  Venta v;
  v.id = q.entero(0);
  v.numero = q.texto(1);
  v.cliente_id = q.entero_o_nulo(2);
  v.fecha = q.texto_o_nulo(3);
  v.subtotal_sin_iva = q.numero(4);
  v.subtotal_con_iva = q.numero(5);
  v.descuento = q.numero(6);
  v.iva = q.numero(7);
  v.total = q.numero(8);
  v.forma_pago = q.texto(9);
  v.monto_recibido = q.numero(10);
  v.cambio = q.numero(11);
  v.estado = q.texto(12);
  v.tipo_documento = q.texto(13);
  v.estado_sri = q.texto_legible(14).value_or("NO_APLICA");
  v.autorizacion_sri = q.texto_o_nulo(15);
  v.clave_acceso = q.texto_o_nulo(16);
  v.observacion = q.texto_o_nulo(17);
  v.numero_factura = q.texto_o_nulo(18);
  v.establecimiento = q.texto_legible(19);
  v.punto_emision = q.texto_legible(20);
  v.banco_id = q.entero_legible(21);
  v.referencia_pago = q.texto_legible(22);
  v.banco_nombre = q.texto_legible(23);
  v.tipo_estado = q.texto_legible(24);
  v.cliente_nombre = q.texto_legible(25);
  v.despacho_estado = q.texto_legible(26);
  return v;
}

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
