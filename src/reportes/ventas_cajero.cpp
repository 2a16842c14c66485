#include "reportes/ventas_cajero.hpp"

#include <fmt/format.h>

#include <array>
#include <map>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "db/totales_cajero.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/ventas.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// One cashier of the range. Fields in name order: the reply's objects list
// their members that way.
struct FilaVentasCajero {
  int64_t cajas_cerradas = 0;
  std::string cajero;
  double descuadre_neto = 0;
  double descuento_total = 0;
  double iva_total = 0;
  int64_t num_facturas = 0;
  int64_t num_facturas_autorizadas = 0;
  int64_t num_ventas = 0;
  std::optional<std::string> primera_venta;
  double ticket_promedio = 0;
  std::optional<std::string> top_producto;
  double top_producto_unidades = 0;
  double total = 0;
  double total_credito = 0;
  double total_efectivo = 0;
  double total_otros = 0;
  double total_tarjeta = 0;
  double total_transfer = 0;
  std::optional<std::string> ultima_venta;
  double unidades_vendidas = 0;
  POS_RECORD(FilaVentasCajero, POS_ALL, POS_REQ(cajas_cerradas), POS_REQ(cajero), POS_REQ(descuadre_neto),
             POS_REQ(descuento_total), POS_REQ(iva_total), POS_REQ(num_facturas), POS_REQ(num_facturas_autorizadas),
             POS_REQ(num_ventas), POS_OPT(primera_venta), POS_REQ(ticket_promedio), POS_OPT(top_producto),
             POS_REQ(top_producto_unidades), POS_REQ(total), POS_REQ(total_credito), POS_REQ(total_efectivo),
             POS_REQ(total_otros), POS_REQ(total_tarjeta), POS_REQ(total_transfer), POS_OPT(ultima_venta), POS_REQ(unidades_vendidas))
};

struct ReporteVentasPorCajero {
  std::vector<FilaVentasCajero> cajeros;
  double descuadre_neto_global = 0;
  std::string fecha_desde;
  std::string fecha_hasta;
  int64_t num_ventas_global = 0;
  double ticket_promedio_global = 0;
  int64_t total_cajeros = 0;
  double total_global = 0;
  POS_RECORD(ReporteVentasPorCajero, POS_ALL, POS_REQ(cajeros), POS_REQ(descuadre_neto_global), POS_REQ(fecha_desde),
             POS_REQ(fecha_hasta), POS_REQ(num_ventas_global), POS_REQ(ticket_promedio_global), POS_REQ(total_cajeros),
             POS_REQ(total_global))
};

struct VentasPorCajeroArgs {
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(VentasPorCajeroArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

// The range's sales by cashier and payment form as stored ('' for none),
// from the sales report's figures kept per day (pos_ventas_dia_filtro), in
// cents: how many count, their total, VAT and discounts, how many are
// invoices, and the first and last day with a sale of the cashier.
constexpr const char* kPorCajeroYForma = "SELECT cajero, forma, SUM(ventas), SUM(total), SUM(iva), SUM(descuento), "
    "SUM(CASE WHEN tipo = 'FACTURA' THEN ventas ELSE 0 END), MIN(CASE WHEN ventas > 0 THEN dia END), "
    "MAX(CASE WHEN ventas > 0 THEN dia END) FROM " POS_FILTRO_DIA_NETAS " WHERE " POS_DIAS_DEL_PERIODO
    " GROUP BY cajero, forma";

// The parts of the range's split sales by cashier and form of the part, in
// cents, from the same figures per day (the split sales whose every part
// is of a form of its own).
constexpr const char* kPartesDeLosDias = "SELECT cajero, forma_parte, SUM(monto) FROM " POS_FILTRO_PARTES_DIA_NETAS
    " WHERE " POS_DIAS_DEL_PERIODO " GROUP BY cajero, forma_parte";

// The parts of the other split sales of the range, from their rows: what of
// them came in cash, by transfer, on credit and by card (an advance's part
// by the forms it was paid in). Those are the split sales with a part that
// advances cover, and those whose form is written in another case ("mixto"),
// which the days' parts leave out: few beside the range's split sales, so
// they are found without looking up the parts of each split sale. One pass
// over the split sales' own index gives the range of their ids and whether
// any is of a form in another case; the parts advances cover are then read
// from their own index over those ids, and the sales of a form in another
// case, when there are any and no such part, from the split sales' index.
constexpr const char* kIdsDeLasPartidas =
    "SELECT MIN(id), MAX(id), MAX(forma_pago NOT IN ('MIXTO', 'ABONO')) FROM ventas INDEXED BY idx_pos_ventas_partidas "
    "WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') AND UPPER(forma_pago) IN ('MIXTO', 'ABONO')";
#define POS_PARTES_DE_LAS_FILAS(ventas_del_rango)                                                          \
  "SELECT COALESCE(v.usuario, '(sin usuario)'), "                                                            \
  "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'EFECTIVO'") ", 0), "                                               \
  "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'TRANSFER', 'TRANSFERENCIA'") ", 0), "                              \
  "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'CREDITO', 'FIADO'") ", 0), "                                       \
  "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'TARJETA'") ", 0) FROM (" ventas_del_rango ") s CROSS JOIN ventas v " \
  "ON v.id = s.id CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.fecha >= date(?1) AND "              \
  "v.fecha < date(?2, '+1 day') AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND " POS_VENTA_DEL_REPORTE("v.")  \
  " AND NOT " POS_FILTRO_PARTIDA("v.")
constexpr const char* kPartesCubiertasPorAbonos = POS_PARTES_DE_LAS_FILAS(
    "SELECT DISTINCT venta_id AS id FROM pagos_venta INDEXED BY idx_pos_pagos_venta_abono WHERE venta_id >= ?3 AND "
    "venta_id <= ?4 AND UPPER(forma_pago) = 'ABONO'");
constexpr const char* kPartesDeOtraEscritura = POS_PARTES_DE_LAS_FILAS(
    "SELECT id FROM ventas INDEXED BY idx_pos_ventas_partidas WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') "
    "AND UPPER(forma_pago) IN ('MIXTO', 'ABONO') AND forma_pago NOT IN ('MIXTO', 'ABONO') AND NOT EXISTS (SELECT 1 FROM "
    "pagos_venta x INDEXED BY idx_pos_pagos_venta_abono WHERE x.venta_id = ventas.id AND UPPER(x.forma_pago) = 'ABONO')");

// The same parts of the voids of such sales of earlier months made in the
// range, which those voids take off their days.
constexpr const char* kPartesAnuladasDeLasFilas = POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS
    " SELECT COALESCE(v.usuario, '(sin usuario)'), "
    "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'EFECTIVO'") ", 0), "
    "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'TRANSFER', 'TRANSFERENCIA'") ", 0), "
    "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'CREDITO', 'FIADO'") ", 0), "
    "COALESCE(" POS_PARTE_EN_FORMAS("pv.", "'TARJETA'") ", 0) FROM ventas v CROSS JOIN pagos_venta pv ON "
    "pv.venta_id = v.id WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND UPPER(v.forma_pago) IN "
    "('MIXTO', 'ABONO') AND " POS_VENTA_DEL_REPORTE("v.") " AND NOT " POS_FILTRO_PARTIDA("v.");

// The cashiers' authorised invoices of the range, from the days.
constexpr const char* kAutorizadasDeLosDias = "SELECT cajero, SUM(autorizadas) FROM " POS_CAJERO_DIA_NETAS " WHERE "
    POS_DIAS_DEL_PERIODO " GROUP BY cajero";

// The first and the last counted sale of a cashier on the day ?1 (the first
// or last day of the range with one), read in the date index's order.
#define POS_VENTA_DEL_CAJERO_EN_EL_DIA                                                                   \
  "SELECT fecha FROM ventas INDEXED BY idx_ventas_fecha WHERE fecha >= date(?1) AND fecha < date(?1, '+1 day') " \
  "AND COALESCE(usuario, '(sin usuario)') = ?2 AND " POS_VENTA_DEL_REPORTE("") " ORDER BY fecha "
constexpr const char* kPrimeraDelDia = POS_VENTA_DEL_CAJERO_EN_EL_DIA "LIMIT 1";
constexpr const char* kUltimaDelDia = POS_VENTA_DEL_CAJERO_EN_EL_DIA "DESC LIMIT 1";

// One cashier's units and lines per product while they are added up, in
// whole millionths: the products of the catalogue's ids in a vector indexed
// by id (0 for the lines without a product), any other id beside it. A
// product whose lines come to none was not sold in the range.
constexpr int64_t kIdsEnVector = 1 << 20;
class LineasDelCajero {
 public:
  using Cifras = std::pair<int64_t, int64_t>;  // units, lines
  explicit LineasDelCajero(size_t ids) : por_id_(ids) {}
  Cifras& de(int64_t producto) {
    if (producto >= 0 && static_cast<uint64_t>(producto) < por_id_.size()) return por_id_[static_cast<size_t>(producto)];
    return otros_[producto];
  }
  // Calls f(producto, unidades) for each product sold.
  template <class F>
  void por_vendido(F&& f) const {
    for (size_t i = 0; i < por_id_.size(); ++i)
      if (por_id_[i].second != 0) f(static_cast<int64_t>(i), por_id_[i].first);
    for (const auto& [producto, cifras] : otros_)
      if (cifras.second != 0) f(producto, cifras.first);
  }

 private:
  std::vector<Cifras> por_id_;
  std::unordered_map<int64_t, Cifras> otros_;
};

// The cashier's rows of one day, one month or one year ('YYYY-MM-DD', its
// first day), each found by its key: (product, units, lines).
constexpr const char* kUnidadesDelDia =
    "SELECT producto_id, cantidad, lineas FROM pos_ventas_dia_cajero_producto WHERE dia = ?1 AND cajero = ?2";
constexpr const char* kUnidadesDelMes =
    "SELECT producto_id, cantidad, lineas FROM pos_ventas_mes_cajero_producto WHERE mes = substr(?1, 1, 7) "
    "AND cajero = ?2";
constexpr const char* kUnidadesDelAnio =
    "SELECT producto_id, cantidad, lineas FROM pos_ventas_anio_cajero_producto WHERE anio = substr(?1, 1, 4) "
    "AND cajero = ?2";

// The cashier's units that the voids of sales of earlier months, made on the
// days ?1 to ?2, take off those days: (product, units, lines).
constexpr const char* kUnidadesAnuladas = POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS
    ", pos_anuladas(dia, cajero, producto_id, lineas, cantidad) AS (SELECT * FROM (" POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS
    ")) SELECT producto_id, cantidad, lineas FROM pos_anuladas WHERE dia >= date(?1) AND dia <= date(?2) AND cajero = ?3";

// Adds (signo 1) or takes off (-1) the cashier's rows of the key.
void sumar_unidades(Conn& c, const char* sql, const std::string& clave, const std::string& cajero, int64_t signo,
                    LineasDelCajero& out) {
  auto st = c.prepare(sql);
  st.bind_all(clave, cajero);
  while (st.step()) {
    auto& [cantidad, lineas] = out.de(st.i64(0));
    cantidad += signo * st.i64(1);
    lineas += signo * st.i64(2);
  }
}

// A day 'YYYY-MM-DD' as its numbers.
struct Dia {
  int anio = 0, mes = 0, dia = 0;
  static std::optional<Dia> de(const std::string& t) {
    if (t.size() != 10) return std::nullopt;
    try {
      return Dia{std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2))};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  std::string texto() const { return fmt::format("{:04}-{:02}-{:02}", anio, mes, dia); }
};

// The cashier's units of the range's lines from the units kept per day,
// cashier and product, per month and per year (pos_ventas_dia_cajero_producto,
// pos_ventas_mes_cajero_producto, pos_ventas_anio_cajero_producto), each
// read by its key: a year whose every day that holds sales the range covers
// from its year's rows; each other whole month from its month's rows; a
// month the range covers in part from the days it covers, or, when it
// covers most of its days that hold sales, from the month's rows less the
// days it leaves out. `ids` is the size of the catalogue's ids.
LineasDelCajero unidades_del_cajero(Conn& c, const std::string& desde, const std::string& hasta,
                                    const std::string& cajero, size_t ids) {
  LineasDelCajero out(ids);
  {
    auto anuladas = c.prepare(kUnidadesAnuladas);
    anuladas.bind_all(desde, hasta, cajero);
    while (anuladas.step()) {
      auto& [cantidad, lineas] = out.de(anuladas.i64(0));
      cantidad -= anuladas.i64(1);
      lineas -= anuladas.i64(2);
    }
  }
  auto st = c.prepare("SELECT date(?1), date(?2), (SELECT MIN(dia) FROM pos_ventas_dia_cajero_producto), "
                      "(SELECT MAX(dia) FROM pos_ventas_dia_cajero_producto)");
  st.bind_all(desde, hasta);
  if (!st.step() || st.is_null(0) || st.is_null(1) || st.is_null(2)) return out;
  const std::string primero = st.text(2), ultimo = st.text(3);
  const std::string ini = std::max(st.text(0), primero), fin = std::min(st.text(1), ultimo);
  const auto a = Dia::de(ini), b = Dia::de(fin);
  if (ini > fin || !a || !b) return out;
  // The days from x to y (one month's) that hold sales at all.
  const auto con_ventas = [&](const Dia& x, const Dia& y) {
    const std::string xs = std::max(x.texto(), primero), ys = std::min(y.texto(), ultimo);
    if (xs > ys) return 0;
    return Dia::de(ys)->dia - Dia::de(xs)->dia + 1;
  };
  // The days from x to y of one month, one by one.
  const auto sumar_dias = [&](const Dia& x, const Dia& y, int64_t signo) {
    for (Dia d = x; d.dia <= y.dia; ++d.dia) sumar_unidades(c, kUnidadesDelDia, d.texto(), cajero, signo, out);
  };
  for (Dia m{a->anio, a->mes, 1}; m.anio < b->anio || (m.anio == b->anio && m.mes <= b->mes);
       m = m.mes == 12 ? Dia{m.anio + 1, 1, 1} : Dia{m.anio, m.mes + 1, 1}) {
    // A year from its first month, when the range holds all its sales.
    if (m.mes == 1 || (m.anio == a->anio && m.mes == a->mes)) {
      const bool desde_su_inicio = m.anio > a->anio || ini == primero || (a->mes == 1 && a->dia == 1);
      const bool hasta_su_fin = m.anio < b->anio || fin == ultimo || (b->mes == 12 && b->dia == 31);
      if (desde_su_inicio && hasta_su_fin) {
        sumar_unidades(c, kUnidadesDelAnio, m.texto(), cajero, 1, out);
        m = Dia{m.anio, 12, 1};
        continue;
      }
    }
    const Dia ultimo_del_mes{m.anio, m.mes, dias_del_mes(m.anio, m.mes)};
    const Dia x = (m.anio == a->anio && m.mes == a->mes) ? *a : m;
    const Dia y = (m.anio == b->anio && m.mes == b->mes) ? *b : ultimo_del_mes;
    const int dentro = con_ventas(x, y);
    const int fuera = (x.dia > 1 ? con_ventas(m, Dia{m.anio, m.mes, x.dia - 1}) : 0) +
                      (y.dia < ultimo_del_mes.dia ? con_ventas(Dia{m.anio, m.mes, y.dia + 1}, ultimo_del_mes) : 0);
    // A month's rows cost about what three days' do.
    if (fuera > 0 && dentro <= fuera + 3) {
      sumar_dias(x, y, 1);
      continue;
    }
    sumar_unidades(c, kUnidadesDelMes, m.texto(), cajero, 1, out);
    if (x.dia > 1) sumar_dias(m, Dia{m.anio, m.mes, x.dia - 1}, -1);
    if (y.dia < ultimo_del_mes.dia) sumar_dias(Dia{m.anio, m.mes, y.dia + 1}, ultimo_del_mes, -1);
  }
  return out;
}

// The cash sessions the cashier closed in the range: a session belongs to the
// user who closed it, or to the one who opened it when no closing user is
// recorded. Their difference is the one the closing recorded: the counted cash
// less the expected cash of the one rule (reglas::efectivo_esperado) at that
// moment. It is not computed again here: that rule reads the movements of a
// session still open, and later sales and vouchers would shift it. As at the
// closing and in the history of differences, a cent either way is no
// difference at all.
constexpr const char* kCierresCajero = R"(SELECT COUNT(*),
    COALESCE(SUM(CASE WHEN ABS(ROUND(diferencia, 2)) > 0.01 THEN diferencia ELSE 0 END), 0) FROM caja
  WHERE estado = 'CERRADA'
    AND COALESCE(cerrada_at, fecha_cierre) >= date(?1) AND COALESCE(cerrada_at, fecha_cierre) < date(?2, '+1 day')
    AND COALESCE(usuario_cierre, usuario, '') = ?3)";

// The per-cashier figures never fail the report: a statement that fails
// leaves its defaults. The units sold are the sum of the cashier's units,
// and the top product the named one (a product that still exists) of the
// most units, the first by name between equals.
void completar(Conn& c, FilaVentasCajero& f, const std::string& desde, const std::string& hasta, size_t ids,
               ProductosDeLasLineas& productos) {
  ignorar_fallo([&] {
    const LineasDelCajero lineas = unidades_del_cajero(c, desde, hasta, f.cajero, ids);
    int64_t total = 0;
    std::vector<std::pair<int64_t, int64_t>> por_producto;  // units, product
    lineas.por_vendido([&](int64_t producto, int64_t m) {
      total += m;
      if (producto != 0) por_producto.emplace_back(m, producto);
    });
    f.unidades_vendidas = round_to(static_cast<double>(total) / 1000000.0, 6);
    std::sort(por_producto.begin(), por_producto.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::optional<std::string> top;
    int64_t top_unidades = 0;
    for (const auto& [m, producto] : por_producto) {
      if (top && m < top_unidades) break;
      const ProductoDeLaLinea& p = productos.de(producto);
      if (!p.existe) continue;
      if (!top || p.nombre < *top) {
        top = p.nombre;
        top_unidades = m;
      }
    }
    if (top) {
      f.top_producto = top;
      f.top_producto_unidades = round_to(static_cast<double>(top_unidades) / 1000000.0, 6);
    }
  });
  ignorar_fallo([&] {
    auto st = c.prepare(kCierresCajero);
    st.bind_all(desde, hasta, f.cajero);
    if (!st.step()) return;
    f.cajas_cerradas = st.i64(0);
    f.descuadre_neto = round_cents(st.num(1));
  });
}

// Where a payment form's money goes in a cashier's row (the forms as the
// sale stores them; a card in any case).
enum class Destino { Efectivo, Transferencia, Credito, Tarjeta, Otros };

Destino destino_de_forma(const std::string& forma) {
  if (forma == "EFECTIVO") return Destino::Efectivo;
  if (forma == "TRANSFERENCIA" || forma == "TRANSFER") return Destino::Transferencia;
  if (forma == "CREDITO" || forma == "FIADO") return Destino::Credito;
  std::string mayusculas = forma;
  for (char& ch : mayusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (mayusculas == "TARJETA") return Destino::Tarjeta;
  return Destino::Otros;
}

// Where a split sale's part goes, whatever case its form is written in.
std::optional<Destino> destino_de_parte(const std::string& forma) {
  std::string mayusculas = forma;
  for (char& ch : mayusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const Destino d = destino_de_forma(mayusculas);
  if (d == Destino::Otros) return std::nullopt;
  return d;
}

// A cashier's figures of the range in cents, as the days give them.
struct CifrasCajero {
  int64_t ventas = 0, facturas = 0, autorizadas = 0;
  int64_t total = 0, iva = 0, descuento = 0;
  std::array<int64_t, 5> por_destino{};  // indexed by Destino
  std::optional<std::string> primer_dia, ultimo_dia;
};

// The first or last counted sale of the cashier on a day.
std::optional<std::string> venta_del_dia(Conn& c, const char* sql, const std::optional<std::string>& dia,
                                         const std::string& cajero) {
  if (!dia) return std::nullopt;
  auto st = c.prepare(sql);
  st.bind_all(*dia, cajero);
  if (!st.step()) return std::nullopt;
  return st.opt_text(0);
}

Result<ReporteVentasPorCajero> reporte_ventas_por_cajero(Context& ctx, VentasPorCajeroArgs a) {
  ReporteVentasPorCajero r;
  r.fecha_desde = a.fecha_desde.value_or("1970-01-01");
  r.fecha_hasta = a.fecha_hasta.value_or("2999-12-31");
  auto db = ctx.db->lectura();
  std::map<std::string, CifrasCajero> cifras;
  {
    auto st = db->prepare(kPorCajeroYForma);
    st.bind_all(r.fecha_desde, r.fecha_hasta);
    while (st.step()) {
      CifrasCajero& k = cifras[st.text(0)];
      const int64_t ventas = st.i64(2), total = st.i64(3);
      k.ventas += ventas;
      k.total += total;
      k.iva += st.i64(4);
      k.descuento += st.i64(5);
      k.facturas += st.i64(6);
      k.por_destino[static_cast<size_t>(destino_de_forma(st.text(1)))] += total;
      if (auto d = st.opt_text(7); d && (!k.primer_dia || *d < *k.primer_dia)) k.primer_dia = d;
      if (auto d = st.opt_text(8); d && (!k.ultimo_dia || *d > *k.ultimo_dia)) k.ultimo_dia = d;
    }
  }
  // A split sale's total is among "otros"; its parts move out of it into
  // their own forms.
  auto mover_parte = [](CifrasCajero& k, Destino d, int64_t monto) {
    k.por_destino[static_cast<size_t>(d)] += monto;
    k.por_destino[static_cast<size_t>(Destino::Otros)] -= monto;
  };
  ignorar_fallo([&] {
    auto p = db->prepare(kPartesDeLosDias);
    p.bind_all(r.fecha_desde, r.fecha_hasta);
    while (p.step()) {
      auto it = cifras.find(p.text(0));
      if (it == cifras.end()) continue;
      if (auto d = destino_de_parte(p.text(1))) mover_parte(it->second, *d, p.i64(2));
    }
  });
  ignorar_fallo([&] {
    auto ids = db->prepare(kIdsDeLasPartidas);
    ids.bind_all(r.fecha_desde, r.fecha_hasta);
    if (!ids.step() || ids.is_null(0)) return;
    const int64_t primera = ids.i64(0), ultima = ids.i64(1);
    const bool otra_escritura = ids.i64(2) != 0;
    std::map<std::string, std::array<double, 4>> partes;
    const auto sumar = [&](Stmt& p) {
      while (p.step()) {
        auto& suma = partes[p.text(0)];
        for (int i = 0; i < 4; ++i) suma[static_cast<size_t>(i)] += p.num(i + 1);
      }
    };
    auto abonos = db->prepare(kPartesCubiertasPorAbonos);
    abonos.bind_all(r.fecha_desde, r.fecha_hasta, primera, ultima);
    sumar(abonos);
    if (otra_escritura) {
      auto otras = db->prepare(kPartesDeOtraEscritura);
      otras.bind_all(r.fecha_desde, r.fecha_hasta);
      sumar(otras);
    }
    for (const auto& [cajero, suma] : partes) {
      auto it = cifras.find(cajero);
      if (it == cifras.end()) continue;
      const Destino destinos[] = {Destino::Efectivo, Destino::Transferencia, Destino::Credito, Destino::Tarjeta};
      for (size_t i = 0; i < 4; ++i) mover_parte(it->second, destinos[i], a_centavos(suma[i]));
    }
  });
  ignorar_fallo([&] {
    auto p = db->prepare(kPartesAnuladasDeLasFilas);
    p.bind_all(r.fecha_desde, r.fecha_hasta);
    while (p.step()) {
      auto it = cifras.find(p.text(0));
      if (it == cifras.end()) continue;
      const Destino destinos[] = {Destino::Efectivo, Destino::Transferencia, Destino::Credito, Destino::Tarjeta};
      for (int i = 0; i < 4; ++i) mover_parte(it->second, destinos[i], -a_centavos(p.num(i + 1)));
    }
  });
  ignorar_fallo([&] {
    auto st = db->prepare(kAutorizadasDeLosDias);
    st.bind_all(r.fecha_desde, r.fecha_hasta);
    while (st.step())
      if (auto it = cifras.find(st.text(0)); it != cifras.end()) it->second.autorizadas += st.i64(1);
  });
  for (const auto& [cajero, k] : cifras) {
    if (k.ventas == 0) continue;
    FilaVentasCajero f;
    f.cajero = cajero;
    f.num_ventas = k.ventas;
    f.total = de_centavos(k.total);
    f.iva_total = de_centavos(k.iva);
    f.descuento_total = de_centavos(k.descuento);
    f.total_efectivo = de_centavos(k.por_destino[static_cast<size_t>(Destino::Efectivo)]);
    f.total_transfer = de_centavos(k.por_destino[static_cast<size_t>(Destino::Transferencia)]);
    f.total_credito = de_centavos(k.por_destino[static_cast<size_t>(Destino::Credito)]);
    f.total_tarjeta = de_centavos(k.por_destino[static_cast<size_t>(Destino::Tarjeta)]);
    f.total_otros = de_centavos(k.por_destino[static_cast<size_t>(Destino::Otros)]);
    f.num_facturas = k.facturas;
    f.num_facturas_autorizadas = k.autorizadas;
    f.primera_venta = venta_del_dia(*db, kPrimeraDelDia, k.primer_dia, cajero);
    f.ultima_venta = venta_del_dia(*db, kUltimaDelDia, k.ultimo_dia, cajero);
    f.ticket_promedio = round_cents(f.total / static_cast<double>(f.num_ventas));
    r.cajeros.push_back(std::move(f));
  }
  // The largest total first, then by name.
  std::sort(r.cajeros.begin(), r.cajeros.end(), [](const FilaVentasCajero& x, const FilaVentasCajero& y) {
    const int64_t tx = a_centavos(x.total), ty = a_centavos(y.total);
    return tx != ty ? tx > ty : x.cajero < y.cajero;
  });
  int64_t total = 0, descuadre = 0;
  // The catalogue's ids, which index each cashier's units.
  size_t ids = 1;
  ignorar_fallo([&] {
    ids = static_cast<size_t>(std::clamp<int64_t>(db->scalar_i64("SELECT MAX(id) FROM productos").value_or(0), 0,
                                                  kIdsEnVector) + 1);
  });
  ProductosDeLasLineas productos(*db);
  for (auto& f : r.cajeros) {
    completar(*db, f, r.fecha_desde, r.fecha_hasta, ids, productos);
    total += a_centavos(f.total);
    descuadre += a_centavos(f.descuadre_neto);
    r.num_ventas_global += f.num_ventas;
  }
  r.total_global = de_centavos(total);
  r.descuadre_neto_global = de_centavos(descuadre);
  r.total_cajeros = static_cast<int64_t>(r.cajeros.size());
  r.ticket_promedio_global =
      r.num_ventas_global > 0 ? round_cents(r.total_global / static_cast<double>(r.num_ventas_global)) : 0.0;
  return r;
}

}  // namespace

void register_reportes_ventas_cajero(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_ventas_por_cajero", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_ventas_por_cajero);
}

}  // namespace pos
