#include "inventario/inventario_kardex.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/guards.hpp"
#include "db/filas.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "inventario/inventario_valorizado.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "app/paginas.hpp"
#include "platform/csv_exportado.hpp"
#include "records/inventario.hpp"
#include "records/ventas.hpp"
#include "util/csv.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

// Movement types whose `referencia_id` is a sale, and those whose is a purchase.
constexpr const char* kTiposDeVenta =
    "('VENTA','VENTA_COMBO','VENTA_COMBO_VACIO','ANULACION_VENTA','NOTA_CREDITO','DEVOLUCION','GUIA_REMISION',"
    "'AJUSTE_GUIA')";
constexpr const char* kTiposDeCompra = "('INGRESO_COMPRA','ANULACION_COMPRA','DEVOLUCION_COMPRA','AJUSTE_PRECIO_NC')";

}  // namespace

const std::string& sql_motivo_de_movimiento() {
  static const std::string sql = R"(CASE
         WHEN m.tipo IN ('DEVOLUCION_COMPRA', 'AJUSTE_PRECIO_NC')
           THEN COALESCE(NULLIF(m.motivo, ''), 'Devolucion compra') || COALESCE(' - Prov: ' || prov.nombre, '')
         WHEN COALESCE(m.motivo, '') <> '' THEN m.motivo
         WHEN v.numero IS NOT NULL THEN
           CASE
             WHEN m.tipo IN ('GUIA_REMISION', 'AJUSTE_GUIA') THEN 'Nota de Entrega ' || v.numero
             WHEN m.tipo IN ('NOTA_CREDITO', 'DEVOLUCION') THEN 'NC referida a ' || v.numero
             WHEN m.tipo = 'ANULACION_VENTA' THEN 'Anulacion ' || v.numero
             ELSE 'Venta ' || COALESCE(NULLIF(v.numero_factura, ''), v.numero)
           END
         WHEN cp.numero IS NOT NULL
           THEN 'Compra ' || COALESCE(NULLIF(cp.numero_factura, ''), cp.numero) || COALESCE(' - ' || prov.nombre, '')
       END)";
  return sql;
}

const std::string& sql_documento_de_movimiento() {
  static const std::string sql = fmt::format(R"(LEFT JOIN ventas v ON m.referencia_id = v.id AND m.tipo IN {}
  LEFT JOIN compras cp ON m.referencia_id = cp.id AND m.tipo IN {}
  LEFT JOIN proveedores prov ON cp.proveedor_id = prov.id)",
                                             kTiposDeVenta, kTiposDeCompra);
  return sql;
}

const char* tipos_de_movimiento_de_compra() { return kTiposDeCompra; }

std::string patron_de_busqueda(std::string_view texto) {
  const std::string t = recortar_blancos(texto);
  return t.empty() ? std::string() : patron_contiene(a_minusculas(t));
}

std::string sql_busqueda_de_movimiento(int n) {
  return fmt::format(R"((minusculas(p.nombre) LIKE ?{0} ESCAPE '\' OR minusculas(p.codigo) LIKE ?{0} ESCAPE '\'
         OR minusculas(m.usuario) LIKE ?{0} ESCAPE '\' OR minusculas(m.tipo) LIKE ?{0} ESCAPE '\'
         OR minusculas({1}) LIKE ?{0} ESCAPE '\'))",
                     n, sql_motivo_de_movimiento());
}

namespace {

// A movement `m` with its product's name and code and its readable reason,
// before any condition (a WHERE that the callers extend).
std::string sql_movimiento_leido() {
  return R"(SELECT m.id, m.producto_id, p.nombre AS producto_nombre, p.codigo AS producto_codigo, m.tipo, m.cantidad, m.stock_anterior,
       m.stock_nuevo, m.costo_unitario, m.referencia_id,
       )" + sql_motivo_de_movimiento() + R"( AS motivo,
       m.usuario, m.created_at
  FROM movimientos_inventario m
  JOIN productos p ON m.producto_id = p.id
  )" + sql_documento_de_movimiento() + R"(
 WHERE 1=1)";
}

}  // namespace

std::optional<MovimientoInventario> leer_movimiento(Conn& c, int64_t id) {
  auto st = c.prepare(sql_movimiento_leido() + " AND m.id = ?1");
  st.bind_all(id);
  if (!st.step()) return std::nullopt;
  return filas::leer<MovimientoInventario>(st, filas::Rigor::Libre);
}

// Whole days are compared on the stored text ("2026-03-05 10:00:00" lies in
// [date(d), date(d, '+1 day')) for d = 2026-03-05), so the time index serves
// the range; a date that date() cannot read gives NULL and matches nothing.
std::string sql_listar_movimientos(bool producto, bool desde, bool hasta, bool tipo) {
  std::string sql = sql_movimiento_leido();
  int n = 0;
  if (producto) sql += fmt::format(" AND m.producto_id = ?{}", ++n);
  if (desde) sql += fmt::format(" AND m.created_at >= date(?{})", ++n);
  if (hasta) sql += fmt::format(" AND m.created_at < date(?{}, '+1 day')", ++n);
  if (tipo) sql += fmt::format(" AND m.tipo = ?{}", ++n);
  // The id breaks ties of one second, so a running balance reads in order.
  sql += fmt::format(" ORDER BY m.created_at DESC, m.id DESC LIMIT ?{}", ++n);
  return sql;
}

std::string campo_csv_kardex(std::string_view campo) { return campo_csv(campo, ','); }

namespace {

struct ListarMovimientosArgs {
  std::optional<int64_t> producto_id;
  std::optional<std::string> fecha_inicio;
  std::optional<std::string> fecha_fin;
  std::optional<std::string> tipo;
  std::optional<int64_t> limite;
  POS_RECORD(ListarMovimientosArgs, POS_ALL, POS_OPT(producto_id), POS_OPT(fecha_inicio), POS_OPT(fecha_fin),
             POS_OPT(tipo), POS_OPT(limite))
};

Result<std::vector<MovimientoInventario>> listar_movimientos(Context& ctx, ListarMovimientosArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql_listar_movimientos(a.producto_id.has_value(), a.fecha_inicio.has_value(),
                                               a.fecha_fin.has_value(), a.tipo.has_value()));
  int n = 0;
  if (a.producto_id) st.bind(++n, *a.producto_id);
  if (a.fecha_inicio) st.bind(++n, *a.fecha_inicio);
  if (a.fecha_fin) st.bind(++n, *a.fecha_fin);
  if (a.tipo) st.bind(++n, *a.tipo);
  st.bind(++n, a.limite.value_or(200));
  std::vector<MovimientoInventario> out;
  while (st.step()) out.push_back(filas::leer<MovimientoInventario>(st, filas::Rigor::Libre));
  return out;
}

int64_t cuenta_de_inventario(Conn& c, std::string_view sql) {
  try {
    return c.scalar_i64(sql).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0;
  }
}

// The month begins on the first day of the current month in local time.
Result<ResumenInventario> resumen_inventario(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  ResumenInventario r;
  r.total_productos = cuenta_de_inventario(c, "SELECT COUNT(*) FROM productos WHERE activo = 1 AND es_servicio = 0");
  // Units in: purchases (not those voided since) and entries by hand. Units
  // out: every sold unit, combo components and delivery guides included, of
  // sales not voided since, and exits by hand.
  // Sums of thousandths, kept to the thousandth as the stock is.
  r.total_entradas_mes = cantidad_de_stock(suma_o_cero(c, R"(SELECT COALESCE(SUM(m.cantidad), 0) FROM movimientos_inventario m
      WHERE m.created_at >= date('now', 'localtime', 'start of month')
        AND (m.tipo = 'ENTRADA' OR (m.tipo = 'INGRESO_COMPRA' AND NOT EXISTS (
              SELECT 1 FROM compras co WHERE co.id = m.referencia_id AND co.estado = 'ANULADA'))))"));
  r.total_salidas_mes = cantidad_de_stock(suma_o_cero(c, R"(SELECT COALESCE(SUM(ABS(m.cantidad)), 0) FROM movimientos_inventario m
      WHERE m.created_at >= date('now', 'localtime', 'start of month')
        AND (m.tipo IN ('SALIDA', 'GUIA_REMISION') OR (m.tipo IN ('VENTA', 'VENTA_COMBO') AND NOT EXISTS (
              SELECT 1 FROM ventas v WHERE v.id = m.referencia_id AND (v.anulada = 1 OR v.estado = 'ANULADA')))))"));
  r.total_ajustes_mes = cuenta_de_inventario(c, R"(SELECT COUNT(*) FROM movimientos_inventario
      WHERE tipo = 'AJUSTE' AND created_at >= date('now', 'localtime', 'start of month'))");
  // The value of the stock is the valued inventory's, by its one rule: units
  // on hand at cost, to the cent per product; stock below zero holds nothing.
  int64_t valor = 0;
  recorrer_inventario_valorizado(c, FiltrosInventario{}, nullptr, [&](ProductoValorizado&& p, double) {
    valor += a_centavos(p.valor_costo);
    return true;
  });
  r.valor_inventario = de_centavos(valor);
  return r;
}

struct ExportarKardexCsvArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  std::optional<int64_t> producto_id;
  std::string ruta;
  std::optional<std::vector<int64_t>> categorias;  // none or empty: every category
  std::optional<std::string> busqueda;             // as the multi-product kardex searches
  POS_RECORD(ExportarKardexCsvArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(producto_id), POS_REQ(ruta),
             POS_OPT(categorias), POS_OPT(busqueda))
};

// A movement as the kardex file writes it.
struct FilaKardexCsv {
  std::string created_at;
  std::string codigo;
  std::string nombre;
  std::string tipo;
  double cantidad = 0;
  double stock_anterior = 0;
  double stock_nuevo = 0;
  double costo_unitario = 0;
  int64_t referencia_id = 0;
  std::string usuario;
  POS_RECORD(FilaKardexCsv, POS_ALL, POS_REQ(created_at), POS_REQ(codigo), POS_REQ(nombre), POS_REQ(tipo),
             POS_REQ(cantidad), POS_REQ(stock_anterior), POS_REQ(stock_nuevo), POS_COSTO(POS_REQ(costo_unitario)),
             POS_REQ(referencia_id), POS_REQ(usuario))
};

// The movements of the range, newest first, written to the generated file
// `ruta` (a plain file name) as they are read: a year of a busy shop's
// kardex never sits whole in memory.
Result<std::string> exportar_kardex_csv(Context& ctx, ExportarKardexCsvArgs a) {
  const std::string busqueda = patron_de_busqueda(a.busqueda.value_or(""));
  const std::vector<int64_t> categorias = a.categorias.value_or(std::vector<int64_t>{});
  std::string desde_donde = R"(FROM movimientos_inventario m
  JOIN productos p ON m.producto_id = p.id
  )" + (busqueda.empty() ? std::string() : sql_documento_de_movimiento()) + R"(
 WHERE m.created_at >= date(?1) AND m.created_at < date(?2, '+1 day'))";
  if (a.producto_id) desde_donde += " AND m.producto_id = ?3";
  if (!busqueda.empty()) desde_donde += " AND " + sql_busqueda_de_movimiento(4);
  if (!categorias.empty()) {
    desde_donde += " AND p.categoria_id IN (";
    for (size_t i = 0; i < categorias.size(); ++i) desde_donde += fmt::format("{}?{}", i ? "," : "", 5 + i);
    desde_donde += ")";
  }
  const auto ligar = [&](Stmt& st) {
    st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
    if (a.producto_id) st.bind(3, *a.producto_id);
    if (!busqueda.empty()) st.bind(4, busqueda);
    for (size_t i = 0; i < categorias.size(); ++i) st.bind(static_cast<int>(5 + i), categorias[i]);
  };
  // A reading connection: the tills keep selling while a year's movements
  // are written, and a stop asked meanwhile is seen at the next few rows.
  auto db = ctx.db->lectura();
  // Counted first, so the page can tell how far the writing has gone.
  auto cuenta = db->prepare("SELECT COUNT(*) " + desde_donde);
  ligar(cuenta);
  const int64_t total = cuenta.step() ? cuenta.i64(0) : 0;
  auto st = db->prepare(R"(SELECT m.created_at, COALESCE(p.codigo, '') AS codigo, p.nombre, m.tipo, m.cantidad,
       m.stock_anterior, m.stock_nuevo, COALESCE(m.costo_unitario, 0) AS costo_unitario,
       COALESCE(m.referencia_id, 0) AS referencia_id, COALESCE(m.usuario, '') AS usuario )" +
                        desde_donde + " ORDER BY m.created_at DESC, m.id DESC");
  ligar(st);
  // The unit cost stays empty for whoever may not see costs.
  const bool con_costo = ve_costos(ctx);
  auto n = escribir_csv(ctx, a.ruta,
                        "Fecha,Codigo,Producto,Tipo,Cantidad,Stock Anterior,Stock Nuevo,Costo Unitario,Referencia ID,Usuario", st,
                        [con_costo](const Stmt& st) {
                          auto f = filas::leer<FilaKardexCsv>(st, filas::Rigor::Libre);
                          return fmt::format("{},{},{},{},{},{},{},{},{},{}\n", f.created_at, campo_csv_kardex(f.codigo),
                                             campo_csv_kardex(f.nombre), f.tipo, decimal_corto(f.cantidad),
                                             decimal_corto(f.stock_anterior), decimal_corto(f.stock_nuevo),
                                             con_costo ? fmt::format("{:.2f}", f.costo_unitario) : "", f.referencia_id,
                                             campo_csv_kardex(f.usuario));
                        },
                        total);
  if (!n) return fail(n.error());
  return std::to_string(*n) + " movimientos exportados";
}

// A page of the products sold below zero, lowest stock first: at most
// `limite` (200 when none is named) after the product (`despuesStock`,
// `despuesId`) the previous page ended on.
struct ListarStockNegativoArgs {
  std::optional<double> despues_stock;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarStockNegativoArgs, POS_ALL, POS_OPT(despues_stock), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kStockNegativoPorPagina = 200;

// Through idx_pos_productos_stock_negativo, which holds only these products,
// in the list's order (the id, its rowid, after the stock).
Result<std::vector<ProductoStockNegativo>> listar_productos_stock_negativo(Context& ctx, ListarStockNegativoArgs a) {
  const bool despues = a.despues_stock && a.despues_id;
  // A code that is not a text reads as none.
  std::string sql = R"(SELECT id, CASE WHEN typeof(codigo) = 'text' THEN codigo END AS codigo, nombre,
       stock_actual, COALESCE(precio_costo, 0) AS precio_costo
  FROM productos
 WHERE stock_actual < 0 AND COALESCE(es_servicio, 0) = 0)";
  if (despues) sql += " AND (stock_actual > ?1 OR (stock_actual = ?1 AND id > ?2))";
  sql += " ORDER BY stock_actual ASC, id ASC LIMIT ?3";
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  if (despues) st.bind(1, *a.despues_stock).bind(2, *a.despues_id);
  st.bind(3, std::clamp<int64_t>(a.limite.value_or(kStockNegativoPorPagina), 1,
                                 tope_de_pagina("listar_productos_stock_negativo")));
  std::vector<ProductoStockNegativo> out;
  while (st.step()) out.push_back(filas::leer<ProductoStockNegativo>(st, filas::Rigor::Libre));
  return out;
}

}  // namespace

void register_inventario_kardex(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_movimientos", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario").desde_red().solo_lectura(), listar_movimientos);
  reg.add(Declaracion{"resumen_inventario", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario").desde_red(), resumen_inventario);
  add_exportacion(reg, Declaracion{"exportar_kardex_csv", Modo::Sync, Area::Inventario}.con_permiso("gestionar_inventario"),
                  exportar_kardex_csv);
  reg.add(Declaracion{"listar_productos_stock_negativo", Modo::Sync, Area::Inventario}.con_permiso("ver_reportes").solo_lectura(), listar_productos_stock_negativo);
}

}  // namespace pos
