/*
 * Loads the stored data an invoice is built from: a sale, its lines, its buyer and its payments,
 * each read by one query on the caller's connection. The cliente_id filled in with the sale is a
 * key of the table that leer_cliente_factura searches. The sale, line and buyer readers turn a
 * DbError into a failed Result, while the payment reader keeps what it could read. estado_guardado
 * and resultado_ya_autorizada only reshape a loaded VentaEmision and do not touch the database.
 */
#include "commands/facturacion_datos.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "db/filas.hpp"

namespace pos::facturacion {

namespace {

using filas::opcional;
using filas::requerida;
using filas::Rigor;

// Takes the place of a database message when the query ran but gave no row, so both failures read
// as a prefix plus a cause.
constexpr const char* kSinFilas = "Query returned no rows";

std::optional<std::string> texto_opcional(const Stmt& st, int col) { return opcional<std::string>(st, col, Rigor::TipadaEstricta); }

}  // namespace

// al_autorizar is a piece of a SET list: it ends in a comma, so another assignment has to follow
// it.
const emision::DocumentoSri kFactura{
    .cod_doc = "01",
    .raiz = "factura",
    .tabla = "ventas",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    // a sales note becomes an invoice once authorised
    .al_autorizar = "tipo_documento = 'FACTURA', ",
    .sql_numero_de_otro = kSqlNumeroDeOtraVenta,
    .error_actualizar = "Error actualizando venta: ",
    .mensaje_autorizada = "Factura autorizada correctamente",
    .log_reenvio = "=== REENVIO: Factura PENDIENTE, consultando clave previa: ",
    .log_no_autorizada = "Clave previa no autorizada, reenviando XML firmado...",
};

std::string valor_config_cargada(const ConfigEmision& config, std::string_view clave) {
  return valor_config_sri(config, clave);
}

SerieFactura serie_de_config(const ConfigEmision& config) { return emision::serie_de_config(config, "FACTURA"); }

// Columns are read by position, so the select list of kSqlVentaEmision must keep the order of the
// indexes 0 to 11.
Result<VentaEmision> leer_venta_emision(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(kSqlVentaEmision);
    st.bind(1, venta_id);
    if (!st.step()) return fail(std::string("Venta no encontrada: ") + kSinFilas);
    VentaEmision v;
    v.numero = requerida<std::string>(st, 0, Rigor::Tipada);
    // A sale without a client gets client 1, so that row must exist for a buyer lookup with this
    // id to succeed.
    v.cliente_id = st.is_null(1) ? 1 : requerida<int64_t>(st, 1, Rigor::Tipada);
    v.fecha = requerida<std::string>(st, 2, Rigor::Tipada);
    v.descuento = requerida<double>(st, 3, Rigor::Tipada);
    v.forma_pago = requerida<std::string>(st, 4, Rigor::Tipada);
    v.tipo_documento = requerida<std::string>(st, 5, Rigor::Tipada);
    // A state stored as anything but text counts as absent instead of failing the read. The raw
    // value stays beside the defaulted one: a null column gives nullopt here and "PENDIENTE" in
    // estado_sri.
    v.estado_sri_guardado = st.tipo(6) == SQLITE_TEXT ? std::optional(st.text(6)) : std::nullopt;
    v.estado_sri = v.estado_sri_guardado.value_or("PENDIENTE");
    v.clave_acceso = texto_opcional(st, 7);
    v.xml_firmado = texto_opcional(st, 8);
    v.numero_factura = texto_opcional(st, 9);
    v.autorizacion_sri = opcional<std::string>(st, 10, Rigor::Tipada);
    v.fecha_autorizacion = opcional<std::string>(st, 11, Rigor::Tipada);
    return v;
  } catch (const DbError& e) {
    return fail(std::string("Venta no encontrada: ") + e.what());
  }
}

// A sale without lines is a success with an empty list. One unreadable line fails the whole read,
// so a partial list is never returned.
Result<std::vector<LineaComprobanteSri>> leer_lineas_factura(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(kSqlLineasFactura);
    st.bind(1, venta_id);
    std::vector<LineaComprobanteSri> lineas;
    while (st.step()) {
      LineaComprobanteSri l;
      l.codigo = requerida<std::string>(st, 0, Rigor::Tipada);
      l.descripcion = requerida<std::string>(st, 1, Rigor::Tipada);
      l.cantidad = requerida<double>(st, 2, Rigor::Tipada);
      l.precio_unitario = requerida<double>(st, 3, Rigor::Tipada);
      l.descuento = requerida<double>(st, 4, Rigor::Tipada);
      l.iva_porcentaje = requerida<double>(st, 5, Rigor::Tipada);
      lineas.push_back(std::move(l));
    }
    return lineas;
  } catch (const DbError& e) {
    return fail(e.what());
  }
}

Result<CompradorFactura> leer_cliente_factura(Conn& c, int64_t cliente_id) {
  try {
    auto st = c.prepare("SELECT tipo_identificacion, identificacion, nombre, direccion, email FROM clientes WHERE id = ?1");
    st.bind(1, cliente_id);
    if (!st.step()) return fail(std::string("Cliente no encontrado: ") + kSinFilas);
    CompradorFactura b;
    b.tipo_identificacion = requerida<std::string>(st, 0, Rigor::Tipada);
    b.identificacion = texto_opcional(st, 1);
    b.nombre = requerida<std::string>(st, 2, Rigor::Tipada);
    b.direccion = texto_opcional(st, 3);
    b.email = texto_opcional(st, 4);
    return b;
  } catch (const DbError& e) {
    return fail(std::string("Cliente no encontrado: ") + e.what());
  }
}

// Only stepping is guarded: a DbError from prepare or bind reaches the caller.
std::vector<FilaPagoVenta> leer_pagos_factura(Conn& c, int64_t venta_id) {
  auto st = c.prepare(kSqlPagosFactura);
  st.bind(1, venta_id);
  std::vector<FilaPagoVenta> pagos;
  for (;;) {
    try {
      if (!st.step()) break;
    } catch (const DbError&) {
      break;  // a failing step ends the list where it is
    }
    // Storage types are checked before reading, so an odd row is skipped and the rest still count.
    // Both numeric types pass, since SQLite can hold a whole amount as an integer.
    if (st.tipo(0) != SQLITE_TEXT || (st.tipo(1) != SQLITE_INTEGER && st.tipo(1) != SQLITE_FLOAT)) continue;
    pagos.push_back({st.text(0), st.num(1)});
  }
  return pagos;
}

// The values are matched by position, and the state passed on is the raw one, without the
// "PENDIENTE" default.
emision::EstadoGuardado estado_guardado(const VentaEmision& v) {
  return {v.estado_sri_guardado, v.clave_acceso, v.xml_firmado, v.numero_factura};
}

ResultadoEmisionSri resultado_ya_autorizada(const VentaEmision& v, std::string mensaje) {
  ResultadoEmisionSri out;
  out.exito = true;
  out.estado_sri = "AUTORIZADO";
  out.clave_acceso = v.clave_acceso;
  out.numero_autorizacion = v.autorizacion_sri;
  out.fecha_autorizacion = v.fecha_autorizacion;
  out.mensaje = std::move(mensaje);
  out.numero_factura = v.numero_factura;
  return out;
}

}  // namespace pos::facturacion
