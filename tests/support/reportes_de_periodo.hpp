#pragma once
// The commands of the registry whose arguments name a period, as the
// declarations give them (argumentos_declarados.hpp): a suite that holds a
// rule over every report of a period walks them here, so a report added
// later is walked too; and what their replies say of the period, with what
// a document says of itself today left out.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/json.hpp"
#include "support/argumentos_declarados.hpp"

namespace pos::test {

// A period: its first and last day ('YYYY-MM-DD'), its year and month.
struct PeriodoPedido {
  std::string desde, hasta;
  int anio = 0, mes = 0;
};

// The argument of a declared field for the period, or nothing when the
// field names no period.
inline std::optional<json> argumento_del_periodo(const std::string& clave, const PeriodoPedido& p) {
  if (clave == "fechaInicio" || clave == "fechaDesde") return json(p.desde);
  if (clave == "fechaFin" || clave == "fechaHasta") return json(p.hasta);
  if (clave == "fecha") return json(p.hasta);
  if (clave == "anio") return json(p.anio);
  if (clave == "mes") return json(p.mes);
  return std::nullopt;
}

// The commands whose arguments name a period (a start and an end, a year
// and a month, or one day), each with its declared fields.
inline std::map<std::string, std::vector<CampoDeclarado>> comandos_de_periodo(const std::string& ts) {
  std::map<std::string, std::vector<CampoDeclarado>> out;
  for (auto& [nombre, campos] : campos_de_comandos(ts)) {
    std::set<std::string> claves;
    for (const auto& c : campos) claves.insert(c.clave);
    const bool rango = (claves.contains("fechaInicio") || claves.contains("fechaDesde")) &&
                       (claves.contains("fechaFin") || claves.contains("fechaHasta"));
    const bool mes = claves.contains("anio") && claves.contains("mes");
    if (rango || mes || claves.contains("fecha")) out[nombre] = campos;
  }
  return out;
}

// The commands a period names that answer what stands today, not what the
// period held: each with why.
inline const std::map<std::string, std::string>& comandos_de_hoy() {
  static const std::map<std::string, std::string> m = {
      {"listar_ventas_sin_autorizar", "las ventas que aún esperan al SRI: una anulada ya no espera"},
      {"listar_ordenes_servicio",
       "las órdenes de servicio recibidas en el periodo, cada una como está hoy: su entrega, su monto final y su "
       "venta llegan cuando se entrega el equipo"},
      {"resumen_guias_remision",
       "cuántas guías del periodo siguen abiertas hoy y cuántas se cerraron: una guía entregada después pasa de un "
       "lado al otro (sus cifras las da listar_guias_remision)"},
  };
  return m;
}

// The arguments of a period command: its period fields, and for each other
// field it needs the value `propios` gives by key (a product, a bank, …),
// or the first choice a filter offers. Nothing when a needed field has no
// value here (`falta` names it).
inline std::optional<json> argumentos_del_periodo(const std::string& comando, const std::vector<CampoDeclarado>& campos,
                                                  const PeriodoPedido& p, const std::map<std::string, json>& propios,
                                                  std::string* falta = nullptr) {
  json a = json::object();
  for (const auto& c : campos) {
    if (auto v = argumento_del_periodo(c.clave, p)) {
      a[c.clave] = *v;
      continue;
    }
    if (c.opcional) continue;
    if (auto it = propios.find(c.clave); it != propios.end()) a[c.clave] = it->second;
    else if (c.clave == "ruta") a[c.clave] = comando + "-" + p.desde + "-" + p.hasta + ".csv";
    else if (c.clave == "formato") a[c.clave] = "csv";
    else if (c.clave == "agrupar") a[c.clave] = "fecha";
    else if (c.clave == "limite") a[c.clave] = 100;
    else if (c.tipo == "boolean") a[c.clave] = false;
    else {
      if (falta) *falta = c.clave;
      return std::nullopt;
    }
  }
  return a;
}

inline bool es_documento_listado(const json& r) { return r.is_object() && r.contains("id") && r.contains("numero"); }

// What a reply says of its period once what a document's row says of itself
// now (voided, its state, the actions it allows, its remarks, where a list
// of them puts it, and what the SRI holds of it: its state there, its
// number, access key and authorisation, which come when it is sent, or sent
// again under a new number once rejected, perhaps in a later month) is left out: a listing of a period holds the same
// documents with the same figures every time, each as it stands today. So
// are the shop's positions today that a period's reports show beside their
// figures (a product's stock and present cost, the stock's value, what
// customers owe now), which every later movement changes.
inline json cifras_del_periodo(const json& r) {
  if (r.is_array()) {
    json out = json::array();
    for (const auto& x : r) out.push_back(cifras_del_periodo(x));
    if (std::all_of(out.begin(), out.end(), es_documento_listado))
      std::sort(out.begin(), out.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
    return out;
  }
  if (!r.is_object()) return r;
  const bool documento = es_documento_listado(r);
  const bool producto_de_hoy = r.contains("stock_actual");  // a product as it stands, beside its movements
  json out = json::object();
  for (const auto& [k, v] : r.items()) {
    if (documento && (k == "anulada" || k == "estado" || k == "acciones" || k == "observacion")) continue;
    if (documento && (k == "estado_sri" || k == "numero_factura" || k == "clave_acceso" || k == "autorizacion_sri" ||
                      k == "fecha_autorizacion"))
      continue;
    if (k == "stock_actual" || k == "valor_inventario" || k == "cuentas_por_cobrar") continue;
    if (producto_de_hoy && k == "precio_costo") continue;
    out[k] = cifras_del_periodo(v);
  }
  return out;
}

}  // namespace pos::test
