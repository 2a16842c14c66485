#pragma once
// The sold lines of a period as the profit reports sum them, read once.
#include <cstdint>
#include <optional>
#include <string>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "db/database.hpp"
#include "db/ventas_por_mes.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "util/money.hpp"

namespace pos {

// A product as the profit reports cost and group its lines.
struct ProductoDeLaLinea {
  bool existe = false;
  double precio_costo = 0;  // its present cost, 0 when it has none (its sold lines keep their own)
  std::string nombre;
  std::string categoria;  // "Sin categoría" without one, or for a line without product
};

// Reads each product of the period's lines once, when its first line comes.
class ProductosDeLasLineas {
 public:
  explicit ProductosDeLasLineas(Conn& c) : c_(c) {}
  const ProductoDeLaLinea& de(std::optional<int64_t> id) {
    if (!id) return sin_producto_;
    auto [it, nuevo] = vistos_.try_emplace(*id);
    if (!nuevo) return it->second;
    ProductoDeLaLinea& p = it->second;
    p.categoria = kSinCategoria;
    if (todos_) return p;
    auto st = c_.prepare(R"(SELECT COALESCE(p.precio_costo, 0), p.nombre, COALESCE(cat.nombre, 'Sin categoría')
        FROM productos p LEFT JOIN categorias cat ON cat.id = p.categoria_id WHERE p.id = ?1)");
    st.bind(1, *id);
    if (st.step()) leer(p, st, 0);
    return p;
  }

  // Reads the whole catalogue at once when `cuantos` products are to be
  // read and that costs less than reading them one by one (a product of
  // the catalogue read in one pass costs about a twentieth of one looked
  // up by its id).
  void antes_de_leer(size_t cuantos) {
    if (todos_ || cuantos == 0) return;
    const int64_t catalogo = c_.scalar_i64("SELECT COUNT(*) FROM productos").value_or(0);
    if (static_cast<int64_t>(cuantos) * 20 < catalogo) return;
    auto st = c_.prepare(R"(SELECT p.id, COALESCE(p.precio_costo, 0), p.nombre, COALESCE(cat.nombre, 'Sin categoría')
        FROM productos p LEFT JOIN categorias cat ON cat.id = p.categoria_id)");
    vistos_.reserve(static_cast<size_t>(catalogo));
    while (st.step()) leer(vistos_[st.i64(0)], st, 1);
    todos_ = true;
  }

 private:
  static void leer(ProductoDeLaLinea& p, Stmt& st, int desde) {
    p.existe = true;
    p.precio_costo = st.num(desde);
    p.nombre = st.text(desde + 1);
    p.categoria = st.text(desde + 2);
  }
  static constexpr const char* kSinCategoria = "Sin categoría";
  bool todos_ = false;  // the whole catalogue is read: a product not seen is none
  Conn& c_;
  ProductoDeLaLinea sin_producto_{false, 0, "", kSinCategoria};
  std::unordered_map<int64_t, ProductoDeLaLinea> vistos_;
};

// What a group of the period's lines sold: the sums of their quantity, of
// what they sold for and of what they cost (each line at the unit cost it
// kept when it was sold).
struct Vendido {
  double cantidad = 0;
  double ingreso = 0;
  double costo = 0;
};

// The days ?1 to ?2 (both included) of the per-day totals, by their key.
#define POS_DIAS_DEL_PERIODO "dia >= date(?1) AND dia < date(?2, '+1 day')"

// Calls `f(producto_id, producto, cantidad, subtotal, costo)` (the product as
// `productos` read it, kept there) once per product sold in the period's
// sales that count (no id for the lines without a product), with what its
// lines sold: the quantity in the product's base units (a six-pack sold is
// six bottles), what they sold for, and what they cost (each line at the
// unit cost it kept when it was sold, so a later cost never moves a period).
// The figures come from the totals of the sold lines kept in whole cents
// and millionths with every sale: the period's whole months from the month
// table, its other days from the day table (vendido_por_producto_en_meses),
// so a year costs its months, never a pass over its lines. Throws DbError.
template <class F>
void por_linea_vendida(Conn& c, ProductosDeLasLineas& productos, const std::string& desde, const std::string& hasta,
                       F&& f) {
  const auto vendidos = vendido_por_producto_en_meses(c, desde, hasta);
  productos.antes_de_leer(vendidos.size());
  for (const VendidoEnEnteros& v : vendidos) {
    const std::optional<int64_t> producto = v.producto_id != 0 ? std::optional<int64_t>(v.producto_id) : std::nullopt;
    const ProductoDeLaLinea& p = productos.de(producto);
    f(producto, p, static_cast<double>(v.cantidad) / 1e6, de_centavos(v.ingreso), static_cast<double>(v.costo) / 1e6);
  }
}

// The loop of por_linea_vendida_desde over a statement that selects the product,
// the quantity in base units, the line's subtotal and its own unit cost.
template <class F>
void leer_lineas_vendidas(Stmt& st, ProductosDeLasLineas& productos, F&& f) {
  while (st.step()) {
    const auto id = st.opt_i64(0);
    const ProductoDeLaLinea& p = productos.de(id);
    const double cantidad = st.num(1);
    f(id, p, cantidad, st.num(2), st.opt_num(3).value_or(0) * cantidad);
  }
}

#define POS_LINEA_VENDIDA_COLUMNAS \
  "SELECT vd.producto_id, vd.cantidad * COALESCE(vd.factor_unidad, 1), vd.subtotal, vd.precio_costo "

// The same of the lines of the sales that count in a cash session
// (POS_VENTA_QUE_CUENTA_SIN_ESTADO) dated from the moment `desde` on.
template <class F>
void por_linea_vendida_desde(Conn& c, ProductosDeLasLineas& productos, const std::string& desde, F&& f) {
  auto st = c.prepare(POS_LINEA_VENDIDA_COLUMNAS
                      "FROM ventas v "
                      "CROSS JOIN venta_detalles vd ON vd.venta_id = v.id "
                      "WHERE v.fecha >= ?1 AND " POS_VENTA_QUE_CUENTA_SIN_ESTADO("v."));
  st.bind_all(desde);
  leer_lineas_vendidas(st, productos, f);
}

// The sales that count in the reports of the days from `desde` to `hasta`
// (both included), from the totals kept per day (pos_ventas_dia): how many,
// what they took and what without VAT, in cents. Nothing when no day is
// read. Throws DbError.
struct VentasDelPeriodo {
  int64_t ventas = 0;
  int64_t total = 0;
  int64_t sin_iva = 0;
};
inline VentasDelPeriodo ventas_del_periodo(Conn& c, const std::string& desde, const std::string& hasta) {
  VentasDelPeriodo r;
  auto st = c.prepare("SELECT COALESCE(SUM(ventas), 0), COALESCE(SUM(total), 0), COALESCE(SUM(sin_iva), 0) "
                      "FROM " POS_VENTAS_DIA_NETAS " WHERE " POS_DIAS_DEL_PERIODO);
  st.bind_all(desde, hasta);
  if (st.step()) r = {st.opt_i64(0).value_or(0), st.opt_i64(1).value_or(0), st.opt_i64(2).value_or(0)};
  return r;
}

// The credit given by the receivables born on the days from `desde` to
// `hasta` (both included) of sales that still count, in cents, from the
// totals kept per day (pos_fiado_dia): a later return on one of them is that
// later day's credit note, and the void of a sale of an earlier month takes
// its credit off the day of the void (POS_FIADO_DIA_NETAS). Throws DbError.
inline int64_t fiado_del_periodo(Conn& c, const std::string& desde, const std::string& hasta) {
  return c.scalar_i64("SELECT COALESCE(SUM(credito), 0) FROM " POS_FIADO_DIA_NETAS " WHERE " POS_DIAS_DEL_PERIODO,
                      desde, hasta)
      .value_or(0);
}

// What the goods the sales that count of the days from `desde` to `hasta`
// sold had cost (each line at the unit cost it kept when it was sold), from
// the per-day totals of the lines' cost: no pass over the lines. Throws
// DbError.
inline double costo_del_periodo(Conn& c, const std::string& desde, const std::string& hasta) {
  auto st = c.prepare("SELECT TOTAL(costo) FROM " POS_VENTAS_DIA_COSTO_NETAS " WHERE " POS_DIAS_DEL_PERIODO);
  st.bind_all(desde, hasta);
  if (!st.step()) return 0;
  return st.num(0) / 1e6;
}

// The first and the last day a period may name: a period of the whole history.
inline constexpr const char* kPrimerDia = "0000-01-01";
inline constexpr const char* kUltimoDia = "9999-12-30";

// A product and what the period's lines sold of it.
struct VendidoDeProducto {
  const ProductoDeLaLinea* producto;  // kept by the ProductosDeLasLineas given
  Vendido v;
  int64_t id = 0;  // the product's
};

// The period's lines summed per product that still exists (lines without a
// product, or of one deleted since, are no product's), each product's sums
// added line by line as por_linea_vendida reads them, in the order `antes`
// puts them.
template <class Antes>
std::vector<VendidoDeProducto> vendido_por_producto(Conn& c, ProductosDeLasLineas& productos, const std::string& desde,
                                                    const std::string& hasta, Antes antes) {
  std::unordered_map<int64_t, size_t> indice;
  std::vector<VendidoDeProducto> out;
  por_linea_vendida(c, productos, desde, hasta,
                    [&](std::optional<int64_t> id, const ProductoDeLaLinea& p, double cantidad, double subtotal,
                        double costo) {
                      if (!id || !p.existe) return;
                      auto [it, nuevo] = indice.try_emplace(*id, out.size());
                      if (nuevo) out.push_back({&p, {}, *id});
                      Vendido& v = out[it->second].v;
                      v.cantidad += cantidad;
                      v.ingreso += subtotal;
                      v.costo += costo;
                    });
  std::sort(out.begin(), out.end(), antes);
  return out;
}

// What the credit notes dated in the period gave back, without their VAT
// (VAT given back was never income), and what the goods they took back had
// cost: each returned unit at the unit cost its product's line kept on the
// sale it came from (the product's present cost only when that sale holds
// no line of it); services bring
// nothing back, nor does a line that gave money only (the goods stayed with
// the customer: their cost was spent).
struct DevueltoDelPeriodo {
  double sin_iva = 0;
  double costo = 0;
};

// What the credit notes dated from the moment `inicio` up to, not including,
// `fin` (no end when there is none) gave back.
inline DevueltoDelPeriodo devuelto_entre(Conn& c, const std::string& inicio, const std::optional<std::string>& fin) {
  DevueltoDelPeriodo d;
  auto st = c.prepare(R"(SELECT
        (SELECT TOTAL(total - iva) FROM notas_credito WHERE fecha >= ?1 AND fecha < COALESCE(?2, x'')),
        (SELECT TOTAL(d.cantidad * COALESCE(
                  (SELECT vd.precio_costo FROM venta_detalles vd
                    WHERE vd.venta_id = nc.venta_id AND vd.producto_id = d.producto_id LIMIT 1), p.precio_costo, 0))
           FROM notas_credito nc JOIN nota_credito_detalles d ON d.nota_credito_id = nc.id
           LEFT JOIN productos p ON p.id = d.producto_id
          WHERE nc.fecha >= ?1 AND nc.fecha < COALESCE(?2, x'') AND COALESCE(p.es_servicio, 0) = 0
            AND d.devuelto_al_stock = 1))");
  st.bind_all(inicio, fin);
  if (st.step()) {
    d.sin_iva = round_cents(st.opt_num(0).value_or(0));
    d.costo = round_cents(st.opt_num(1).value_or(0));
  }
  return d;
}

// The same of the days from `desde` to `hasta`, both included; nothing of
// a day that is no date.
inline DevueltoDelPeriodo devuelto_del_periodo(Conn& c, const std::string& desde, const std::string& hasta) {
  auto st = c.prepare("SELECT date(?1), date(?2, '+1 day')");
  st.bind_all(desde, hasta);
  if (!st.step() || st.is_null(0) || st.is_null(1)) return {};
  const std::string inicio = st.text(0), fin = st.text(1);
  return devuelto_entre(c, inicio, fin);
}

// The one gross profit of a period, which every report shows: what its sales
// that count took without VAT and after every discount (line and sale
// discounts are already off their totals), less what its credit notes gave
// back without VAT, less what the goods sold cost, plus what the goods the
// credit notes took back had cost.
inline double utilidad_bruta(double ventas_sin_iva, double costo_ventas, const DevueltoDelPeriodo& devuelto) {
  return round_cents(ventas_sin_iva - devuelto.sin_iva - costo_ventas + devuelto.costo);
}

}  // namespace pos
