#include "reportes/reportes_ventas.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/guards.hpp"
#include "db/consulta.hpp"
#include "db/esquema.hpp"
#include "db/filas.hpp"
#include "db/filas_ventas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/caja.hpp"
#include "records/catalogo.hpp"
#include "records/ventas.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/ventas.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// A range of local calendar days, "YYYY-MM-DD" to "YYYY-MM-DD", both included.
// Every query below bounds `fecha` by ?1 and ?2 so that idx_ventas_fecha (or
// the table's own date index) reads only the range.
constexpr const char* kVentaEnRango = "fecha >= date(?1) AND fecha < date(?2, '+1 day')";

// A period's sales totals with its expenses and the average sale.
struct ResumenPeriodo : ResumenDiario {
  double total_gastos = 0;
  double promedio_por_venta = 0;
  POS_RECORD(ResumenPeriodo, POS_ALL, POS_CAMPOS_RESUMEN_DIARIO, POS_REQ(total_gastos), POS_REQ(promedio_por_venta))
};

int64_t contar_o_cero(Conn& c, std::string_view sql, const std::string& desde, const std::string& hasta) {
  try {
    return c.scalar_i64(sql, desde, hasta).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0;
  }
}

// The summary of the sales of the days from `desde` to `hasta`. Each payment
// form takes a mixed sale's parts of that form (reglas::cobrado_por_forma).
ResumenDiario resumen_de(Conn& c, const std::string& desde, const std::string& hasta) {
  const std::string rango = kVentaEnRango;
  ResumenDiario r;
  // The range's sales from the totals of its days: what they took, without
  // VAT too, and how many they are.
  double sin_iva = 0;
  try {
    const auto v = ventas_del_periodo(c, desde, hasta);
    r.total_ventas = de_centavos(v.total);
    r.num_ventas = v.ventas;
    sin_iva = de_centavos(v.sin_iva);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  // Every payment form by the one rule the session summary applies too.
  std::optional<std::string> inicio, fin;
  try {
    inicio = c.scalar_text("SELECT date(?1)", desde);
    fin = c.scalar_text("SELECT date(?1, '+1 day')", hasta);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (inicio && fin) {
    reglas::poner_cobrado(r, reglas::cobrado_por_forma(c, *inicio, fin, reglas::VentasCobradas::DelReporte));
  }
  // The credit given by receivables born in the range, of sales that still
  // count, from the totals of its days.
  try {
    r.total_fiado = de_centavos(fiado_del_periodo(c, desde, hasta));
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  // The one gross profit of the reports: the sales without VAT and after
  // every discount, less the credit notes, less the cost of what was sold,
  // plus the cost of what came back.
  try {
    const double costo = costo_del_periodo(c, desde, hasta);
    r.utilidad_bruta = utilidad_bruta(round_cents(sin_iva), round_cents(costo), devuelto_del_periodo(c, desde, hasta));
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  r.total_notas_credito = suma_o_cero(c, "SELECT COALESCE(SUM(total), 0) FROM notas_credito WHERE " + rango, desde, hasta);
  r.num_notas_credito = contar_o_cero(c, "SELECT COUNT(*) FROM notas_credito WHERE " + rango, desde, hasta);
  return r;
}

struct ResumenDiarioArgs {
  std::string fecha;
  POS_RECORD(ResumenDiarioArgs, POS_ALL, POS_REQ(fecha))
};


Result<ResumenDiario> resumen_diario(Context& ctx, ResumenDiarioArgs a) {
  auto db = ctx.db->lectura();
  return resumen_de(*db, a.fecha, a.fecha);
}

Result<ResumenDiario> resumen_diario_ayer(Context& ctx, rec::SinArgs) {
  auto db = ctx.db->lectura();
  const std::string ayer = db->scalar_text("SELECT date('now', 'localtime', '-1 day')").value_or("");
  return resumen_de(*db, ayer, ayer);
}

struct RangoArgs {
  std::string fecha_inicio;
  std::string fecha_fin;
  POS_RECORD(RangoArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_fin))
};

Result<ResumenPeriodo> resumen_periodo(Context& ctx, RangoArgs a) {
  auto db = ctx.db->lectura();
  ResumenPeriodo r;
  static_cast<ResumenDiario&>(r) = resumen_de(*db, a.fecha_inicio, a.fecha_fin);
  r.total_gastos = suma_o_cero(*db, std::string("SELECT COALESCE(SUM(monto), 0) FROM gastos WHERE ") + kVentaEnRango,
                               a.fecha_inicio, a.fecha_fin);
  r.promedio_por_venta = r.num_ventas > 0 ? r.total_ventas / static_cast<double>(r.num_ventas) : 0;
  return r;
}

// A page of the range's sales: at most `limite` (100 when none is named, never
// more than 500) after the sale (`despuesFecha`, `despuesId`) the previous
// page ended on. A busy month holds hundreds of thousands of sales, so the
// screen reads them a page at a time and takes its figures from the summary.
struct PaginaVentasPeriodoArgs {
  std::string fecha_inicio;
  std::string fecha_fin;
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(PaginaVentasPeriodoArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_fin), POS_OPT(despues_fecha),
             POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kVentasPorPagina = 100;
constexpr int64_t kVentasPorPaginaMaximo = 500;

// The non-voided sales of the range, newest first (by date, then id), a page
// at a time through idx_ventas_fecha (the id cuts the ties of one instant). A
// sale voided in a later month is still one of its month's sales (marked
// voided): that month's figures keep it.
// Drafts, quotations and delivery notes stay in the list (the screen files
// them under their own tabs); only the figures leave them out.
Result<std::vector<VentaListada>> listar_ventas_periodo(Context& ctx, PaginaVentasPeriodoArgs a) {
  auto db = ctx.db->lectura();
  const bool despues = a.despues_fecha && a.despues_id;
  Consulta q(*db, std::string("SELECT ") + filas::kColumnasVenta + R"(,
      COALESCE(v.tipo_estado, 'COMPLETADA') as tipo_estado, COALESCE(v.anulada, 0) as anulada, v.caja_id, )" +
                      filas::kColumnasListadoVenta + " " + filas::kDesdeVentaConCliente + R"(
      WHERE v.fecha >= date(?1) AND )" +
                      // After a page, its last sale bounds the index's range, so a page deep in
                      // a long period starts where the last one ended; the period's end is then
                      // only checked ("+" keeps the index from taking it instead).
                      (despues ? "+v.fecha < date(?2, '+1 day') AND v.fecha <= ?4 AND (v.fecha < ?4 OR v.id < ?5)"
                               : "v.fecha < date(?2, '+1 day')") +
                      " AND (COALESCE(v.anulada, 0) = 0 OR " POS_ANULADA_EN_OTRO_MES("v.") R"()
      ORDER BY v.fecha DESC, v.id DESC LIMIT ?3)");
  q.bind_all(a.fecha_inicio, a.fecha_fin, std::clamp<int64_t>(a.limite.value_or(kVentasPorPagina), 1, kVentasPorPaginaMaximo));
  if (despues) {
    q.bind(4, *a.despues_fecha);
    q.bind(5, *a.despues_id);
  }
  std::vector<VentaListada> out;
  const auto lector = filas::lector_venta_listada(q.stmt(), filas::Rigor::Tipada);
  const auto en_sri = filas::lector_documento_en_sri(q.stmt());
  while (q.step()) out.push_back(reglas::con_acciones(lector.leer(), en_sri.leer().documento_en_sri != 0));
  return out;
}

struct VentasDelDia {
  std::string fecha;
  double total = 0;
  int64_t num_ventas = 0;
  POS_RECORD(VentasDelDia, POS_ALL, POS_REQ(fecha), POS_REQ(total), POS_REQ(num_ventas))
};

Result<std::vector<VentasDelDia>> ventas_por_dia(Context& ctx, RangoArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare("SELECT dia AS fecha, SUM(total) / 100.0 AS total, SUM(ventas) AS num_ventas "
                        "FROM " POS_VENTAS_DIA_NETAS " WHERE " POS_DIAS_DEL_PERIODO " GROUP BY 1 ORDER BY 1");
  st.bind_all(a.fecha_inicio, a.fecha_fin);
  std::vector<VentasDelDia> out;
  while (st.step()) out.push_back(filas::leer<VentasDelDia>(st, filas::Rigor::Libre));
  return out;
}

struct MasVendidosArgs {
  std::string fecha_inicio;
  std::string fecha_fin;
  std::optional<int64_t> limite;
  POS_RECORD(MasVendidosArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_fin), POS_OPT(limite))
};

struct ProductoVendido {
  std::string nombre;
  double cantidad_total = 0;
  double total_vendido = 0;
  POS_RECORD(ProductoVendido, POS_ALL, POS_REQ(nombre), POS_REQ(cantidad_total), POS_REQ(total_vendido))
};

Result<std::vector<ProductoVendido>> productos_mas_vendidos_reporte(Context& ctx, MasVendidosArgs a) {
  auto db = ctx.db->lectura();
  // The range's products, the most units first, by name between equals,
  // from the totals of the sold lines (its whole months and its other days):
  // a product no longer in the catalogue, or a line without one, is no
  // product's. A negative limit lists them all.
  auto vendidos = vendido_por_producto_en_meses(*db, a.fecha_inicio, a.fecha_fin);
  std::sort(vendidos.begin(), vendidos.end(), [](const auto& x, const auto& y) { return x.cantidad > y.cantidad; });
  const int64_t limite = a.limite.value_or(10);
  const auto lleno = [&](size_t n) { return limite >= 0 && n >= static_cast<size_t>(limite); };
  // Only the names of the products that may enter the list are read: the
  // first ones by quantity, and every one tied with the last of them.
  struct Fila {
    int64_t cantidad;
    ProductoVendido p;
  };
  std::vector<Fila> filas;
  for (const auto& v : vendidos) {
    if (lleno(filas.size()) && (filas.empty() || v.cantidad < filas.back().cantidad)) break;
    if (v.producto_id == 0) continue;
    auto nombre = db->prepare("SELECT nombre FROM productos WHERE id = ?1");
    nombre.bind(1, v.producto_id);
    if (!nombre.step()) continue;
    filas.push_back({v.cantidad, {nombre.text(0), static_cast<double>(v.cantidad) / 1e6, de_centavos(v.ingreso)}});
  }
  std::stable_sort(filas.begin(), filas.end(), [](const Fila& x, const Fila& y) {
    return x.cantidad != y.cantidad ? x.cantidad > y.cantidad : x.p.nombre < y.p.nombre;
  });
  std::vector<ProductoVendido> out;
  for (auto& f : filas) {
    if (lleno(out.size())) break;
    out.push_back(std::move(f.p));
  }
  return out;
}

struct ProductosMasVendidosArgs {
  int64_t limite{};
  POS_RECORD(ProductosMasVendidosArgs, POS_ALL, POS_REQ(limite))
};

// The columns of a product of the catalogue's best sellers, `p` the
// product and `c` its category.
#define POS_COLUMNAS_MAS_VENDIDO                                                                              \
  "p.id AS id, p.codigo AS codigo, p.nombre AS nombre, p.precio_venta AS precio_venta, "                     \
  "p.precio_costo AS precio_costo, p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva, "       \
  "p.stock_actual AS stock_actual, "                                                                        \
  "p.stock_minimo AS stock_minimo, c.nombre AS categoria_nombre "

Result<std::vector<ProductoResumen>> productos_mas_vendidos(Context& ctx, ProductosMasVendidosArgs args) {
  auto db = ctx.db->lectura();
  // The running totals of sold products (pos_vendido_por_producto) hold the
  // same sums, kept with every sale: the ranking is read in their index's
  // order, as far as the limit, without a pass over the history.
  if (vendido_por_producto_al_dia(*db)) {
    auto st = db->prepare("SELECT " POS_COLUMNAS_MAS_VENDIDO
                          "FROM pos_vendido_por_producto s "
                          "JOIN productos p ON p.id = s.producto_id LEFT JOIN categorias c ON p.categoria_id = c.id "
                          "WHERE s.lineas > 0 AND p.activo = 1 ORDER BY s.vendido DESC, s.producto_id LIMIT ?1");
    st.bind(1, args.limite);
    std::vector<ProductoResumen> out;
    while (st.step()) out.push_back(filas::leer<ProductoResumen>(st, filas::Rigor::Libre));
    return out;
  }
  // The catalogue's best sellers: the whole history summed by the reports'
  // one rule of what was sold, in base units (a six-pack sold is six
  // bottles), so the catalogue and the best-sellers report never disagree.
  // Ranked by the quantity sold, exact to a millionth of a unit, then by id.
  ProductosDeLasLineas productos(*db);
  const auto millonesimas = [](double q) { return std::llround(q * 1e6); };
  const auto orden = vendido_por_producto(*db, productos, kPrimerDia, kUltimoDia, [&](const auto& x, const auto& y) {
    const auto a = millonesimas(x.v.cantidad), b = millonesimas(y.v.cantidad);
    return a != b ? a > b : x.id < y.id;
  });
  // A product taken out of the catalogue leaves the ranking; a negative
  // limit lists them all.
  std::vector<ProductoResumen> out;
  for (const auto& x : orden) {
    if (args.limite >= 0 && out.size() >= static_cast<size_t>(args.limite)) break;
    auto st = db->prepare("SELECT " POS_COLUMNAS_MAS_VENDIDO
                          "FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id WHERE p.id = ?1 AND p.activo = 1");
    st.bind(1, x.id);
    // The columns not selected keep their defaults (no barcode, no list price).
    if (st.step()) out.push_back(filas::leer<ProductoResumen>(st, filas::Rigor::Libre));
  }
  return out;
}

struct StockBajo {
  int64_t id = 0;
  std::optional<std::string> codigo;
  std::string nombre;
  double stock_actual = 0;
  double stock_minimo = 0;
  POS_RECORD(StockBajo, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_REQ(nombre), POS_REQ(stock_actual), POS_REQ(stock_minimo))
};

// Of a class of low stock: how many products it holds and the first few,
// the furthest below their minimum first.
struct ClaseStockBajo {
  int64_t total = 0;
  std::vector<StockBajo> primeros;
  POS_RECORD(ClaseStockBajo, POS_ALL, POS_REQ(total), POS_REQ(primeros))
};

// The low stock as the dashboard, the sales screen and the sale's notice
// show it: every low product counted, the first few of all, and the same for
// those without stock (at or below 0) and those still holding some.
struct AlertasStockBajo {
  int64_t total = 0;
  std::vector<StockBajo> primeros;
  ClaseStockBajo sin_stock;
  ClaseStockBajo bajo;
  POS_RECORD(AlertasStockBajo, POS_ALL, POS_REQ(total), POS_REQ(primeros), POS_REQ(sin_stock), POS_REQ(bajo))
};

// The products first shown of each class.
constexpr int64_t kPrimerosStockBajo = 8;

// Active products that keep stock, at or below their minimum. A product with
// no minimum set is never "low". These terms are those of
// idx_pos_productos_stock_bajo, which holds only such products in the order
// shown (furthest below first, then by name): the counts and the first rows
// read that small index, never the catalogue.
#define POS_STOCK_BAJO                                                                                  \
  "activo = 1 AND es_servicio = 0 AND no_controla_stock = 0 AND stock_minimo > 0 AND stock_actual <= " \
  "stock_minimo"

std::vector<StockBajo> primeros_stock_bajo(Conn& db, const char* clase) {
  auto st = db.prepare(std::string("SELECT id, codigo, nombre, stock_actual, stock_minimo FROM productos WHERE " POS_STOCK_BAJO) +
                       clase + " ORDER BY stock_actual - stock_minimo, nombre LIMIT ?1");
  st.bind(1, kPrimerosStockBajo);
  std::vector<StockBajo> out;
  while (st.step()) out.push_back(filas::leer<StockBajo>(st, filas::Rigor::Libre));
  return out;
}

struct CuentaStockBajo {
  int64_t total = 0;
  int64_t sin_stock = 0;
  POS_RECORD(CuentaStockBajo, POS_ALL, POS_REQ(total), POS_REQ(sin_stock))
};

Result<AlertasStockBajo> alertas_stock_bajo(Context& ctx, rec::SinArgs) {
  auto db = ctx.db->lectura();
  AlertasStockBajo r;
  {
    auto st = db->prepare("SELECT COUNT(*) AS total, COALESCE(SUM(stock_actual <= 0), 0) AS sin_stock FROM productos WHERE " POS_STOCK_BAJO);
    st.step();
    const auto c = filas::leer<CuentaStockBajo>(st, filas::Rigor::Libre);
    r.total = c.total;
    r.sin_stock.total = c.sin_stock;
    r.bajo.total = c.total - c.sin_stock;
  }
  r.primeros = primeros_stock_bajo(*db, "");
  r.sin_stock.primeros = primeros_stock_bajo(*db, " AND stock_actual <= 0");
  r.bajo.primeros = primeros_stock_bajo(*db, " AND stock_actual > 0");
  return r;
}
#undef POS_STOCK_BAJO

struct UltimasVentasArgs {
  std::optional<int64_t> limite;
  POS_RECORD(UltimasVentasArgs, POS_ALL, POS_OPT(limite))
};

struct VentaReciente {
  int64_t id = 0;
  std::string numero;
  std::string hora;
  std::string cliente_nombre;
  double total = 0;
  std::string forma_pago;
  POS_RECORD(VentaReciente, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(hora), POS_REQ(cliente_nombre), POS_REQ(total),
             POS_REQ(forma_pago))
};

Result<std::vector<VentaReciente>> ultimas_ventas_dia(Context& ctx, UltimasVentasArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(R"(SELECT v.id, v.numero, strftime('%H:%M', v.fecha) AS hora,
      COALESCE(c.nombre, 'Consumidor Final') AS cliente_nombre, v.total, COALESCE(v.forma_pago, '') AS forma_pago
      FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id
      WHERE v.fecha >= date('now', 'localtime') AND v.fecha < date('now', 'localtime', '+1 day') AND )"
                        POS_VENTA_DEL_REPORTE("v.") R"(
      ORDER BY v.fecha DESC, v.id DESC LIMIT ?1)");
  st.bind_all(a.limite.value_or(5));
  std::vector<VentaReciente> out;
  while (st.step()) out.push_back(filas::leer<VentaReciente>(st, filas::Rigor::Libre));
  return out;
}

Result<double> resumen_fiados_pendientes(Context& ctx, rec::SinArgs) {
  auto db = ctx.db->lectura();
  return saldo_por_cobrar(*db);
}

}  // namespace

double saldo_por_cobrar(Conn& c) {
  return round_cents(suma_o_cero(c, R"(SELECT COALESCE(SUM(saldo), 0) FROM cuentas_por_cobrar
      WHERE estado = 'PENDIENTE' AND saldo > 0)"));
}

void register_reportes_ventas(CommandRegistry& reg) {
  // The whole shop's sales, of any day and any user, are the reports' (the
  // home screen and the sales screen show them to whoever may see reports).
  constexpr std::string_view kVerReportes = "ver_reportes";
  auto de_reportes = [&](std::string_view nombre, Area area = Area::Reportes) {
    return Declaracion{nombre, Modo::Sync, area}.con_permiso(kVerReportes, kSinPermisoReportes);
  };
  reg.add(de_reportes("resumen_diario"), resumen_diario);
  reg.add(de_reportes("resumen_diario_ayer"), resumen_diario_ayer);
  reg.add(de_reportes("resumen_periodo"), resumen_periodo);
  reg.add(de_reportes("listar_ventas_periodo"), listar_ventas_periodo);
  reg.add(de_reportes("ventas_por_dia"), ventas_por_dia);
  // The catalogue's best sellers are registered here, with the rule they share.
  reg.add(de_reportes("productos_mas_vendidos", Area::Catalogo), productos_mas_vendidos);
  // The home screen's, and the phone's dashboard.
  reg.add(de_reportes("productos_mas_vendidos_reporte").desde_red(), productos_mas_vendidos_reporte);
  reg.add(Declaracion{"alertas_stock_bajo", Modo::Sync, Area::Reportes}.con_sesion().desde_red(), alertas_stock_bajo);
  reg.add(de_reportes("ultimas_ventas_dia"), ultimas_ventas_dia);
  reg.add(Declaracion{"resumen_fiados_pendientes", Modo::Sync, Area::Reportes}.con_sesion(), resumen_fiados_pendientes);
}

}  // namespace pos
