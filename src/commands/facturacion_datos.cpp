#include "commands/facturacion_datos.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "db/filas.hpp"
#include "reglas/numeracion.hpp"
#include "sri/clave_acceso.hpp"

namespace pos::facturacion {

namespace {

using filas::opcional;
using filas::requerida;
using filas::Rigor;

constexpr const char* kSinFilas = "Query returned no rows";

std::optional<std::string> texto_opcional(const Stmt& st, int col) { return opcional<std::string>(st, col, Rigor::TipadaEstricta); }

std::string nueve_digitos(int64_t n) { return fmt::format("{:09}", n); }

// The secuencial of the sale's number when the number is one of this serie:
// "EEE-PPP-" of the serie, and a stored key of the same environment, serie
// and secuencial (the key written when the number was taken). A number of
// another environment or point, or one without its key, is not the sale's
// number in this serie.
std::optional<std::string> secuencial_propio(const VentaEmision& v, const SerieFactura& s) {
  if (!v.numero_factura || !v.clave_acceso) return std::nullopt;
  const std::string prefijo = s.establecimiento + "-" + s.punto_emision + "-";
  const std::string& n = *v.numero_factura;
  if (!n.starts_with(prefijo) || n.size() == prefijo.size()) return std::nullopt;
  std::string sec = n.substr(prefijo.size());
  if (sec.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::string& k = *v.clave_acceso;
  const std::string serie = s.establecimiento + s.punto_emision + sec;
  if (k.size() < 24 + serie.size() || k.substr(8, 2) != "01" || k.substr(23, 1) != s.ambiente ||
      k.compare(24, serie.size(), serie) != 0)
    return std::nullopt;
  return sec;
}

// Whether another sale of this environment holds the number.
bool numero_de_otra_venta(Conn& c, const std::string& numero, int64_t venta_id, const std::string& ambiente) {
  return c.scalar_i64(kSqlNumeroDeOtraVenta, numero, venta_id, ambiente).has_value();
}

}  // namespace

std::string valor_config_cargada(const ConfigEmision& config, std::string_view clave) {
  auto it = config.find(std::string(clave));
  return it == config.end() ? std::string() : it->second;
}

Result<ConfigEmision> cargar_config_emision(Conn& c) {
  try {
    ConfigEmision config;
    auto st = c.prepare("SELECT key, value FROM config");
    while (st.step()) config[requerida<std::string>(st, 0, Rigor::Tipada)] = requerida<std::string>(st, 1, Rigor::Tipada);
    return config;
  } catch (const DbError& e) {
    return fail(e.what());
  }
}

SerieFactura serie_de_config(const ConfigEmision& config) {
  SerieFactura s;
  s.ambiente = valor_config_cargada(config, "sri_ambiente") == "produccion" ? "2" : "1";
  s.establecimiento = valor_config_cargada(config, "terminal_establecimiento");
  if (s.establecimiento.empty()) s.establecimiento = valor_config_cargada(config, "establecimiento");
  s.punto_emision = valor_config_cargada(config, "terminal_punto_emision");
  if (s.punto_emision.empty()) s.punto_emision = valor_config_cargada(config, "punto_emision");
  s.tipo = s.ambiente == "1" ? "FACTURA_PRUEBAS" : "FACTURA";
  return s;
}

Result<VentaEmision> leer_venta_emision(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(kSqlVentaEmision);
    st.bind(1, venta_id);
    if (!st.step()) return fail(std::string("Venta no encontrada: ") + kSinFilas);
    VentaEmision v;
    v.numero = requerida<std::string>(st, 0, Rigor::Tipada);
    v.cliente_id = st.is_null(1) ? 1 : requerida<int64_t>(st, 1, Rigor::Tipada);
    v.fecha = requerida<std::string>(st, 2, Rigor::Tipada);
    v.descuento = requerida<double>(st, 3, Rigor::Tipada);
    v.forma_pago = requerida<std::string>(st, 4, Rigor::Tipada);
    v.tipo_documento = requerida<std::string>(st, 5, Rigor::Tipada);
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
    if (st.tipo(0) != SQLITE_TEXT || (st.tipo(1) != SQLITE_INTEGER && st.tipo(1) != SQLITE_FLOAT)) continue;
    pagos.push_back({st.text(0), st.num(1)});
  }
  return pagos;
}

NumeroFactura numerar_factura(Conn& c, int64_t venta_id, const VentaEmision& v, const SerieFactura& s,
                              std::string_view ruc, std::string_view fecha_sri) {
  NumeroFactura n;
  if (auto propio = secuencial_propio(v, s)) {
    n.secuencial = *propio;
    n.numero = *v.numero_factura;
  } else {
    for (;;) {
      n.secuencial = nueve_digitos(numeracion::leer_secuencial(c, s.establecimiento, s.punto_emision, s.tipo));
      numeracion::avanzar_secuencial(c, s.establecimiento, s.punto_emision, s.tipo);
      n.numero = s.establecimiento + "-" + s.punto_emision + "-" + n.secuencial;
      // A sequence set back by hand must not hand out a number in use.
      if (!numero_de_otra_venta(c, n.numero, venta_id, s.ambiente)) break;
    }
  }
  n.clave_acceso = generar_clave_acceso({std::string(fecha_sri), "01", std::string(ruc), s.ambiente,
                                         s.establecimiento, s.punto_emision, n.secuencial, "1"});
  c.run("UPDATE ventas SET numero_factura = ?1, clave_acceso = ?2 WHERE id = ?3", n.numero, n.clave_acceso, venta_id);
  return n;
}

ResultadoEmisionSri registrar_resultado_factura(Conn& c, int64_t venta_id, const RespuestaSri& r,
                                                const std::string& clave, const std::string& xml_firmado,
                                                const std::string& numero_trabajo,
                                                const std::optional<std::string>& numero_guardado) {
  const bool en_proceso = !r.autorizado && r.estado == "EN_PROCESO";
  const std::string estado = r.autorizado ? "AUTORIZADA" : en_proceso ? "PENDIENTE" : "RECHAZADA";
  std::optional<std::string> xml;
  if (r.autorizado || en_proceso) xml = xml_firmado;
  std::optional<std::string> numero = numero_trabajo.empty() ? numero_guardado : std::optional(numero_trabajo);
  if (r.autorizado) {
    c.run(R"(UPDATE ventas SET tipo_documento = 'FACTURA',
               estado_sri = ?1, clave_acceso = ?2,
               autorizacion_sri = ?3, xml_firmado = ?4, fecha_autorizacion = ?5,
               numero_factura = ?6
             WHERE id = ?7)",
          estado, clave, r.numero_autorizacion, xml, r.fecha_autorizacion, numero, venta_id);
  } else {
    c.run(R"(UPDATE ventas SET estado_sri = ?1, clave_acceso = ?2,
               autorizacion_sri = ?3, xml_firmado = ?4, fecha_autorizacion = ?5,
               numero_factura = ?6
             WHERE id = ?7)",
          estado, clave, r.numero_autorizacion, xml, nullptr, numero, venta_id);
  }
  ResultadoEmisionSri out;
  out.exito = r.autorizado;
  out.estado_sri = r.estado;
  out.clave_acceso = clave;
  if (r.autorizado) {
    out.numero_autorizacion = r.numero_autorizacion;
    out.fecha_autorizacion = r.fecha_autorizacion;
  }
  out.mensaje = r.mensaje;
  if (!numero_trabajo.empty()) out.numero_factura = numero_trabajo;
  return out;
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
