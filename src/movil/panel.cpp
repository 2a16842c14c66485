// The owner's view from a phone: today's dashboard, the sales of a day, the
// SRI status and the bank accounts.
#include <algorithm>
#include <ctime>
#include <string>

#include "util/fecha_local.hpp"
#include "movil/enrutador.hpp"
#include "util/money.hpp"

namespace pos::movil {

namespace {

double numero_de_campo(const json& j, const char* clave) {
  auto it = j.find(clave);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The owner's day, from the screens that show it at the window: the sales
// report of today and of yesterday, today's best sellers, the caller's open
// drawer, the receivables report and the low-stock alerts. The figures are
// theirs: the same sales count, the same totals.
Api<json> dashboard(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const std::string hoy = dia_local(), ayer = dia_local(1);
  auto ventas = comando(e, *u, "reporte_ventas_filtrable", json{{"fechaDesde", hoy}, {"fechaHasta", hoy}});
  if (!ventas) return std::unexpected(ventas.error());
  auto de_ayer = comando(e, *u, "reporte_ventas_filtrable", json{{"fechaDesde", ayer}, {"fechaHasta", ayer}});
  if (!de_ayer) return std::unexpected(de_ayer.error());
  auto mas_vendidos =
      comando(e, *u, "productos_mas_vendidos_reporte", json{{"fechaInicio", hoy}, {"fechaFin", hoy}, {"limite", 5}});
  if (!mas_vendidos) return std::unexpected(mas_vendidos.error());
  auto caja = comando(e, *u, "obtener_caja_abierta", json::object());
  if (!caja) return std::unexpected(caja.error());
  auto cxc = comando(e, *u, "reporte_cxc_por_cliente", json::object());
  if (!cxc) return std::unexpected(cxc.error());
  auto stock_bajo = comando(e, *u, "alertas_stock_bajo", json::object());
  if (!stock_bajo) return std::unexpected(stock_bajo.error());

  const int64_t cuenta = ventas->value("num_ventas", int64_t{0});
  const double total = numero_de_campo(*ventas, "total_global"), iva = numero_de_campo(*ventas, "iva_global");
  const double total_ayer = numero_de_campo(*de_ayer, "total_global");
  json formas = json::array();
  for (const auto& f : ventas->value("por_forma_pago", json::array()))
    formas.push_back({{"forma_pago", f.value("forma_pago", "")}, {"count", f.value("num_ventas", int64_t{0})},
                      {"total", numero_de_campo(f, "total")}});
  std::stable_sort(formas.begin(), formas.end(),
                   [](const json& a, const json& b) { return a["total"].get<double>() > b["total"].get<double>(); });
  json top = json::array();
  for (const auto& p : *mas_vendidos)
    top.push_back({{"nombre", p.value("nombre", "")}, {"unidades", numero_de_campo(p, "cantidad_total")},
                   {"importe", numero_de_campo(p, "total_vendido")}});
  json la_caja = nullptr;
  if (caja->is_object())
    la_caja = json{{"id", (*caja)["id"]},
                   {"fecha_apertura", caja->value("fecha_apertura", "")},
                   {"monto_inicial", numero_de_campo(*caja, "monto_inicial")},
                   // Absent for whom the drawer is counted blind.
                   {"monto_ventas", caja->contains("monto_ventas") ? json(numero_de_campo(*caja, "monto_ventas")) : json(nullptr)},
                   {"monto_esperado", caja->contains("monto_esperado") ? json(numero_de_campo(*caja, "monto_esperado")) : json(nullptr)},
                   {"usuario", caja->contains("usuario") ? (*caja)["usuario"] : json(nullptr)}};
  int64_t cxc_n = 0;
  int64_t cxc_centavos = 0;
  for (const auto& c : *cxc) {
    cxc_n += c.value("num_cuentas", int64_t{0});
    cxc_centavos += a_centavos(numero_de_campo(c, "saldo_pendiente"));
  }
  const double promedio = cuenta > 0 ? round_cents(total / static_cast<double>(cuenta)) : 0.0;
  const double vs = total_ayer > 0.01 ? round_cents((total - total_ayer) / total_ayer * 100.0) : 0.0;
  return json{{"ok", true},
              {"ventas_hoy",
               {{"count", cuenta}, {"total", total}, {"iva", iva}, {"ticket_promedio", promedio}, {"vs_ayer_pct", vs},
                {"ayer_total", total_ayer}}},
              {"formas_pago", std::move(formas)},
              {"top_productos", std::move(top)},
              {"caja", std::move(la_caja)},
              {"cxc", {{"count", cxc_n}, {"total", de_centavos(cxc_centavos)}}},
              {"stock_critico_count", stock_bajo->value("total", int64_t{0})}};
}

Api<json> ventas_dia(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string fecha = ll.query_texto("fecha").value_or(dia_local());
  // A busy day is long: the command's reply text goes into the reply as it
  // was written, never read back into a tree and written again.
  // A page of the day, the next one after the sale the phone's last page ended on.
  json args = {{"fecha", fecha}};
  if (auto n = ll.query_i64("limite")) args["limite"] = *n;
  if (auto n = ll.query_i64("despues_anulada")) args["despuesAnulada"] = *n;
  if (auto f = ll.query_texto("despues_fecha")) args["despuesFecha"] = *f;
  if (auto n = ll.query_i64("despues_id")) args["despuesId"] = *n;
  auto r = comando_en_texto(e, *u, "listar_ventas_dia", args);
  constexpr std::string_view kInicio = R"({"ok":true,"data":)";
  if (!r.cuerpo.starts_with(kInicio) || !r.cuerpo.ends_with('}')) return fallo_del_comando(r);
  std::string cuerpo = R"({"ok":true,"fecha":)" + json(fecha).dump(-1, ' ', false, json::error_handler_t::replace) +
                       R"(,"ventas":)";
  cuerpo.append(r.cuerpo, kInicio.size(), r.cuerpo.size() - kInicio.size() - 1);
  cuerpo += '}';
  return texto_json(std::move(cuerpo));
}

// The electronic documents' status as the documents area gives it.
Api<json> estado_sri(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "obtener_estado_sri", json::object());
  if (!r) return std::unexpected(r.error());
  const bool cargado = r->value("certificado_cargado", false);
  return json{{"ok", true},
              {"puede_emitir", cargado},
              {"modulo_activo", true},
              {"certificado_cargado", cargado},
              {"ambiente", r->value("ambiente", "")}};
}

// The accounts as the banking area lists them to whoever may list them.
Api<json> cuentas_banco(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "listar_cuentas_banco", json::object());
  if (!r) return std::unexpected(r.error());
  json cuentas = json::array();
  for (const auto& c : *r) {
    auto texto = [&](const char* k) { return c.contains(k) && c[k].is_string() ? c[k].get<std::string>() : std::string(); };
    cuentas.push_back({{"id", c.value("id", int64_t{0})},
                       {"nombre", texto("nombre")},
                       {"tipo_cuenta", texto("tipo_cuenta")},
                       {"numero_cuenta", texto("numero_cuenta")},
                       {"titular", texto("titular")}});
  }
  return json{{"ok", true}, {"cuentas", std::move(cuentas)}};
}

}  // namespace

std::vector<DefRuta> rutas_panel() {
  return {
      // The day's sales, for the floor seller, the phone's till and the owner.
      {"GET", "/api/v1/app/ventas", ventas_dia, nullptr, Consulta::VentasDia, {"listar_ventas_dia"},
       PermisoMovil{{"vende_piso", "cobra_caja", "dueno_dashboard"}, "Falta permiso para ver ventas", true}},
      {"GET", "/api/v1/app/cuentas-banco", cuentas_banco, nullptr, Consulta::Ninguna, {"listar_cuentas_banco"}},
      {"GET", "/api/v1/app/sri/estado", estado_sri, nullptr, Consulta::Ninguna, {"obtener_estado_sri"}},
      // The day's figures are the home and report screens', for the owner.
      {"GET", "/api/v1/app/dashboard/hoy", dashboard, nullptr, Consulta::Ninguna,
       {"reporte_ventas_filtrable", "productos_mas_vendidos_reporte", "obtener_caja_abierta", "reporte_cxc_por_cliente",
        "alertas_stock_bajo"},
       PermisoMovil{{"dueno_dashboard"}, "Falta permiso: dueno_dashboard", true}},
  };
}

}  // namespace pos::movil
