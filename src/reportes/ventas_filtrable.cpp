#include "reportes/ventas_filtrable.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "db/ventas_por_mes.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reportes/exportaciones.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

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

// The counted sales of one day of the range (the chart of sales per day).
struct FilaDia {
  std::string dia;
  int64_t num_ventas = 0;
  double total = 0;
  POS_RECORD(FilaDia, POS_ALL, POS_REQ(dia), POS_REQ(num_ventas), POS_REQ(total))
};

// The figures of the whole range under the filters, and one page of its
// list: the screen pages through the list, and the figures, the payment
// forms and the days never depend on the page shown.
struct ReporteVentasFiltrable {
  double descuento_global = 0;
  std::string fecha_desde;
  std::string fecha_hasta;
  double iva_global = 0;
  int64_t num_ventas = 0;
  int64_t pagina = 1;
  std::vector<FilaDia> por_dia;
  std::vector<FilaFormaPago> por_forma_pago;
  int64_t por_pagina = 0;
  double subtotal_global = 0;
  double ticket_promedio = 0;
  int64_t total_filas = 0;
  double total_global = 0;
  std::vector<FilaVentaFiltrada> ventas;
  POS_RECORD(ReporteVentasFiltrable, POS_ALL, POS_REQ(descuento_global), POS_REQ(fecha_desde), POS_REQ(fecha_hasta),
             POS_REQ(iva_global), POS_REQ(num_ventas), POS_REQ(pagina), POS_REQ(por_dia), POS_REQ(por_forma_pago),
             POS_REQ(por_pagina), POS_REQ(subtotal_global), POS_REQ(ticket_promedio), POS_REQ(total_filas),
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
  std::optional<int64_t> pagina;
  std::optional<int64_t> por_pagina;
  POS_RECORD(VentasFiltrableArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(cajero),
             POS_OPT(cliente_id), POS_OPT(forma_pago), POS_OPT(tipo_documento), POS_OPT(categoria_id),
             POS_OPT(incluir_anuladas), POS_OPT(pagina), POS_OPT(por_pagina))
};

// A page holds 100 sales unless asked otherwise, and never more than 500.

bool con_texto(const std::optional<std::string>& s) { return s && !s->empty(); }

// The range and the filters the request names, bound in the order of
// condiciones_ventas_filtradas.
struct FiltroVentas {
  bool incluir_anuladas = false;
  std::string fecha_desde, fecha_hasta;
  std::optional<std::string> cajero, forma_pago, tipo_documento;
  std::optional<int64_t> cliente_id, categoria_id;

  static FiltroVentas de(const VentasFiltrableArgs& a) {
    FiltroVentas f;
    f.incluir_anuladas = a.incluir_anuladas.value_or(false);
    f.fecha_desde = a.fecha_desde;
    f.fecha_hasta = a.fecha_hasta;
    if (con_texto(a.cajero)) f.cajero = a.cajero;
    if (con_texto(a.forma_pago)) f.forma_pago = a.forma_pago;
    if (con_texto(a.tipo_documento)) f.tipo_documento = a.tipo_documento;
    f.cliente_id = a.cliente_id;
    f.categoria_id = a.categoria_id;
    return f;
  }
  std::string condiciones() const {
    return condiciones_ventas_filtradas(incluir_anuladas, cajero.has_value(), cliente_id.has_value(), forma_pago.has_value(),
                                        tipo_documento.has_value(), categoria_id.has_value());
  }
  std::string sql_lista() const {
    return sql_ventas_filtradas(incluir_anuladas, cajero.has_value(), cliente_id.has_value(), forma_pago.has_value(),
                                tipo_documento.has_value(), categoria_id.has_value());
  }
  int numero_de_filtros() const {
    return 2 + cajero.has_value() + cliente_id.has_value() + forma_pago.has_value() + tipo_documento.has_value() +
           categoria_id.has_value();
  }
  // Binds the range and the filters from ?1 on; answers the last number bound.
  int enlazar(Stmt& st) const {
    int n = 0;
    st.bind(++n, fecha_desde);
    st.bind(++n, fecha_hasta);
    if (cajero) st.bind(++n, *cajero);
    if (cliente_id) st.bind(++n, *cliente_id);
    if (forma_pago) st.bind(++n, *forma_pago);
    if (tipo_documento) st.bind(++n, *tipo_documento);
    if (categoria_id) st.bind(++n, *categoria_id);
    return n;
  }
};

// A listed sale counts in the figures when it is a sale of the reports (the
// list may hold voided ones too).
#define POS_CUENTA_EN_CIFRAS "(" POS_VENTA_DEL_REPORTE("v.") ")"

// The figures of one payment form, or of one day.
struct Grupo {
  int64_t total = 0;
  int64_t num = 0;
};
using Grupos = std::map<std::string, Grupo, std::less<>>;

// The form of a split sale's part, grouped per sale: a part of a named form
// in it; the part a service order's advances cover, in the form they were
// paid in (the one that paid most of them).
#define POS_FORMA_DE_PARTE                                                                                   \
  "CASE WHEN UPPER(pv.forma_pago) = 'ABONO' THEN COALESCE((SELECT a.forma_pago FROM st_abonos a WHERE "     \
  "a.venta_id_aplicado = pv.venta_id GROUP BY a.forma_pago ORDER BY SUM(a.monto) DESC, a.forma_pago LIMIT 1), " \
  "pv.forma_pago) ELSE pv.forma_pago END"

// A split sale counts in the group of each form it was paid in, with what
// its parts in it add up to; `cuales` narrows the split sales read. With
// `anuladas`, the sales are the voids of sales of earlier months on their
// day (POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS), taken off their groups.
void sumar_partes(Conn& c, const FiltroVentas& f, std::string_view ventas, std::string_view cuales, Grupos& grupos,
                  bool anuladas = false) {
  auto partes = c.prepare(std::string(anuladas ? POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS " " : "") +
                          "SELECT " POS_FORMA_DE_PARTE " AS forma, TOTAL(pv.monto) FROM " + std::string(ventas) +
                          " CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE " + f.condiciones() +
                          " AND v.forma_pago IN ('MIXTO', 'ABONO') AND " POS_CUENTA_EN_CIFRAS + std::string(cuales) +
                          " GROUP BY v.id, forma");
  f.enlazar(partes);
  const int64_t signo = anuladas ? -1 : 1;
  while (partes.step()) {
    auto& g = grupos[partes.opt_text(0).value_or("")];
    g.total += signo * a_centavos(partes.num(1));
    g.num += signo;
  }
}

// The figures, the forms and the days of the range and its filters.
void poner_cifras(ReporteVentasFiltrable& r, int64_t total, int64_t subtotal, int64_t iva, int64_t descuento,
                  const Grupos& grupos, const Grupos& dias) {
  r.total_global = de_centavos(total);
  r.subtotal_global = de_centavos(subtotal);
  r.iva_global = de_centavos(iva);
  r.descuento_global = de_centavos(descuento);
  r.ticket_promedio = r.num_ventas > 0 ? round_cents(r.total_global / static_cast<double>(r.num_ventas)) : 0.0;
  for (const auto& [forma, g] : grupos) r.por_forma_pago.push_back({forma, g.num, de_centavos(g.total)});
  // The largest payment form first.
  std::stable_sort(r.por_forma_pago.begin(), r.por_forma_pago.end(),
                   [](const FilaFormaPago& x, const FilaFormaPago& y) { return x.total > y.total; });
  for (const auto& [dia, g] : dias) r.por_dia.push_back({dia, g.num, de_centavos(g.total)});
}

// The figures of the range in one pass over its sales (through the same
// index the list reads), summed in cents: the whole range, whatever page
// the list shows. A customer or a category is known only to the rows.
void sumar_cifras_de_las_filas(Conn& c, const FiltroVentas& f, ReporteVentasFiltrable& r) {
  int64_t total = 0, subtotal = 0, iva = 0, descuento = 0;
  Grupos grupos, dias;
  // The range's sales, then the voids made in it of sales of earlier
  // months, which take those sales off the figures of their day (the list
  // holds them in their own month).
  for (const bool anuladas : {false, true}) {
    auto st = c.prepare(std::string(anuladas ? POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS " " : "") +
                        "SELECT " POS_CUENTA_EN_CIFRAS ", v.forma_pago, substr(v.fecha, 1, 10), v.total, v.iva, "
                        "v.subtotal_sin_iva, v.subtotal_con_iva, " POS_DESCUENTOS_DE_VENTA("v.") " FROM ventas v WHERE " +
                        f.condiciones());
    f.enlazar(st);
    const int64_t s = anuladas ? -1 : 1;
    while (st.step()) {
      if (!anuladas) ++r.total_filas;
      if (st.i64(0) == 0) continue;
      const std::string forma = st.opt_text(1).value_or("");
      const int64_t t = s * a_centavos(st.opt_num(3).value_or(0));
      total += t;
      iva += s * a_centavos(st.opt_num(4).value_or(0));
      subtotal += s * (a_centavos(st.opt_num(5).value_or(0)) + a_centavos(st.opt_num(6).value_or(0)));
      descuento += s * a_centavos(st.opt_num(7).value_or(0));
      r.num_ventas += s;
      auto& d = dias[st.opt_text(2).value_or("")];
      d.total += t;
      d.num += s;
      if (forma != "MIXTO" && forma != "ABONO") {
        auto& g = grupos[forma];
        g.total += t;
        g.num += s;
      }
    }
    sumar_partes(c, f, "ventas v", "", grupos, anuladas);
  }
  poner_cifras(r, total, subtotal, iva, descuento, grupos, dias);
}

// The same figures from the report's totals kept per day, cashier, form and
// kind of document (pos_ventas_dia_filtro), and the parts of its split sales
// (pos_ventas_dia_filtro_partes); only the split sales a service order's
// advances paid in part are read from their rows, from their parts' index.
void sumar_cifras_de_los_dias(Conn& c, const FiltroVentas& f, ReporteVentasFiltrable& r) {
  std::string donde = "dia >= date(?1) AND dia < date(?2, '+1 day')";
  int n = 2;
  if (f.cajero) donde += " AND cajero = ?" + std::to_string(++n);
  if (f.forma_pago) donde += " AND forma = ?" + std::to_string(++n);
  if (f.tipo_documento) donde += " AND tipo = ?" + std::to_string(++n);
  auto st = c.prepare("SELECT dia, forma, SUM(documentos), SUM(ventas), SUM(total), SUM(iva), SUM(subtotal), "
                      "SUM(descuento), SUM(anuladas) FROM " POS_FILTRO_DIA_NETAS " WHERE " + donde +
                      " GROUP BY dia, forma");
  f.enlazar(st);
  int64_t total = 0, subtotal = 0, iva = 0, descuento = 0;
  Grupos grupos, dias;
  while (st.step()) {
    // A void of a sale of an earlier month takes it off the figures of its
    // day; the list holds the sale in its own month.
    const int64_t ventas = st.i64(3);
    r.total_filas += f.incluir_anuladas ? st.i64(2) : ventas + st.i64(8);
    if (ventas == 0 && st.i64(4) == 0) continue;
    const std::string forma = st.text(1);
    const int64_t t = st.i64(4);
    total += t;
    iva += st.i64(5);
    subtotal += st.i64(6);
    descuento += st.i64(7);
    r.num_ventas += ventas;
    auto& d = dias[st.text(0)];
    d.total += t;
    d.num += ventas;
    if (forma != "MIXTO" && forma != "ABONO") {
      auto& g = grupos[forma];
      g.total += t;
      g.num += ventas;
    }
  }
  auto partes = c.prepare("SELECT forma_parte, SUM(ventas), SUM(monto) FROM " POS_FILTRO_PARTES_DIA_NETAS " WHERE " +
                          donde + " GROUP BY forma_parte");
  f.enlazar(partes);
  while (partes.step()) {
    if (partes.i64(1) == 0 && partes.i64(2) == 0) continue;
    auto& g = grupos[partes.text(0)];
    g.num += partes.i64(1);
    g.total += partes.i64(2);
  }
  // The period's split sales from their own index, which holds what
  // decides whether they count, each looked up in the index of the parts
  // advances cover.
  // The voids of such sales of earlier months take them off the day of the
  // void the same way.
  constexpr const char* kConAbonos =
      " AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND EXISTS (SELECT 1 FROM pagos_venta x INDEXED BY "
      "idx_pos_pagos_venta_abono WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')";
  sumar_partes(c, f, "ventas v INDEXED BY idx_pos_ventas_partidas", kConAbonos, grupos);
  sumar_partes(c, f, "ventas v", kConAbonos, grupos, /*anuladas=*/true);
  poner_cifras(r, total, subtotal, iva, descuento, grupos, dias);
}

void sumar_cifras(Conn& c, const FiltroVentas& f, ReporteVentasFiltrable& r) {
  if (f.cliente_id || f.categoria_id)
    sumar_cifras_de_las_filas(c, f, r);
  else
    sumar_cifras_de_los_dias(c, f, r);
}

// One listed sale as its statement gives it, with its subtotal.
FilaVentaFiltrada leer_venta(const filas::Lector<FilaVentaFiltrada>& lector) {
  auto v = lector.leer();
  v.subtotal = de_centavos(a_centavos(v.subtotal_sin_iva) + a_centavos(v.subtotal_con_iva));
  v.descuento = round_cents(v.descuento);
  return v;
}

// The list holds every sale of the range that is a sale at all (drafts and
// quotations kept in the same table never are), voided ones only when asked
// for, newest first, one page of it at a time; the figures count only the
// sales that count, so a voided sale shown beside them adds nothing.
Result<ReporteVentasFiltrable> reporte_ventas_filtrable(Context& ctx, VentasFiltrableArgs a) {
  const FiltroVentas f = FiltroVentas::de(a);
  ReporteVentasFiltrable r;
  r.fecha_desde = a.fecha_desde;
  r.fecha_hasta = a.fecha_hasta;
  r.pagina = std::max<int64_t>(1, a.pagina.value_or(1));
  r.por_pagina = std::clamp<int64_t>(a.por_pagina.value_or(kPorPagina), 1, kPorPaginaMaximo);
  auto db = ctx.db->lectura();
  sumar_cifras(*db, f, r);

  auto st = db->prepare(f.sql_lista() + " LIMIT ?" + std::to_string(f.numero_de_filtros() + 1) + " OFFSET ?" +
                        std::to_string(f.numero_de_filtros() + 2));
  const int n = f.enlazar(st);
  st.bind(n + 1, r.por_pagina);
  st.bind(n + 2, filas_antes_de_pagina(r.pagina, r.por_pagina));
  const filas::Lector<FilaVentaFiltrada> lector(st, filas::Rigor::TipadaEstricta);
  while (st.step()) r.ventas.push_back(leer_venta(lector));
  return r;
}

struct ExportarReporteVentasArgs {
  std::string ruta;
  std::string formato;
  std::string fecha_desde;
  std::string fecha_hasta;
  std::optional<std::string> cajero;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> forma_pago;
  std::optional<std::string> tipo_documento;
  std::optional<int64_t> categoria_id;
  std::optional<bool> incluir_anuladas;
  POS_RECORD(ExportarReporteVentasArgs, POS_ALL, POS_REQ(ruta), POS_REQ(formato), POS_REQ(fecha_desde),
             POS_REQ(fecha_hasta), POS_OPT(cajero), POS_OPT(cliente_id), POS_OPT(forma_pago), POS_OPT(tipo_documento),
             POS_OPT(categoria_id), POS_OPT(incluir_anuladas))
};

// The filters of the export as the report's subtitle names them.
std::string subtitulo_exportacion(Conn& c, const FiltroVentas& f) {
  std::string s = "Período: " + f.fecha_desde + " al " + f.fecha_hasta;
  if (f.cajero) s += " · Cajero: " + *f.cajero;
  if (f.forma_pago) s += " · Forma pago: " + etiqueta_codigo(*f.forma_pago);
  if (f.tipo_documento) s += " · Documento: " + etiqueta_codigo(*f.tipo_documento);
  if (f.categoria_id) {
    const auto nombre = c.scalar_text("SELECT nombre FROM categorias WHERE id = ?1", *f.categoria_id);
    s += " · Categoría: " + nombre.value_or(std::to_string(*f.categoria_id));
  }
  if (f.incluir_anuladas) s += " · Incluye anuladas";
  return s;
}

// The whole filtered list of the range written to the file as it is read,
// newest first, with the range's totals on its last row: the export never
// holds the list, whatever the range.
Result<std::string> exportar_reporte_ventas(Context& ctx, ExportarReporteVentasArgs a) {
  const auto formato = formato_tabla(a.formato);
  if (!formato) return fail(TipoError::Invalido, "Formato de exportación no válido: use xlsx, pdf o csv");
  VentasFiltrableArgs filtros{a.fecha_desde, a.fecha_hasta,  a.cajero, a.cliente_id, a.forma_pago, a.tipo_documento,
                              a.categoria_id, a.incluir_anuladas, std::nullopt, std::nullopt};
  const FiltroVentas f = FiltroVentas::de(filtros);
  auto db = ctx.db->lectura();
  ReporteVentasFiltrable cifras;
  sumar_cifras(*db, f, cifras);

  CabeceraTabla cabecera;
  cabecera.titulo = "Reporte de Ventas";
  cabecera.subtitulo = subtitulo_exportacion(*db, f);
  cabecera.encabezados = {"Fecha", "Número", "Cliente", "Identif.", "Cajero", "Forma pago", "Tipo doc.", "Subtotal",
                          "IVA", "Descuento", "Total", "Estado"};
  cabecera.numericas = {7, 8, 9, 10};
  cabecera.pesos_pdf = {14, 16, 22, 14, 12, 10, 11, 9, 8, 9, 9, 11};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, *formato, std::move(cabecera), cifras.total_filas + 1);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));

  auto st = db->prepare(f.sql_lista());
  f.enlazar(st);
  const filas::Lector<FilaVentaFiltrada> lector(st, filas::Rigor::TipadaEstricta);
  int64_t filas = 0;
  std::vector<std::string> celdas(12);
  while (st.step()) {
    const auto v = leer_venta(lector);
    celdas = {v.fecha.substr(0, 16), v.numero, v.cliente_nombre, v.cliente_identificacion, v.cajero, v.forma_pago,
              v.tipo_documento, dos_decimales_sin_cero_negativo(v.subtotal), dos_decimales_sin_cero_negativo(v.iva),
              dos_decimales_sin_cero_negativo(v.descuento), dos_decimales_sin_cero_negativo(v.total),
              v.anulada ? "ANULADA" : v.estado};
    // A stop the person asked for is told as it is.
    if (auto r = (*tabla)->fila(celdas); !r) return fail(r.error());
    ++filas;
  }
  if (auto r = (*tabla)->fila({"", "", "", "", "", "", "TOTAL", dos_decimales_sin_cero_negativo(cifras.subtotal_global),
                               dos_decimales_sin_cero_negativo(cifras.iva_global),
                               dos_decimales_sin_cero_negativo(cifras.descuento_global),
                               dos_decimales_sin_cero_negativo(cifras.total_global), ""});
      !r)
    return fail(r.error());
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(filas) + " ventas exportadas";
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
// the products its counted sales hold, each value once and in byte order.
// Both come from the totals kept in the sale's own transaction, so a year
// reads its days' keys and its months' products, never its sales' rows.
Result<FiltrosDisponibles> reporte_ventas_filtros_disponibles(Context& ctx, RangoFiltrosArgs a) {
  auto db = ctx.db->lectura();
  FiltrosDisponibles f;
  {
    // The report's totals per day hold one row per day, cashier, form and
    // kind of every document the list can show, voided ones too, while it
    // holds any; a missing form is kept as an empty one.
    auto st = db->prepare(R"(SELECT cajero, forma, tipo FROM pos_ventas_dia_filtro
        WHERE dia >= date(?1) AND dia < date(?2, '+1 day') AND documentos > 0 GROUP BY cajero, forma, tipo)");
    st.bind_all(a.fecha_desde, a.fecha_hasta);
    std::set<std::string> cajeros, formas, tipos;
    while (st.step()) {
      cajeros.insert(st.text(0));
      // A list leaves out what is missing or empty.
      if (std::string forma = st.text(1); !forma.empty()) formas.insert(std::move(forma));
      if (std::string tipo = st.text(2); !tipo.empty()) tipos.insert(std::move(tipo));
    }
    f.cajeros.assign(cajeros.begin(), cajeros.end());
    f.formas_pago.assign(formas.begin(), formas.end());
    f.tipos_documento.assign(tipos.begin(), tipos.end());
  }
  // The products the range's counted sales sold, from the kept sold lines
  // (its whole months, weeks and days), and only then their categories: a
  // line without a product is no category's.
  std::string ids = "[";
  for (const VendidoEnEnteros& v : vendido_por_producto_en_meses(*db, a.fecha_desde, a.fecha_hasta)) {
    if (v.producto_id == 0) continue;
    if (ids.size() > 1) ids += ',';
    ids += std::to_string(v.producto_id);
  }
  ids += ']';
  auto st = db->prepare(R"(SELECT DISTINCT cat.id, cat.nombre FROM json_each(?1) vendidos
      JOIN productos p ON p.id = vendidos.value
      JOIN categorias cat ON p.categoria_id = cat.id
      ORDER BY cat.nombre, cat.id)");
  st.bind_all(ids);
  while (st.step()) f.categorias.push_back(filas::leer<CategoriaDelRango>(st, filas::Rigor::TipadaEstricta));
  return f;
}

}  // namespace

std::string condiciones_ventas_filtradas(bool incluir_anuladas, bool cajero, bool cliente, bool forma_pago,
                                        bool tipo_documento, bool categoria) {
  // The range bounds the stored local time itself, so that the date index
  // (or the cashier's and the payment form's, which hold the date after the
  // filter's value) reads only the range.
  std::string sql = "v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND ";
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
    sql += " AND EXISTS (SELECT 1 FROM venta_detalles vc JOIN productos p ON vc.producto_id = p.id"
           " WHERE vc.venta_id = v.id AND p.categoria_id = " +
           sig() + ")";
  return sql;
}

std::string sql_ventas_filtradas(bool incluir_anuladas, bool cajero, bool cliente, bool forma_pago, bool tipo_documento,
                                 bool categoria) {
  return R"(SELECT v.id, v.numero, v.fecha, v.cliente_id,
      COALESCE(NULLIF(c.nombre, ''), 'CONSUMIDOR FINAL') AS cliente_nombre,
      COALESCE(NULLIF(c.identificacion, ''), '9999999999999') AS cliente_identificacion,
      COALESCE(v.usuario, '(sin usuario)') AS cajero, v.forma_pago, v.tipo_documento,
      v.subtotal_sin_iva, v.subtotal_con_iva, )" POS_DESCUENTOS_DE_VENTA("v.") R"( AS descuento, v.iva, v.total, v.estado,
      COALESCE(v.anulada, 0) AS anulada, v.observacion, v.banco_id, COALESCE(b.nombre, '') AS banco_nombre,
      v.referencia_pago
    FROM ventas v
    LEFT JOIN clientes c ON v.cliente_id = c.id
    LEFT JOIN cuentas_banco b ON v.banco_id = b.id
    WHERE )" +
         condiciones_ventas_filtradas(incluir_anuladas, cajero, cliente, forma_pago, tipo_documento, categoria) +
         " ORDER BY v.fecha DESC, v.id DESC";
}

void register_reportes_ventas_filtrable(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_ventas_filtrable", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_ventas_filtrable);
  reg.add(Declaracion{"reporte_ventas_filtros_disponibles", Modo::Sync, Area::Reportes}.con_sesion()
              .con_permiso("ver_reportes", kSinPermisoReportes)
              .desde_red(),
          reporte_ventas_filtros_disponibles);
  add_exportacion(reg, Declaracion{"exportar_reporte_ventas", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
                  exportar_reporte_ventas);
}

}  // namespace pos
