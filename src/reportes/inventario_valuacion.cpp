#include "reportes/inventario_valuacion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compras/compras.hpp"
#include "inventario/inventario_kardex.hpp"
#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "reportes/exportaciones.hpp"
#include "util/money.hpp"
#include "util/xlsx_reader.hpp"
#include "util/texto.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// Markup on cost, in percent with two decimals; 0 without a cost to divide by.
double margen_sobre_costo(double utilidad, double costo) { return costo > 0 ? round_to(utilidad / costo * 100.0, 2) : 0.0; }

// One valued product. Fields in name order: the reply's objects list their
// members that way.
struct ProductoValuacion {
  std::optional<std::string> categoria;
  std::optional<std::string> codigo;
  double costo_pmp = 0;
  double costo_ultimo = 0;
  double costo_usado = 0;
  int64_t id = 0;
  double margen_pct = 0;
  std::string nombre;
  double precio_venta = 0;
  double stock = 0;
  double utilidad_potencial = 0;
  double valor_inventario = 0;
  double valor_potencial_venta = 0;
  POS_RECORD(ProductoValuacion, POS_ALL, POS_OPT(categoria), POS_OPT(codigo), POS_COSTO(POS_REQ(costo_pmp)), POS_COSTO(POS_REQ(costo_ultimo)),
             POS_COSTO(POS_REQ(costo_usado)), POS_REQ(id), POS_COSTO(POS_REQ(margen_pct)), POS_REQ(nombre), POS_REQ(precio_venta),
             POS_REQ(stock), POS_COSTO(POS_REQ(utilidad_potencial)), POS_COSTO(POS_REQ(valor_inventario)), POS_REQ(valor_potencial_venta))
};

struct TotalesValuacion {
  int64_t items = 0;
  double margen_pct = 0;
  double unidades = 0;
  double utilidad_potencial = 0;
  double valor_inventario = 0;
  double valor_potencial_venta = 0;
  POS_RECORD(TotalesValuacion, POS_ALL, POS_REQ(items), POS_COSTO(POS_REQ(margen_pct)), POS_REQ(unidades),
             POS_COSTO(POS_REQ(utilidad_potencial)), POS_COSTO(POS_REQ(valor_inventario)), POS_REQ(valor_potencial_venta))
};

// A page of the valued products, by name, with the figures of every valued
// product (`totales`) and whether more follow the page.
struct ValuacionInventario {
  bool hay_mas = false;
  std::string metodo;
  std::string metodo_descripcion;
  std::vector<ProductoValuacion> productos;
  TotalesValuacion totales;
  POS_RECORD(ValuacionInventario, POS_ALL, POS_REQ(hay_mas), POS_REQ(metodo), POS_REQ(metodo_descripcion),
             POS_REQ(productos), POS_REQ(totales))
};

// The method and the category of the valuation, and the product
// (`despuesNombre`, `despuesId`) the previous page ended on. A page holds
// `limite` products (200 when none is named).
struct ValuacionArgs {
  std::optional<std::string> metodo;
  std::optional<int64_t> categoria_id;
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ValuacionArgs, POS_ALL, POS_OPT(metodo), POS_OPT(categoria_id), POS_OPT(despues_nombre),
             POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kValuacionPorPagina = 200;

bool valuacion_por_ultimo(const std::optional<std::string>& metodo) {
  return metodo && a_mayusculas(*metodo) == "ULTIMO";
}

// Walks the valued products of `categoria_id` (every category when none) by
// name through the name index, from after (`despues_nombre`, `despues_id`)
// when given, each valued by `ultimo`'s cost, until `f` answers false. Only
// simple products that keep stock and have some: services, combos and
// products at zero or below are never valued. Values are rounded to cents
// per product.
template <class F>
void recorrer_valuacion(Conn& c, bool ultimo, std::optional<int64_t> categoria_id,
                        const std::optional<std::string>& despues_nombre, std::optional<int64_t> despues_id, F&& f) {
  std::string sql = R"(SELECT p.id, p.codigo, p.nombre, c.nombre AS categoria, p.stock_actual AS stock,
      p.precio_costo AS costo_ultimo, )" POS_COSTO_PROMEDIO("p.") R"( AS costo_pmp, p.precio_venta
    FROM productos p
    LEFT JOIN categorias c ON p.categoria_id = c.id
    WHERE p.activo = 1 AND COALESCE(p.es_servicio, 0) = 0 AND COALESCE(p.no_controla_stock, 0) = 0
      AND COALESCE(p.tipo_producto, 'SIMPLE') = 'SIMPLE' AND p.stock_actual > 0)";
  if (categoria_id) sql += " AND p.categoria_id = ?1";
  if (despues_nombre) sql += " AND (p.nombre > ?2 OR (p.nombre = ?2 AND p.id > ?3))";
  sql += " ORDER BY p.nombre, p.id";
  auto st = c.prepare(sql);
  if (categoria_id) st.bind(1, *categoria_id);
  if (despues_nombre) st.bind(2, *despues_nombre).bind(3, despues_id.value_or(0));
  while (st.step()) {
    auto p = filas::leer<ProductoValuacion>(st, filas::Rigor::TipadaEstricta);
    p.costo_usado = ultimo ? p.costo_ultimo : p.costo_pmp;
    p.valor_inventario = round_cents(p.stock * p.costo_usado);
    p.valor_potencial_venta = round_cents(p.stock * p.precio_venta);
    p.utilidad_potencial = de_centavos(a_centavos(p.valor_potencial_venta) - a_centavos(p.valor_inventario));
    p.margen_pct = margen_sobre_costo(p.utilidad_potencial, p.valor_inventario);
    if (!f(std::move(p))) return;
  }
}

// A page of the goods on hand valued at the moving-average cost (the
// purchases' own rule, POS_COSTO_PROMEDIO) or, when `metodo` is "ULTIMO" in
// any case, at the last purchase price, and the figures of every valued
// product, summed in cents.
Result<ValuacionInventario> reporte_valuacion_inventario(Context& ctx, ValuacionArgs a) {
  const bool ultimo = valuacion_por_ultimo(a.metodo);
  const int64_t filas = std::clamp<int64_t>(a.limite.value_or(kValuacionPorPagina), 1,
                                            tope_de_pagina("reporte_valuacion_inventario"));
  ValuacionInventario r;
  r.metodo = ultimo ? "ULTIMO" : "PMP";
  r.metodo_descripcion = ultimo ? "Último precio de compra" : "Promedio Ponderado Móvil";
  auto db = ctx.db->lectura();
  recorrer_valuacion(*db, ultimo, a.categoria_id, a.despues_nombre, a.despues_id, [&](ProductoValuacion&& p) {
    return poner_en_pagina(r.productos, std::move(p), filas, r.hay_mas);
  });
  int64_t valor = 0, venta = 0;
  double unidades = 0;
  recorrer_valuacion(*db, ultimo, a.categoria_id, std::nullopt, std::nullopt, [&](ProductoValuacion&& p) {
    r.totales.items += 1;
    unidades += p.stock;
    valor += a_centavos(p.valor_inventario);
    venta += a_centavos(p.valor_potencial_venta);
    return true;
  });
  r.totales.unidades = round_to(unidades, 6);
  r.totales.valor_inventario = de_centavos(valor);
  r.totales.valor_potencial_venta = de_centavos(venta);
  r.totales.utilidad_potencial = de_centavos(venta - valor);
  r.totales.margen_pct = margen_sobre_costo(r.totales.utilidad_potencial, r.totales.valor_inventario);
  return r;
}

struct ExportarValuacionArgs {
  std::string ruta;
  std::string formato;
  std::optional<std::string> metodo;
  std::optional<int64_t> categoria_id;
  POS_RECORD(ExportarValuacionArgs, POS_ALL, POS_REQ(ruta), POS_REQ(formato), POS_OPT(metodo), POS_OPT(categoria_id))
};

// Every valued product of the report, in its order, written to the file as
// it is read: the file is the whole valuation, never the page on screen.
Result<std::string> exportar_valuacion_inventario(Context& ctx, ExportarValuacionArgs a) {
  const auto formato = formato_tabla(a.formato);
  if (!formato) return fail(TipoError::Invalido, "Formato de exportación no válido: use xlsx, pdf o csv");
  const bool ultimo = valuacion_por_ultimo(a.metodo);
  auto db = ctx.db->lectura();
  int64_t total = 0;
  recorrer_valuacion(*db, ultimo, a.categoria_id, std::nullopt, std::nullopt, [&](ProductoValuacion&&) {
    ++total;
    return true;
  });
  CabeceraTabla cabecera;
  cabecera.titulo = "Valuación de Inventario";
  cabecera.subtitulo = std::string("Método: ") + (ultimo ? "Último precio de compra" : "Promedio Ponderado Móvil");
  cabecera.encabezados = {"Código", "Producto", "Categoría", "Stock", "Costo unit.", "Valor stock", "Precio venta",
                          "Utilidad", "Margen %"};
  cabecera.numericas = {3, 4, 5, 6, 7, 8};
  // The unit cost, the stock's value at cost, the profit and the margin.
  cabecera.costos = {4, 5, 7, 8};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, *formato, std::move(cabecera), total);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));
  int64_t n = 0;
  Result<void> escrita;
  recorrer_valuacion(*db, ultimo, a.categoria_id, std::nullopt, std::nullopt, [&](ProductoValuacion&& p) {
    escrita = (*tabla)->fila({p.codigo.value_or(""), p.nombre, p.categoria.value_or("-"), decimal_corto(p.stock),
                              fmt::format("{:.4f}", p.costo_usado), dos_decimales_sin_cero_negativo(p.valor_inventario),
                              dos_decimales_sin_cero_negativo(p.precio_venta),
                              dos_decimales_sin_cero_negativo(p.utilidad_potencial), fmt::format("{:.1f}", p.margen_pct)});
    if (!escrita) return false;
    ++n;
    return true;
  });
  if (!escrita) return fail(escrita.error());
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(n) + " productos exportados";
}


// One category of the stocked products: how many there are and what they are
// worth. Fields in name order.
struct CategoriaValorizada {
  std::string nombre;
  int64_t productos = 0;
  double valor_costo = 0;
  double valor_venta = 0;
  POS_RECORD(CategoriaValorizada, POS_ALL, POS_REQ(nombre), POS_REQ(productos), POS_COSTO(POS_REQ(valor_costo)),
             POS_REQ(valor_venta))
};

// A page of the valued products (by name) with the figures of every product
// the filters let through, and the categories of the products the search and
// the state let through whatever the category chosen, so the list of
// categories to choose from stays whole.
struct InventarioValorizadoReporte {
  std::vector<CategoriaValorizada> categorias;
  bool hay_mas = false;
  std::vector<ProductoValorizado> productos;
  int64_t productos_sin_stock = 0;
  int64_t productos_stock_bajo = 0;
  int64_t productos_stock_negativo = 0;
  int64_t total_productos = 0;
  double total_unidades = 0;
  double utilidad_potencial = 0;
  double valor_total_costo = 0;
  double valor_total_venta = 0;
  POS_RECORD(InventarioValorizadoReporte, POS_ALL, POS_REQ(categorias), POS_REQ(hay_mas), POS_REQ(productos),
             POS_REQ(productos_sin_stock), POS_REQ(productos_stock_bajo), POS_REQ(productos_stock_negativo),
             POS_REQ(total_productos), POS_REQ(total_unidades), POS_COSTO(POS_REQ(utilidad_potencial)),
             POS_COSTO(POS_REQ(valor_total_costo)), POS_REQ(valor_total_venta))
};

// The filters of the valued inventory, the same the inventory's spreadsheet
// and PDF take, and the product (`despuesNombre`, `despuesId`) the previous
// page ended on. A page holds `limite` products (200 when none is named).
struct InventarioValorizadoArgs {
  std::optional<std::string> categoria_nombre;  // exact name; empty or "TODAS": every category
  std::optional<std::string> busqueda;          // in the name or the code; empty: none
  std::optional<std::string> estado_filtro;     // a state of estado_stock; empty or "TODOS": every state
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(InventarioValorizadoArgs, POS_ALL, POS_OPT(categoria_nombre), POS_OPT(busqueda), POS_OPT(estado_filtro),
             POS_OPT(despues_nombre), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kInventarioPorPagina = 200;
// Shops keep a few dozen categories; the list to choose from never holds more.
constexpr size_t kTopeCategoriasInventario = 500;

// A page of the stocked products with their state and value, the figures of
// every product the filters let through (summed in cents), and the
// categories to choose from. Read through the name index in its order.
Result<InventarioValorizadoReporte> reporte_inventario_valorizado(Context& ctx, InventarioValorizadoArgs a) {
  auto db = ctx.db->lectura();
  InventarioValorizadoReporte r;
  const FiltrosInventario filtros{a.categoria_nombre, a.busqueda, a.estado_filtro};
  const PaginaValorizada pagina{a.despues_nombre, a.despues_id,
                                std::clamp<int64_t>(a.limite.value_or(kInventarioPorPagina), 1,
                                                    tope_de_pagina("reporte_inventario_valorizado"))};
  recorrer_inventario_valorizado(*db, filtros, &pagina, [&](ProductoValorizado&& p, double) {
    return poner_en_pagina(r.productos, std::move(p), pagina.filas, r.hay_mas);
  });
  int64_t costo = 0, venta = 0;
  double unidades = 0;
  recorrer_inventario_valorizado(*db, filtros, nullptr, [&](ProductoValorizado&& p, double en_mano) {
    costo += a_centavos(p.valor_costo);
    venta += a_centavos(p.valor_venta);
    unidades += en_mano;
    r.total_productos += 1;
    if (p.estado_stock == "SIN_STOCK") r.productos_sin_stock += 1;
    else if (p.estado_stock == "BAJO") r.productos_stock_bajo += 1;
    else if (p.estado_stock == "STOCK_NEGATIVO") r.productos_stock_negativo += 1;
    return true;
  });
  r.total_unidades = round_to(unidades, 6);
  r.valor_total_costo = de_centavos(costo);
  r.valor_total_venta = de_centavos(venta);
  r.utilidad_potencial = de_centavos(venta - costo);

  struct Suma {
    int64_t productos = 0, costo = 0, venta = 0;
  };
  std::map<std::string, Suma> por_categoria;
  FiltrosInventario sin_categoria = filtros;
  sin_categoria.categoria_nombre.reset();
  recorrer_inventario_valorizado(*db, sin_categoria, nullptr, [&](ProductoValorizado&& p, double) {
    if (!p.categoria) return true;
    auto it = por_categoria.find(*p.categoria);
    if (it == por_categoria.end()) {
      if (por_categoria.size() == kTopeCategoriasInventario) return true;
      it = por_categoria.emplace(*p.categoria, Suma{}).first;
    }
    it->second.productos += 1;
    it->second.costo += a_centavos(p.valor_costo);
    it->second.venta += a_centavos(p.valor_venta);
    return true;
  });
  for (const auto& [nombre, s] : por_categoria)
    r.categorias.push_back({nombre, s.productos, de_centavos(s.costo), de_centavos(s.venta)});
  return r;
}

struct ExportarInventarioValorizadoCsvArgs {
  std::string ruta;
  std::optional<std::string> categoria_nombre;
  std::optional<std::string> busqueda;
  std::optional<std::string> estado_filtro;
  POS_RECORD(ExportarInventarioValorizadoCsvArgs, POS_ALL, POS_REQ(ruta), POS_OPT(categoria_nombre), POS_OPT(busqueda),
             POS_OPT(estado_filtro))
};

// The state of the stock as the tab names it.
const char* etiqueta_estado_stock(const std::string& e) {
  if (e == "STOCK_NEGATIVO") return "⚠ Negativo";
  if (e == "SIN_STOCK") return "Sin stock";
  if (e == "BAJO") return "Bajo";
  return "OK";
}

// Every product the tab's filters let through, in its order, written to the
// file as it is walked. The valued inventory is its costs, as its
// spreadsheet and its PDF.
Result<std::string> exportar_inventario_valorizado_csv(Context& ctx, ExportarInventarioValorizadoCsvArgs a) {
  if (!ve_costos(ctx)) return fail(TipoError::Prohibido, kTextoSinVerCostos);
  const FiltrosInventario filtros{a.categoria_nombre, a.busqueda, a.estado_filtro};
  auto db = ctx.db->lectura();
  int64_t total = 0;
  recorrer_inventario_valorizado(*db, filtros, nullptr, [&](ProductoValorizado&&, double) {
    ++total;
    return true;
  });
  CabeceraTabla cabecera;
  cabecera.titulo = "Inventario Valorizado";
  cabecera.encabezados = {"Código",      "Producto",    "Categoría",   "Stock Actual",       "Stock Mínimo", "Precio Costo",
                          "Precio Venta", "Valor Costo", "Valor Venta", "Utilidad Potencial", "Estado Stock"};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, FormatoTabla::Csv, std::move(cabecera), total);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));
  int64_t n = 0;
  Result<void> escrita;
  recorrer_inventario_valorizado(*db, filtros, nullptr, [&](ProductoValorizado&& p, double) {
    escrita = (*tabla)->fila({p.codigo.value_or(""), p.nombre, p.categoria.value_or(""), decimal_corto(p.stock_actual),
                              decimal_corto(p.stock_minimo), dos_decimales_sin_cero_negativo(p.precio_costo),
                              dos_decimales_sin_cero_negativo(p.precio_venta), dos_decimales_sin_cero_negativo(p.valor_costo),
                              dos_decimales_sin_cero_negativo(p.valor_venta),
                              dos_decimales_sin_cero_negativo(p.utilidad_potencial), etiqueta_estado_stock(p.estado_stock)});
    if (!escrita) return false;
    ++n;
    return true;
  });
  if (!escrita) return fail(escrita.error());
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(n) + " productos exportados";
}

}  // namespace

void register_reportes_inventario_valuacion(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_valuacion_inventario", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red().solo_lectura(),
          reporte_valuacion_inventario);
  reg.add(Declaracion{"reporte_inventario_valorizado", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red().solo_lectura(),
          reporte_inventario_valorizado);
  add_exportacion(reg, Declaracion{"exportar_valuacion_inventario", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
                  exportar_valuacion_inventario);
  add_exportacion(reg, Declaracion{"exportar_inventario_valorizado_csv", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
                  exportar_inventario_valorizado_csv);
}

}  // namespace pos
