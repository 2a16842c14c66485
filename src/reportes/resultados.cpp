#include "reportes/resultados.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/filas.hpp"
#include "db/totales_iva.hpp"
#include "db/compras_declaradas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/documentos_sin_decidir.hpp"
#include "reglas/ventas.hpp"
#include "util/fecha_local.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "reportes/reportes_ventas.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// The days from ?1 to ?2, both included, of a date column: bounded on both
// sides so that the column's date index reads only the period. A date that
// does not read as one gives NULL bounds, which match nothing.
#define POS_EN_RANGO(col) col " >= date(?1) AND " col " < date(?2, '+1 day')"


// A share of `base` in percent, to two decimals; 0 when there is no base.
double porcentaje(double parte, double base) { return base > 0 ? round_to(parte / base * 100.0, 2) : 0.0; }

double cero_si_falla(Conn& c, std::string_view sql, const std::string& desde, const std::string& hasta) {
  return round_cents(suma_o_cero(c, sql, desde, hasta));
}

// ------------------------------------------------------------ expenses by category

struct GastoDeCategoria {
  std::string categoria;
  double monto = 0;
  POS_RECORD(GastoDeCategoria, POS_ALL, POS_REQ(categoria), POS_REQ(monto))
};

// The period's expenses summed per category, the largest first.
std::vector<GastoDeCategoria> gastos_por_categoria(Conn& c, const std::string& desde, const std::string& hasta) {
  auto q = c.prepare(R"(SELECT COALESCE(categoria, 'Sin categoría') AS categoria, SUM(monto) AS monto FROM gastos
      WHERE )" POS_EN_RANGO("fecha") R"( GROUP BY 1 ORDER BY SUM(monto) DESC, 1)");
  q.bind_all(desde, hasta);
  std::vector<GastoDeCategoria> out;
  while (q.step()) {
    auto g = filas::leer<GastoDeCategoria>(q, filas::Rigor::Tipada);
    g.monto = round_cents(g.monto);
    out.push_back(std::move(g));
  }
  return out;
}

double total_gastos(Conn& c, const std::string& desde, const std::string& hasta) {
  return cero_si_falla(c, "SELECT COALESCE(SUM(monto), 0) FROM gastos WHERE " POS_EN_RANGO("fecha"), desde, hasta);
}

struct RangoResultadosArgs {
  std::string fecha_inicio;
  std::string fecha_hasta;
  POS_RECORD(RangoResultadosArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_hasta))
};

// ------------------------------------------------------------ profit statement

struct UtilidadPorCategoria {
  std::string categoria;
  double ventas = 0;
  double costo = 0;
  double utilidad = 0;
  POS_RECORD(UtilidadPorCategoria, POS_ALL, POS_REQ(categoria), POS_REQ(ventas), POS_COSTO(POS_REQ(costo)), POS_COSTO(POS_REQ(utilidad)))
};

struct ReporteUtilidad {
  double ventas_brutas = 0;
  double costo_ventas = 0;
  double utilidad_bruta = 0;
  double margen_bruto = 0;
  double total_gastos = 0;
  double utilidad_neta = 0;
  double margen_neto = 0;
  int64_t num_ventas = 0;
  double promedio_por_venta = 0;
  double total_devoluciones = 0;
  std::vector<UtilidadPorCategoria> por_categoria;
  std::vector<GastoDeCategoria> gastos_por_categoria;
  POS_RECORD(ReporteUtilidad, POS_ALL, POS_REQ(ventas_brutas), POS_COSTO(POS_REQ(costo_ventas)), POS_COSTO(POS_REQ(utilidad_bruta)),
             POS_COSTO(POS_REQ(margen_bruto)), POS_REQ(total_gastos), POS_COSTO(POS_REQ(utilidad_neta)), POS_COSTO(POS_REQ(margen_neto)),
             POS_REQ(num_ventas), POS_REQ(promedio_por_venta), POS_REQ(total_devoluciones), POS_REQ(por_categoria),
             POS_REQ(gastos_por_categoria))
};

// Sales and credit notes count without their VAT: the VAT a sale collects
// is owed to the tax authority, never the shop's income, and what a credit
// note gives back of it was never income either. The gross profit is the one
// every report shows (utilidad_bruta in lineas_vendidas.hpp): credit notes
// come off it with the cost of the goods they took back, once.
Result<ReporteUtilidad> reporte_utilidad(Context& ctx, RangoResultadosArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  const auto& [desde, hasta] = std::tie(a.fecha_inicio, a.fecha_hasta);
  ReporteUtilidad r;
  // The period's sales from the totals of its days: their count and what
  // they sold without VAT.
  try {
    const auto v = ventas_del_periodo(c, desde, hasta);
    r.num_ventas = v.ventas;
    r.ventas_brutas = de_centavos(v.sin_iva);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  r.total_gastos = total_gastos(c, desde, hasta);
  DevueltoDelPeriodo devuelto;
  try {
    devuelto = devuelto_del_periodo(c, desde, hasta);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  r.total_devoluciones = devuelto.sin_iva;

  // One pass over the period's lines, summed per category; the categories
  // then by what they sold, the most first (by name between equals).
  std::unordered_map<std::string, Vendido> por_categoria;
  ProductosDeLasLineas productos(c);
  por_linea_vendida(c, productos, desde, hasta,
                    [&](std::optional<int64_t>, const ProductoDeLaLinea& p, double, double subtotal, double costo_linea) {
                      auto& v = por_categoria[p.categoria];
                      v.ingreso += subtotal;
                      v.costo += costo_linea;
                    });
  std::vector<std::pair<std::string, Vendido>> categorias(por_categoria.begin(), por_categoria.end());
  std::sort(categorias.begin(), categorias.end(), [](const auto& x, const auto& y) {
    return x.second.ingreso != y.second.ingreso ? x.second.ingreso > y.second.ingreso : x.first < y.first;
  });
  // Every category's cost adds up to the cost of sales, and the ten that sell
  // most are listed.
  double costo = 0;
  for (auto& [categoria, v] : categorias) {
    costo += v.costo;
    if (r.por_categoria.size() >= 10) continue;
    UtilidadPorCategoria u;
    u.categoria = categoria;
    u.ventas = round_cents(v.ingreso);
    u.costo = round_cents(v.costo);
    u.utilidad = round_cents(u.ventas - u.costo);
    r.por_categoria.push_back(std::move(u));
  }
  r.costo_ventas = round_cents(costo);
  r.gastos_por_categoria = gastos_por_categoria(c, desde, hasta);

  r.utilidad_bruta = utilidad_bruta(r.ventas_brutas, r.costo_ventas, devuelto);
  r.margen_bruto = porcentaje(r.utilidad_bruta, r.ventas_brutas);
  r.utilidad_neta = round_cents(r.utilidad_bruta - r.total_gastos);
  r.margen_neto = porcentaje(r.utilidad_neta, r.ventas_brutas);
  r.promedio_por_venta = r.num_ventas > 0 ? round_cents(r.ventas_brutas / static_cast<double>(r.num_ventas)) : 0.0;
  return r;
}

// ------------------------------------------------------------ balance

struct ReporteBalance {
  double ingresos_efectivo = 0;
  double ingresos_transferencia = 0;
  double ingresos_tarjeta = 0;
  double ingresos_cheque = 0;
  double ingresos_caja = 0;
  double ingresos_credito_cobrado = 0;
  double total_ingresos = 0;
  std::vector<GastoDeCategoria> gastos_por_categoria;
  double total_gastos = 0;
  double total_devoluciones = 0;
  double total_egresos = 0;
  double resultado = 0;
  double cuentas_por_cobrar = 0;
  double valor_inventario = 0;
  POS_RECORD(ReporteBalance, POS_ALL, POS_REQ(ingresos_efectivo), POS_REQ(ingresos_transferencia), POS_REQ(ingresos_tarjeta),
             POS_REQ(ingresos_cheque), POS_REQ(ingresos_caja),
             POS_REQ(ingresos_credito_cobrado), POS_REQ(total_ingresos), POS_REQ(gastos_por_categoria),
             POS_REQ(total_gastos), POS_REQ(total_devoluciones), POS_REQ(total_egresos), POS_REQ(resultado),
             POS_REQ(cuentas_por_cobrar), POS_COSTO(POS_REQ(valor_inventario)))
};

// Money in by how it came (cash, transfers, card and cheque taken by the one
// rule of the summaries, mixed payments' parts included; collections of credit once
// confirmed) against money out (expenses and credit notes); what customers
// owe and what the stock is worth are as of now, whatever the period.
Result<ReporteBalance> reporte_balance(Context& ctx, RangoResultadosArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  const auto& [desde, hasta] = std::tie(a.fecha_inicio, a.fecha_hasta);
  ReporteBalance r;
  std::optional<std::string> inicio, fin;
  try {
    inicio = c.scalar_text("SELECT date(?1)", desde);
    fin = c.scalar_text("SELECT date(?1, '+1 day')", hasta);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (inicio && fin) {
    const auto cobrado = reglas::cobrado_por_forma(c, *inicio, fin, reglas::VentasCobradas::DelReporte);
    r.ingresos_efectivo = cobrado.efectivo;
    r.ingresos_transferencia = cobrado.transferencia;
    r.ingresos_tarjeta = cobrado.tarjeta;
    r.ingresos_cheque = cobrado.cheque;
  }
  // A payment waiting for confirmation, or rejected, is no money in yet.
  r.ingresos_credito_cobrado = cero_si_falla(
      c, "SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE estado = 'CONFIRMADO' AND " POS_EN_RANGO("fecha"), desde, hasta);
  // Cash put into the till by hand, once confirmed, is money in as well.
  r.ingresos_caja = cero_si_falla(
      c, "SELECT COALESCE(SUM(monto), 0) FROM retiros_caja WHERE tipo = 'INGRESO' AND estado = 'CONFIRMADO' AND " POS_EN_RANGO("fecha"),
      desde, hasta);
  r.total_ingresos = round_cents(r.ingresos_efectivo + r.ingresos_transferencia + r.ingresos_credito_cobrado + r.ingresos_tarjeta +
                                 r.ingresos_cheque + r.ingresos_caja);
  r.gastos_por_categoria = gastos_por_categoria(c, desde, hasta);
  r.total_gastos = total_gastos(c, desde, hasta);
  r.total_devoluciones =
      cero_si_falla(c, "SELECT COALESCE(SUM(total), 0) FROM notas_credito WHERE " POS_EN_RANGO("fecha"), desde, hasta);
  r.total_egresos = round_cents(r.total_gastos + r.total_devoluciones);
  r.resultado = round_cents(r.total_ingresos - r.total_egresos);
  r.cuentas_por_cobrar = saldo_por_cobrar(c);
  r.valor_inventario = round_cents(suma_o_cero(c, R"(SELECT COALESCE(SUM(stock_actual * precio_costo), 0) FROM productos
      WHERE activo = 1 AND COALESCE(es_servicio, 0) = 0 AND COALESCE(no_controla_stock, 0) = 0)"));
  return r;
}

// ------------------------------------------------------------ profit per product

struct RentabilidadArgs {
  std::string fecha_inicio;
  std::string fecha_hasta;
  int64_t limite = 0;
  POS_RECORD(RentabilidadArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_hasta), POS_REQ(limite))
};

struct ProductoRentabilidad {
  std::string nombre;
  std::string categoria;
  double cantidad = 0;
  double ingreso = 0;
  double costo = 0;
  double utilidad = 0;
  double margen = 0;
  POS_RECORD(ProductoRentabilidad, POS_ALL, POS_REQ(nombre), POS_REQ(categoria), POS_REQ(cantidad), POS_REQ(ingreso),
             POS_COSTO(POS_REQ(costo)), POS_COSTO(POS_REQ(utilidad)), POS_COSTO(POS_REQ(margen)))
};

// The products sold in the period, the most profit first, at most `limite`
// (a negative one: all). The margin is the profit's share of what the
// product sold for.
Result<std::vector<ProductoRentabilidad>> reporte_productos_rentabilidad(Context& ctx, RentabilidadArgs a) {
  auto db = ctx.db->lectura();
  // The period's products by their profit, the most first (by name between equals).
  ProductosDeLasLineas productos(*db);
  const auto vendidos = vendido_por_producto(*db, productos, a.fecha_inicio, a.fecha_hasta, [](const auto& x, const auto& y) {
    const double ux = x.v.ingreso - x.v.costo, uy = y.v.ingreso - y.v.costo;
    return ux != uy ? ux > uy : x.producto->nombre < y.producto->nombre;
  });
  // A negative limit lists them all.
  const size_t n = a.limite < 0 ? vendidos.size() : std::min(vendidos.size(), static_cast<size_t>(a.limite));
  std::vector<ProductoRentabilidad> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const VendidoDeProducto& f = vendidos[i];
    ProductoRentabilidad p;
    p.nombre = f.producto->nombre;
    p.categoria = f.producto->categoria;
    p.cantidad = f.v.cantidad;
    p.ingreso = round_cents(f.v.ingreso);
    p.costo = round_cents(f.v.costo);
    p.utilidad = round_cents(p.ingreso - p.costo);
    p.margen = porcentaje(p.utilidad, p.ingreso);
    out.push_back(std::move(p));
  }
  return out;
}

// ------------------------------------------------------------ monthly VAT

struct IvaMensualArgs {
  int32_t anio = 0;
  uint32_t mes = 0;
  POS_RECORD(IvaMensualArgs, POS_ALL, POS_REQ(anio), POS_REQ(mes))
};

int ultimo_dia(int32_t anio, uint32_t mes) { return mes >= 1 && mes <= 12 ? dias_del_mes(anio, static_cast<int>(mes)) : 30; }

// The years that hold a sale the VAT report counts or a purchase it counts,
// oldest first, with the shop's present year always among them (its first
// declaration is prepared before anything is on record). Read from the ends
// of the date indexes, then one probe per year of that span, each stopping at
// the year's first row that counts: never a pass over the sales.
std::vector<int32_t> anios_con_datos(Conn& c) {
  const auto anio_de = [](const std::optional<std::string>& f) -> std::optional<int32_t> {
    if (!f || f->size() < 4) return std::nullopt;
    int32_t a = 0;
    for (size_t i = 0; i < 4; ++i) {
      if ((*f)[i] < '0' || (*f)[i] > '9') return std::nullopt;
      a = a * 10 + ((*f)[i] - '0');
    }
    return a >= 1000 ? std::optional<int32_t>(a) : std::nullopt;
  };
  const int32_t hoy = anio_de(ahora_local()).value_or(0);
  std::optional<int32_t> primero, ultimo;
  const auto ampliar = [&](std::optional<int32_t> a) {
    if (!a) return;
    primero = primero ? std::min(*primero, *a) : *a;
    ultimo = ultimo ? std::max(*ultimo, *a) : *a;
  };
  ignorar_fallo([&] {
    // Each bound on its own: SQLite reads MIN or MAX from the index only when
    // it is the statement's one aggregate.
    auto st = c.prepare("SELECT (SELECT MIN(fecha) FROM ventas), (SELECT MAX(fecha) FROM ventas), "
                        "(SELECT MIN(fecha) FROM compras), (SELECT MAX(fecha) FROM compras)");
    if (!st.step()) return;
    for (int i = 0; i < 4; ++i) ampliar(anio_de(st.opt_text(i)));
  });
  std::vector<int32_t> out;
  if (primero) {
    ignorar_fallo([&] {
      for (int32_t a = *primero; a <= *ultimo; ++a) {
        auto st = c.prepare("SELECT EXISTS (SELECT 1 FROM ventas v WHERE " POS_EN_RANGO("v.fecha") " AND "
                            POS_VENTA_DEL_CIERRE("v.") ") OR EXISTS (SELECT 1 FROM compras co WHERE co.estado != 'ANULADA' AND "
                            POS_EN_RANGO("co.fecha") ")");
        st.bind_all(fmt::format("{}-01-01", a), fmt::format("{}-12-31", a));
        if (st.step() && st.i64(0) != 0) out.push_back(a);
      }
    });
  }
  if (hoy > 0 && std::find(out.begin(), out.end(), hoy) == out.end()) {
    out.push_back(hoy);
    std::sort(out.begin(), out.end());
  }
  return out;
}

// One rate's line of the monthly VAT report: the base taxed at `tarifa` and
// its VAT.
struct LineaDeTarifa {
  double tarifa = 0;
  double base = 0;
  double iva = 0;
};

// The bases and VAT of a month's documents per rate, from a statement whose
// rows are (document, rate, the lines' base at that rate, the document's
// taxed base or NULL when it is its lines' own, the document's VAT) for the
// taxed lines (rate above 0) of each document: a document of one rate puts its stored base and VAT there; one of
// several rates splits its stored base by its lines' bases and its VAT by
// base x rate, so that each document adds up to what it stored. The rates in
// cents, the highest first; the highest rate takes the cent that rounding
// each rate leaves, so that the rates add up to `base_total` and `iva_total`.
std::vector<LineaDeTarifa> cuadrar_tarifas(std::vector<LineaDeTarifa> out, double base_total, double iva_total);

std::vector<LineaDeTarifa> por_tarifa(Conn& c, std::string_view sql_lineas, const std::string& desde,
                                      const std::string& hasta, double base_total, double iva_total) {
  const std::string sql = std::string("WITH l AS (") + std::string(sql_lineas) + R"(),
      s AS (SELECT t, b, base_doc, iva_doc, COUNT(*) OVER w AS n, SUM(b) OVER w AS bt, SUM(b * t) OVER w AS bxt
              FROM l WINDOW w AS (PARTITION BY doc))
      SELECT t, TOTAL(CASE WHEN n = 1 OR bt = 0 THEN COALESCE(base_doc, b) ELSE COALESCE(base_doc, bt) * b / bt END),
             TOTAL(CASE WHEN n = 1 OR bxt = 0 THEN iva_doc ELSE iva_doc * b * t / bxt END)
        FROM s GROUP BY t ORDER BY t DESC)";
  std::vector<LineaDeTarifa> out;
  try {
    auto st = c.prepare(sql);
    st.bind_all(desde, hasta);
    while (st.step()) out.push_back({st.opt_num(0).value_or(0), round_cents(st.opt_num(1).value_or(0)),
                                     round_cents(st.opt_num(2).value_or(0))});
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return cuadrar_tarifas(std::move(out), base_total, iva_total);
}

// The lines of the rates (the highest first, each to the cent) made to add up
// to `base_total` and `iva_total`: the highest rate takes the cent that
// rounding each rate leaves.
std::vector<LineaDeTarifa> cuadrar_tarifas(std::vector<LineaDeTarifa> out, double base_total, double iva_total) {
  if (!out.empty()) {
    double base = 0, iva = 0;
    for (size_t i = 1; i < out.size(); ++i) {
      base += out[i].base;
      iva += out[i].iva;
    }
    out.front().base = round_cents(base_total - base);
    out.front().iva = round_cents(iva_total - iva);
  } else if (base_total != 0 || iva_total != 0) {
    // Rows of older versions whose lines carry no rate.
    out.push_back({base_total != 0 ? round_to(iva_total / base_total * 100.0, 0) : 0, base_total, iva_total});
  }
  return out;
}

// The month's declared sales per rate, from their shares kept per day
// (pos_ventas_dia_iva_tarifa, in hundred-millionths of a dollar, each
// document split over its lines' rates as por_tarifa splits one), and the
// authorised debit notes with VAT, each whole at the rate its VAT gives.
std::vector<LineaDeTarifa> ventas_por_tarifa(Conn& c, const std::string& desde, const std::string& hasta,
                                             double base_total, double iva_total) {
  std::map<double, std::pair<double, double>, std::greater<>> tarifas;  // rate: base, VAT
  try {
    auto st = c.prepare("SELECT tarifa, SUM(base), SUM(iva) FROM " POS_IVA_TARIFA_DIA_NETAS " WHERE "
                        POS_DIAS_DEL_PERIODO " GROUP BY tarifa");
    st.bind_all(desde, hasta);
    while (st.step()) {
      auto& [base, iva] = tarifas[st.num(0)];
      base += static_cast<double>(st.i64(1)) / 1e8;
      iva += static_cast<double>(st.i64(2)) / 1e8;
    }
    auto nd = c.prepare("SELECT ROUND(nd.iva * 100.0 / nd.total_sin_impuestos), TOTAL(nd.total_sin_impuestos), "
                        "TOTAL(nd.iva) FROM notas_debito nd WHERE " POS_EN_RANGO("nd.fecha_emision") " AND "
                        POS_NOTA_DEBITO_DECLARADA("nd.") " AND nd.iva != 0 AND nd.total_sin_impuestos != 0 GROUP BY 1");
    nd.bind_all(desde, hasta);
    while (nd.step()) {
      auto& [base, iva] = tarifas[nd.num(0)];
      base += nd.num(1);
      iva += nd.num(2);
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
    tarifas.clear();
  }
  std::vector<LineaDeTarifa> out;
  for (const auto& [tarifa, cifras] : tarifas) out.push_back({tarifa, round_cents(cifras.first), round_cents(cifras.second)});
  return cuadrar_tarifas(std::move(out), base_total, iva_total);
}

json lineas_de_tarifa(const std::vector<LineaDeTarifa>& gravadas, double base_0) {
  json out = json::array();
  for (const auto& l : gravadas) out.push_back(json{{"tarifa", l.tarifa}, {"base", l.base}, {"iva", l.iva}});
  out.push_back(json{{"tarifa", 0}, {"base", base_0}, {"iva", 0}});
  return out;
}

double base_a_tarifa(const std::vector<LineaDeTarifa>& lineas, double tarifa) {
  for (const auto& l : lineas)
    if (l.tarifa == tarifa) return l.base;
  return 0;
}

// The VAT of a month: the sales notes and the authorised invoices that count
// (POS_VENTA_DEL_IVA, the invoices the ATS declares) and the authorised debit
// notes (POS_NOTA_DEBITO_DECLARADA, declared among the sales), each with the
// bases and VAT it was issued with (every line at its own rate, the sale's
// discount spread over them), less the month's credit notes the authority
// authorised (the ones the ATS declares), against
// the VAT of the purchase documents the ATS declares (db/compras_declaradas.hpp:
// the purchases that carry their supplier's document, whose lines split
// their bases by their own rates, and the authorised purchase settlements),
// less the suppliers' authorised credit notes of the month (each line back
// at its purchase line's rate). An informal purchase, and a return without
// the supplier's note, are no document of the authority and count in neither. Sales, credit notes and
// purchases each come with one line per rate (ventas_por_tarifa, ...), the
// 0 % last; ventas_15_base and compras_15_base are the 15 % lines' bases. A purchase stays in its own
// month when it is returned later: a full return marks it DEVUELTA, not
// ANULADA, and the return takes its VAT off in the month of the return. A month that is not one (0, 13) or a year before 1000
// names no date and gives zeros. The reply also lists the years that hold
// sales or purchases (anios_con_datos), which the tab offers to choose from.
Result<json> reporte_iva_mensual(Context& ctx, IvaMensualArgs a) {
  const std::string desde = fmt::format("{}-{:02}-01", a.anio, a.mes);
  const std::string hasta = fmt::format("{}-{:02}-{:02}", a.anio, a.mes, ultimo_dia(a.anio, a.mes));
  auto db = ctx.db->lectura();
  Conn& c = *db;
  const auto suma = [&](std::string_view sql) { return cero_si_falla(c, sql, desde, hasta); };
  // The sales the authority knows, from their figures kept per day
  // (pos_ventas_dia_iva, in cents), and the debit notes it authorised, which
  // the ATS declares among them: a note without VAT at 0 %, one with VAT taxed.
  int64_t dias_0 = 0, dias_base = 0, dias_iva = 0;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT TOTAL(base_0), TOTAL(base_gravada), TOTAL(iva) FROM " POS_IVA_DIA_NETAS " WHERE "
                        POS_DIAS_DEL_PERIODO);
    st.bind_all(desde, hasta);
    if (!st.step()) return;
    dias_0 = static_cast<int64_t>(st.num(0));
    dias_base = static_cast<int64_t>(st.num(1));
    dias_iva = static_cast<int64_t>(st.num(2));
  });
#define POS_DEBITOS(debito)                                                                              \
  "SELECT TOTAL(" debito ") FROM notas_debito nd WHERE " POS_EN_RANGO("nd.fecha_emision") " AND "         \
  POS_NOTA_DEBITO_DECLARADA("nd.")
  const double ventas_0 = round_cents(de_centavos(dias_0) + suma_o_cero(c, POS_DEBITOS(
      "CASE WHEN nd.iva = 0 THEN nd.total_sin_impuestos ELSE 0 END"), desde, hasta));
  const double ventas_base = round_cents(de_centavos(dias_base) + suma_o_cero(c, POS_DEBITOS(
      "CASE WHEN nd.iva = 0 THEN 0 ELSE nd.total_sin_impuestos END"), desde, hasta));
  const double iva_ventas = round_cents(de_centavos(dias_iva) + suma_o_cero(c, POS_DEBITOS("nd.iva"), desde, hasta));
#undef POS_DEBITOS
  const double nc_base = suma("SELECT COALESCE(SUM(subtotal_con_iva), 0) FROM notas_credito WHERE " POS_EN_RANGO("fecha")
                              " AND " POS_NOTA_CREDITO_DECLARADA(""));
  const double nc_iva = suma("SELECT COALESCE(SUM(iva), 0) FROM notas_credito WHERE " POS_EN_RANGO("fecha")
                             " AND " POS_NOTA_CREDITO_DECLARADA(""));
  // The purchase documents the ATS declares for the month, with the bases it
  // declares them with (db/compras_declaradas.hpp): the purchases that carry
  // their supplier's document and the authorised purchase settlements, less
  // the suppliers' authorised credit notes of the month.
  constexpr const char* kBasesCompras = R"(
      WITH docs AS (
        SELECT )" POS_COMPRA_BASE_0("co.") R"( AS b0, )" POS_COMPRA_BASE_GRAVADA("co.") R"( AS bg, co.iva AS iva
          FROM compras co WHERE )" POS_COMPRA_DECLARADA("co.") " AND " POS_EN_RANGO("co.fecha") R"(
        UNION ALL
        SELECT b0, subtotal - b0, iva
          FROM (SELECT )" POS_LIQUIDACION_BASE_0("l.") R"( AS b0, l.subtotal_sin_impuestos AS subtotal, l.iva AS iva
                  FROM liquidaciones_compra l
                 WHERE )" POS_LIQUIDACION_DECLARADA("l.") " AND " POS_EN_RANGO("l.fecha_emision") R"()
        UNION ALL
        SELECT -b0, -(subtotal - b0), -iva
          FROM (SELECT )" POS_NC_PROVEEDOR_BASE_0("dv.") R"( AS b0, dv.subtotal AS subtotal, dv.iva AS iva
                  FROM compra_devoluciones dv JOIN compras co ON co.id = dv.compra_id
                 WHERE )" POS_NC_PROVEEDOR_DECLARADA("dv.", "co.") " AND " POS_EN_RANGO("dv.fecha") R"())
      SELECT TOTAL(b0), TOTAL(bg), TOTAL(iva) FROM docs)";
  double compras_0 = 0, compras_base = 0, iva_compras = 0;
  try {
    auto st = c.prepare(kBasesCompras);
    st.bind_all(desde, hasta);
    if (st.step()) {
      compras_0 = round_cents(st.opt_num(0).value_or(0));
      compras_base = round_cents(st.opt_num(1).value_or(0));
      iva_compras = round_cents(st.opt_num(2).value_or(0));
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  // One line per rate, as the monthly return has them.
  const auto ventas_tarifas = ventas_por_tarifa(c, desde, hasta, ventas_base, iva_ventas);
  const auto nc_tarifas = por_tarifa(c, R"(
      SELECT nc.id AS doc, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, nc.subtotal_con_iva AS base_doc, nc.iva AS iva_doc
        FROM notas_credito nc CROSS JOIN nota_credito_detalles d ON d.nota_credito_id = nc.id
       WHERE )" POS_EN_RANGO("nc.fecha") " AND " POS_NOTA_CREDITO_DECLARADA("nc.") R"( AND d.iva_porcentaje > 0
       GROUP BY nc.id, d.iva_porcentaje)",
                                     desde, hasta, nc_base, nc_iva);
  // The same documents per rate. A purchase's taxed base is its lines' own,
  // a settlement's too; a credit note's lines take the rate of the purchase
  // line they give back. A purchase of an older version, whose lines carry
  // no rate, goes whole to the rate its VAT gives.
  const auto compras_tarifas = por_tarifa(c, R"(
      SELECT co.id AS doc, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, NULL AS base_doc, co.iva AS iva_doc
        FROM compras co CROSS JOIN compra_detalles d ON d.compra_id = co.id
       WHERE )" POS_COMPRA_DECLARADA("co.") " AND " POS_EN_RANGO("co.fecha") R"( AND d.iva_porcentaje > 0
         AND NOT EXISTS (SELECT 1 FROM compra_detalles x WHERE x.compra_id = co.id AND x.iva_porcentaje IS NULL)
       GROUP BY co.id, d.iva_porcentaje
      UNION ALL
      SELECT 'D' || dv.id, d.iva_porcentaje, -SUM(dd.subtotal), NULL, -dv.iva
        FROM compra_devoluciones dv JOIN compras co ON co.id = dv.compra_id
        JOIN compra_devolucion_detalles dd ON dd.devolucion_id = dv.id
        JOIN compra_detalles d ON d.id = dd.compra_detalle_id
       WHERE )" POS_NC_PROVEEDOR_DECLARADA("dv.", "co.") " AND " POS_EN_RANGO("dv.fecha") R"( AND d.iva_porcentaje > 0
       GROUP BY dv.id, d.iva_porcentaje
      UNION ALL
      SELECT 'L' || l.id, d.iva_porcentaje, SUM(ROUND(d.cantidad * d.precio_unitario - d.descuento, 2)), NULL, l.iva
        FROM liquidaciones_compra l CROSS JOIN liquidacion_compra_detalles d ON d.liquidacion_id = l.id
       WHERE )" POS_LIQUIDACION_DECLARADA("l.") " AND " POS_EN_RANGO("l.fecha_emision") R"( AND d.iva_porcentaje > 0
       GROUP BY l.id, d.iva_porcentaje
      UNION ALL
      SELECT co.id, ROUND(co.iva * 100.0 / co.subtotal), co.subtotal, co.subtotal, co.iva
        FROM compras co
       WHERE )" POS_COMPRA_DECLARADA("co.") " AND " POS_EN_RANGO("co.fecha") R"( AND co.iva != 0 AND co.subtotal != 0
         AND (NOT EXISTS (SELECT 1 FROM compra_detalles x WHERE x.compra_id = co.id)
              OR EXISTS (SELECT 1 FROM compra_detalles x WHERE x.compra_id = co.id AND x.iva_porcentaje IS NULL)))",
                                          desde, hasta, compras_base, iva_compras);
  json r = json::object();
  r["anio"] = a.anio;
  r["mes"] = a.mes;
  r["fecha_desde"] = desde;
  r["fecha_hasta"] = hasta;
  r["ventas_0"] = ventas_0;
  r["ventas_15_base"] = base_a_tarifa(ventas_tarifas, 15);
  r["ventas_por_tarifa"] = lineas_de_tarifa(ventas_tarifas, ventas_0);
  r["iva_ventas"] = iva_ventas;
  r["nc_base"] = nc_base;
  r["nc_iva"] = nc_iva;
  r["nc_por_tarifa"] = lineas_de_tarifa(nc_tarifas, round_cents(suma(
      "SELECT COALESCE(SUM(subtotal_sin_iva), 0) FROM notas_credito WHERE " POS_EN_RANGO("fecha")
      " AND " POS_NOTA_CREDITO_DECLARADA(""))));
  r["iva_ventas_neto"] = round_cents(iva_ventas - nc_iva);
  r["compras_0"] = compras_0;
  r["compras_15_base"] = base_a_tarifa(compras_tarifas, 15);
  r["compras_por_tarifa"] = lineas_de_tarifa(compras_tarifas, compras_0);
  r["iva_compras"] = iva_compras;
  r["total_ventas"] = round_cents(ventas_0 + ventas_base);
  r["total_compras"] = round_cents(compras_0 + compras_base);
  r["iva_a_pagar"] = round_cents(iva_ventas - nc_iva - iva_compras);
  // The years the tab's year list offers.
  r["anios_con_datos"] = anios_con_datos(c);
  // The documents of the month the authority has not settled, which none of
  // the figures above counts yet.
  r["avisos"] = json::array();
  ignorar_fallo([&] {
    for (const auto& d : reglas::documentos_sin_decidir(c, desde, hasta))
      r["avisos"].push_back(reglas::aviso_documento_sin_decidir(d));
  });
  return r;
}

// ------------------------------------------------------------ categories

struct CategoriaSimple {
  int64_t id = 0;
  std::string nombre;
  POS_RECORD(CategoriaSimple, POS_ALL, POS_REQ(id), POS_REQ(nombre))
};

// The active categories by name, for the reports' filters.
Result<std::vector<CategoriaSimple>> listar_categorias_simple(Context& ctx, rec::SinArgs) {
  auto db = ctx.db->lectura();
  auto q = db->prepare("SELECT id, nombre FROM categorias WHERE activo = 1 ORDER BY nombre, id");
  std::vector<CategoriaSimple> out;
  while (q.step()) out.push_back(filas::leer<CategoriaSimple>(q, filas::Rigor::Tipada));
  return out;
}

}  // namespace

void register_reportes_resultados(CommandRegistry& reg) {
  const auto reporte = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes);
  };
  reg.add(reporte("reporte_utilidad"), reporte_utilidad);
  reg.add(reporte("reporte_balance"), reporte_balance);
  reg.add(reporte("reporte_productos_rentabilidad"), reporte_productos_rentabilidad);
  reg.add(reporte("reporte_iva_mensual"), reporte_iva_mensual);
  reg.add(Declaracion{"listar_categorias_simple", Modo::Sync, Area::Reportes}.con_sesion(), listar_categorias_simple);
}

}  // namespace pos
