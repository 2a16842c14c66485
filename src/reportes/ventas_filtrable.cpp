#include "reportes/ventas_filtrable.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

constexpr std::string_view kSinPermiso = "No tiene permiso para ver reportes";

// One sale of the list. Fields in name order: the reply's objects list their
// members that way.
struct FilaVentaFiltrada {
  bool anulada = false;
  std::optional<int64_t> banco_id;
  std::string banco_nombre;
  std::string cajero;
  std::optional<int64_t> cliente_id;
  std::string cliente_identificacion;
  std::string cliente_nombre;
  double descuento = 0;
  std::string estado;
  std::string fecha;
  std::string forma_pago;
  int64_t id = 0;
  double iva = 0;
  std::string numero;
  std::optional<std::string> observacion;
  std::optional<std::string> referencia_pago;
  // The sale before VAT: its taxed and untaxed lines together.
  double subtotal = 0;
  double subtotal_con_iva = 0;
  double subtotal_sin_iva = 0;
  std::string tipo_documento;
  double total = 0;
  POS_RECORD(FilaVentaFiltrada, POS_ALL, POS_REQ(anulada), POS_OPT(banco_id), POS_REQ(banco_nombre), POS_REQ(cajero),
             POS_OPT(cliente_id), POS_REQ(cliente_identificacion), POS_REQ(cliente_nombre), POS_REQ(descuento),
             POS_REQ(estado), POS_REQ(fecha), POS_REQ(forma_pago), POS_REQ(id), POS_REQ(iva), POS_REQ(numero),
             POS_OPT(observacion), POS_OPT(referencia_pago), POS_REQ(subtotal), POS_REQ(subtotal_con_iva), POS_REQ(subtotal_sin_iva),
             POS_REQ(tipo_documento), POS_REQ(total))
};

// The sales of one payment form among those that count: a split sale counts
// in each of its forms, with the part paid in it.
struct FilaFormaPago {
  std::string forma_pago;
  int64_t num_ventas = 0;
  double total = 0;
  POS_RECORD(FilaFormaPago, POS_ALL, POS_REQ(forma_pago), POS_REQ(num_ventas), POS_REQ(total))
};

struct ReporteVentasFiltrable {
  double descuento_global = 0;
  std::string fecha_desde;
  std::string fecha_hasta;
  double iva_global = 0;
  int64_t num_ventas = 0;
  std::vector<FilaFormaPago> por_forma_pago;
  double subtotal_global = 0;
  double ticket_promedio = 0;
  double total_global = 0;
  std::vector<FilaVentaFiltrada> ventas;
  POS_RECORD(ReporteVentasFiltrable, POS_ALL, POS_REQ(descuento_global), POS_REQ(fecha_desde), POS_REQ(fecha_hasta),
             POS_REQ(iva_global), POS_REQ(num_ventas), POS_REQ(por_forma_pago), POS_REQ(subtotal_global), POS_REQ(ticket_promedio),
             POS_REQ(total_global), POS_REQ(ventas))
};

struct VentasFiltrableArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  std::optional<std::string> cajero;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> forma_pago;
  std::optional<std::string> tipo_documento;
  std::optional<int64_t> categoria_id;
  std::optional<bool> incluir_anuladas;
  POS_RECORD(VentasFiltrableArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(cajero),
             POS_OPT(cliente_id), POS_OPT(forma_pago), POS_OPT(tipo_documento), POS_OPT(categoria_id),
             POS_OPT(incluir_anuladas))
};

bool con_texto(const std::optional<std::string>& s) { return s && !s->empty(); }

// The list holds every sale of the range that is a sale at all (drafts and
// quotations kept in the same table never are), voided ones only when asked
// for; the figures count only the sales that count, so a voided sale shown
// beside them adds nothing. Money is summed in cents.
Result<ReporteVentasFiltrable> reporte_ventas_filtrable(Context& ctx, VentasFiltrableArgs a) {
  const bool incluir_anuladas = a.incluir_anuladas.value_or(false);
  const std::string sql = sql_ventas_filtradas(incluir_anuladas, con_texto(a.cajero), a.cliente_id.has_value(),
                                               con_texto(a.forma_pago), con_texto(a.tipo_documento),
                                               a.categoria_id.has_value());
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  int n = 0;
  st.bind(++n, a.fecha_desde);
  st.bind(++n, a.fecha_hasta);
  if (con_texto(a.cajero)) st.bind(++n, *a.cajero);
  if (a.cliente_id) st.bind(++n, *a.cliente_id);
  if (con_texto(a.forma_pago)) st.bind(++n, *a.forma_pago);
  if (con_texto(a.tipo_documento)) st.bind(++n, *a.tipo_documento);
  if (a.categoria_id) st.bind(++n, *a.categoria_id);

  ReporteVentasFiltrable r;
  r.fecha_desde = a.fecha_desde;
  r.fecha_hasta = a.fecha_hasta;
  int64_t total = 0, subtotal = 0, iva = 0, descuento = 0;
  struct Grupo {
    int64_t total = 0;
    int64_t num = 0;
  };
  std::map<std::string, Grupo> grupos;
  std::vector<int64_t> mixtas;
  const filas::Lector<FilaVentaFiltrada> lector(st, filas::Rigor::TipadaEstricta);
  while (st.step()) {
    auto v = lector.leer();
    const int64_t subtotal_venta = a_centavos(v.subtotal_sin_iva) + a_centavos(v.subtotal_con_iva);
    v.subtotal = de_centavos(subtotal_venta);
    if (!v.anulada) {
      total += a_centavos(v.total);
      subtotal += subtotal_venta;
      iva += a_centavos(v.iva);
      descuento += a_centavos(v.descuento);
      r.num_ventas += 1;
      if (v.forma_pago == "MIXTO" || v.forma_pago == "ABONO") {
        mixtas.push_back(v.id);
      } else {
        auto& g = grupos[v.forma_pago];
        g.total += a_centavos(v.total);
        g.num += 1;
      }
    }
    r.ventas.push_back(std::move(v));
  }
  // A split sale counts in the group of each form it was paid in, with the
  // part paid so; the part a service order's advances cover, in the form
  // they were paid in (the one that paid most of them).
  for (int64_t id : mixtas) {
    auto partes = db->prepare(R"(SELECT CASE WHEN UPPER(pv.forma_pago) = 'ABONO' THEN COALESCE(
          (SELECT a.forma_pago FROM st_abonos a WHERE a.venta_id_aplicado = pv.venta_id
            GROUP BY a.forma_pago ORDER BY SUM(a.monto) DESC, a.forma_pago LIMIT 1), pv.forma_pago)
          ELSE pv.forma_pago END, TOTAL(pv.monto)
        FROM pagos_venta pv WHERE pv.venta_id = ?1 GROUP BY 1)");
    partes.bind_all(id);
    while (partes.step()) {
      auto& g = grupos[partes.text(0)];
      g.total += a_centavos(partes.num(1));
      g.num += 1;
    }
  }
  r.total_global = de_centavos(total);
  r.subtotal_global = de_centavos(subtotal);
  r.iva_global = de_centavos(iva);
  r.descuento_global = de_centavos(descuento);
  r.ticket_promedio = r.num_ventas > 0 ? round_cents(r.total_global / static_cast<double>(r.num_ventas)) : 0.0;
  for (const auto& [forma, g] : grupos) r.por_forma_pago.push_back({forma, g.num, de_centavos(g.total)});
  // The largest payment form first.
  std::stable_sort(r.por_forma_pago.begin(), r.por_forma_pago.end(),
                   [](const FilaFormaPago& x, const FilaFormaPago& y) { return x.total > y.total; });
  return r;
}

struct CategoriaDelRango {
  int64_t id = 0;
  std::string nombre;
  POS_RECORD(CategoriaDelRango, POS_ALL, POS_REQ(id), POS_REQ(nombre))
};

struct FiltrosDisponibles {
  std::vector<std::string> cajeros;
  std::vector<CategoriaDelRango> categorias;
  std::vector<std::string> formas_pago;
  std::vector<std::string> tipos_documento;
  POS_RECORD(FiltrosDisponibles, POS_ALL, POS_REQ(cajeros), POS_REQ(categorias), POS_REQ(formas_pago),
             POS_REQ(tipos_documento))
};

struct RangoFiltrosArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  POS_RECORD(RangoFiltrosArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

// What the filter lists offer for the range: the values found on its sales
// (voided ones included, since the list can show them) and the categories of
// the products its counted sales hold. The three lists of values come from
// one pass over the range's sales, each value once and in byte order.
Result<FiltrosDisponibles> reporte_ventas_filtros_disponibles(Context& ctx, RangoFiltrosArgs a) {
  auto db = ctx.db->lectura();
  FiltrosDisponibles f;
  {
    auto st = db->prepare(R"(SELECT COALESCE(usuario, '(sin usuario)'), forma_pago, tipo_documento FROM ventas
        WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') AND )" POS_DOCUMENTO_DEL_REPORTE("") R"(
        GROUP BY 1, 2, 3)");
    st.bind_all(a.fecha_desde, a.fecha_hasta);
    std::set<std::string> cajeros, formas, tipos;
    // A list leaves out what is missing or empty.
    const auto con_valor = [&](int col) {
      return !st.is_null(col) && !(st.tipo(col) == SQLITE_TEXT && st.text(col).empty());
    };
    while (st.step()) {
      cajeros.insert(filas::requerida<std::string>(st, 0, filas::Rigor::TipadaEstricta));
      if (con_valor(1)) formas.insert(filas::requerida<std::string>(st, 1, filas::Rigor::TipadaEstricta));
      if (con_valor(2)) tipos.insert(filas::requerida<std::string>(st, 2, filas::Rigor::TipadaEstricta));
    }
    f.cajeros.assign(cajeros.begin(), cajeros.end());
    f.formas_pago.assign(formas.begin(), formas.end());
    f.tipos_documento.assign(tipos.begin(), tipos.end());
  }
  // From the range's sales to their lines (CROSS JOIN keeps that order), the
  // products they sold each once, and only then their categories: a year's
  // lines are not joined to their product one by one.
  auto st = db->prepare(R"(SELECT DISTINCT cat.id, cat.nombre FROM (
        SELECT DISTINCT vd.producto_id AS producto_id FROM ventas v
          CROSS JOIN venta_detalles vd ON vd.venta_id = v.id
         WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND )" POS_VENTA_DEL_REPORTE("v.") R"(
      ) vendidos
      JOIN productos p ON p.id = vendidos.producto_id
      JOIN categorias cat ON p.categoria_id = cat.id
      ORDER BY cat.nombre, cat.id)");
  st.bind_all(a.fecha_desde, a.fecha_hasta);
  while (st.step()) f.categorias.push_back(filas::leer<CategoriaDelRango>(st, filas::Rigor::TipadaEstricta));
  return f;
}

}  // namespace

std::string sql_ventas_filtradas(bool incluir_anuladas, bool cajero, bool cliente, bool forma_pago, bool tipo_documento,
                                 bool categoria) {
  // The range bounds the stored local time itself, so that the date index
  // (or the cashier's and the payment form's, which hold the date after the
  // filter's value) reads only the range.
  std::string sql = R"(SELECT v.id, v.numero, v.fecha, v.cliente_id,
      COALESCE(NULLIF(c.nombre, ''), 'CONSUMIDOR FINAL') AS cliente_nombre,
      COALESCE(NULLIF(c.identificacion, ''), '9999999999999') AS cliente_identificacion,
      COALESCE(v.usuario, '(sin usuario)') AS cajero, v.forma_pago, v.tipo_documento,
      v.subtotal_sin_iva, v.subtotal_con_iva, v.descuento, v.iva, v.total, v.estado,
      COALESCE(v.anulada, 0) AS anulada, v.observacion, v.banco_id, COALESCE(b.nombre, '') AS banco_nombre,
      v.referencia_pago
    FROM ventas v
    LEFT JOIN clientes c ON v.cliente_id = c.id
    LEFT JOIN cuentas_banco b ON v.banco_id = b.id
    WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND )";
  sql += incluir_anuladas ? POS_DOCUMENTO_DEL_REPORTE("v.") : POS_VENTA_DEL_REPORTE("v.");
  int n = 2;
  auto sig = [&] { return "?" + std::to_string(++n); };
  // A sale without a user is found by the text the filter list offers for it.
  if (cajero) sql += " AND COALESCE(v.usuario, '(sin usuario)') = " + sig();
  if (cliente) sql += " AND v.cliente_id = " + sig();
  if (forma_pago) sql += " AND v.forma_pago = " + sig();
  if (tipo_documento) sql += " AND v.tipo_documento = " + sig();
  // Listed once however many of its lines are of the category.
  if (categoria)
    sql += " AND EXISTS (SELECT 1 FROM venta_detalles vd JOIN productos p ON vd.producto_id = p.id"
           " WHERE vd.venta_id = v.id AND p.categoria_id = " +
           sig() + ")";
  sql += " ORDER BY v.fecha DESC, v.id DESC";
  return sql;
}

void register_reportes_ventas_filtrable(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_ventas_filtrable", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermiso).desde_red(),
          reporte_ventas_filtrable);
  reg.add(Declaracion{"reporte_ventas_filtros_disponibles", Modo::Sync, Area::Reportes}.con_sesion()
              .con_permiso("ver_reportes", kSinPermiso)
              .desde_red(),
          reporte_ventas_filtros_disponibles);
}

}  // namespace pos
