// The owner's view from a phone: today's dashboard, the sales of a day, the
// SRI status and the bank accounts.
#include <ctime>
#include <string>

#include "util/reloj.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "movil/enrutador.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "util/money.hpp"

namespace pos::movil {

namespace {

// Today's and yesterday's sales as ranges of the date-time text, so the date
// index narrows them.
#define HOY "v.fecha >= date('now','localtime') AND v.fecha < date('now','+1 day','localtime')"
#define AYER "v.fecha >= date('now','-1 day','localtime') AND v.fecha < date('now','localtime')"

Api<json> dashboard(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lectura();
  auto& c = *l;
  int64_t cuenta = 0;
  double total = 0, iva = 0, ayer = 0;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT COUNT(*), COALESCE(SUM(v.total), 0), COALESCE(SUM(v.iva), 0) FROM ventas v WHERE " HOY
                        " AND " POS_VENTA_QUE_CUENTA("v."));
    if (st.step()) {
      cuenta = st.i64(0);
      total = round_cents(st.num(1));
      iva = round_cents(st.num(2));
    }
  });
  json formas = json::array();
  {
    auto st = c.prepare("SELECT v.forma_pago, COUNT(*), COALESCE(SUM(v.total), 0) AS t FROM ventas v WHERE " HOY
                        " AND " POS_VENTA_QUE_CUENTA("v.") " GROUP BY v.forma_pago ORDER BY t DESC");
    while (st.step()) formas.push_back({{"forma_pago", st.text(0)}, {"count", st.i64(1)}, {"total", round_cents(st.num(2))}});
  }
  // Today's best sellers as the best-sellers report counts them: in base
  // units (a six-pack sold is six bottles), of products that still exist.
  json top = json::array();
  ignorar_fallo([&] {
    const std::string hoy = c.scalar_text("SELECT date('now', 'localtime')").value_or("");
    ProductosDeLasLineas productos(c);
    const auto vendidos = vendido_por_producto(c, productos, hoy, hoy, [](const auto& x, const auto& y) {
      return x.v.cantidad != y.v.cantidad ? x.v.cantidad > y.v.cantidad : x.producto->nombre < y.producto->nombre;
    });
    for (size_t i = 0; i < vendidos.size() && i < 5; ++i)
      top.push_back({{"nombre", vendidos[i].producto->nombre},
                     {"unidades", vendidos[i].v.cantidad},
                     {"importe", round_cents(vendidos[i].v.ingreso)}});
  });
  json caja = nullptr;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT id, fecha_apertura, monto_inicial, monto_ventas, monto_esperado, usuario FROM caja "
                        "WHERE estado = 'ABIERTA' ORDER BY id DESC LIMIT 1");
    if (st.step())
      caja = json{{"id", st.i64(0)},           {"fecha_apertura", st.text(1)},    {"monto_inicial", st.num(2)},
                  {"monto_ventas", st.num(3)}, {"monto_esperado", st.num(4)}, {"usuario", st.is_null(5) ? json(nullptr) : json(st.text(5))}};
  });
  int64_t cxc_n = 0;
  double cxc_total = 0;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT COUNT(*), COALESCE(SUM(saldo), 0) FROM cuentas_por_cobrar WHERE estado NOT IN ('PAGADA', 'ANULADA')");
    if (st.step()) {
      cxc_n = st.i64(0);
      cxc_total = round_cents(st.num(1));
    }
  });
  int64_t critico = 0;
  ignorar_fallo([&] {
    critico = c.scalar_i64("SELECT COUNT(*) FROM productos WHERE activo = 1 AND COALESCE(no_controla_stock, 0) = 0 "
                           "AND stock_minimo > 0 AND stock_actual <= stock_minimo")
                  .value_or(0);
  });
  ignorar_fallo([&] {
    ayer = round_cents(
        c.scalar_num("SELECT COALESCE(SUM(v.total), 0) FROM ventas v WHERE " AYER " AND " POS_VENTA_QUE_CUENTA("v."))
            .value_or(0));
  });
  const double promedio = cuenta > 0 ? round_cents(total / static_cast<double>(cuenta)) : 0.0;
  const double vs = ayer > 0.01 ? round_cents((total - ayer) / ayer * 100.0) : 0.0;
  return json{{"ok", true},
              {"ventas_hoy",
               {{"count", cuenta}, {"total", total}, {"iva", iva}, {"ticket_promedio", promedio}, {"vs_ayer_pct", vs},
                {"ayer_total", ayer}}},
              {"formas_pago", std::move(formas)},
              {"top_productos", std::move(top)},
              {"caja", std::move(caja)},
              {"cxc", {{"count", cxc_n}, {"total", cxc_total}}},
              {"stock_critico_count", critico}};
}

std::string hoy_local() {
  std::time_t t = reloj::ahora();
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

Api<json> ventas_dia(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string fecha = ll.query_texto("fecha").value_or(hoy_local());
  // A busy day is long: the command's reply text goes into the reply as it
  // was written, never read back into a tree and written again.
  Context ctx = contexto_de(e.base(), *u);
  auto r = llamar_comando(e.srv.registro(), ctx, "listar_ventas_dia", json{{"fecha", fecha}}.dump(), EstadosHttp::PorTipo);
  constexpr std::string_view kInicio = R"({"ok":true,"data":)";
  if (!r.cuerpo.starts_with(kInicio) || !r.cuerpo.ends_with('}')) {
    json j = json::parse(r.cuerpo, nullptr, false);
    return api_error(500, j.is_object() ? j.value("error", "") : r.cuerpo);
  }
  std::string cuerpo = R"({"ok":true,"fecha":)" + json(fecha).dump(-1, ' ', false, json::error_handler_t::replace) +
                       R"(,"ventas":)";
  cuerpo.append(r.cuerpo, kInicio.size(), r.cuerpo.size() - kInicio.size() - 1);
  cuerpo += '}';
  return texto_json(std::move(cuerpo));
}

// The electronic documents' status as the documents area gives it.
Api<json> estado_sri(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "obtener_estado_sri", json::object(), 500);
  if (!r) return std::unexpected(r.error());
  const bool cargado = r->value("certificado_cargado", false);
  return json{{"ok", true},
              {"puede_emitir", cargado},
              {"modulo_activo", true},
              {"certificado_cargado", cargado},
              {"ambiente", r->value("ambiente", "")}};
}

// The accounts as the banking area lists them to whoever may list them.
Api<json> cuentas_banco(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "listar_cuentas_banco", json::object(), 500);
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

#undef HOY
#undef AYER

}  // namespace

std::vector<DefRuta> rutas_panel() {
  return {
      {"GET", "/api/v1/app/ventas", ventas_dia, nullptr, Consulta::VentasDia, {"listar_ventas_dia"}},
      {"GET", "/api/v1/app/cuentas-banco", cuentas_banco, nullptr, Consulta::Ninguna, {"listar_cuentas_banco"}},
      {"GET", "/api/v1/app/sri/estado", estado_sri, nullptr, Consulta::Ninguna, {"obtener_estado_sri"}},
      // The day's figures are the sales reports' and the drawer's.
      {"GET", "/api/v1/app/dashboard/hoy", dashboard, nullptr, Consulta::Ninguna,
       {"reporte_ventas_filtrable", "obtener_caja_abierta"}},
  };
}

}  // namespace pos::movil
