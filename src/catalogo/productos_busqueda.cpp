// Product search and listings: the sale screen's search, the product list,
// the touch grid and the best sellers.
//
// The search matches "%term%" with the database's LIKE against name, code,
// barcode and description, and ranks name matches first, then code or barcode
// matches, then description matches, each by name (and id, so ties are cut the
// same way every time). A full LIKE scan of a large catalogue is too slow for
// the scanner, so the searchable columns of the products in service are kept in
// memory, in that order, and searched with the same matching rules (ASCII
// letters without regard to case, every other byte exactly). Triggers on
// `productos` count every change of those columns; the copy is rebuilt when the
// count moves. A term that holds a LIKE wildcard ("%", "_") goes to the query
// itself.
//
// The touch grid reads the catalogue a page at a time: in name order through
// an index (keyset on name and id), or, with a text, in the search's order
// through the in-memory copy, so a sale screen never holds the whole catalogue.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <random>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "catalogo/combos.hpp"
#include "catalogo/listas_precios.hpp"
#include "catalogo/productos.hpp"
#include "db/filas.hpp"
#include "records/catalogo.hpp"
#include "reglas/ventas.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

constexpr size_t kLimiteBusqueda = 50;
constexpr int64_t kSinCategoria = std::numeric_limits<int64_t>::min();

// ---------------------------------------------------------------- in-memory copy

char ascii_minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// One searchable column of every product in service, lower-cased as LIKE
// compares it; each value ends with a NUL byte.
struct Campo {
  std::string buf;
  std::vector<uint32_t> inicio;  // start of each value, plus the end
  std::vector<uint8_t> nulo;

  void agregar(const std::optional<std::string>& v) {
    inicio.push_back(static_cast<uint32_t>(buf.size()));
    nulo.push_back(v ? 0 : 1);
    if (v)
      for (char c : *v) buf.push_back(c == '\0' ? '\x01' : ascii_minuscula(c));
    buf.push_back('\0');
  }
  void cerrar() { inicio.push_back(static_cast<uint32_t>(buf.size())); }

  // Positions whose value contains `aguja`, ascending, at most `max`.
  std::vector<uint32_t> coincidencias(std::string_view aguja, size_t max) const {
    std::vector<uint32_t> out;
    size_t n = nulo.size();
    if (aguja.empty()) {
      for (uint32_t i = 0; i < n && out.size() < max; ++i)
        if (!nulo[i]) out.push_back(i);
      return out;
    }
    size_t pos = 0;
    while (pos < buf.size() && out.size() < max) {
      const void* h = memmem(buf.data() + pos, buf.size() - pos, aguja.data(), aguja.size());
      if (!h) break;
      size_t off = static_cast<size_t>(static_cast<const char*>(h) - buf.data());
      auto it = std::upper_bound(inicio.begin(), inicio.end(), static_cast<uint32_t>(off));
      uint32_t idx = static_cast<uint32_t>(it - inicio.begin() - 1);
      if (!nulo[idx]) out.push_back(idx);
      pos = inicio[idx + 1];
    }
    return out;
  }
};

struct Indice {
  const Conn* conn = nullptr;
  std::string token;
  int64_t version = -1;
  std::vector<int64_t> ids;  // products in service ordered by (nombre, id)
  std::vector<int64_t> categoria;  // category of each, kSinCategoria for none
  Campo nombre, codigo, barras, descripcion;
};

// The search index of one installation, a service of its Context.
struct IndiceBusqueda {
  std::mutex mu;
  Indice indice;
};

// The change counter lives in the connection's temporary schema, so the
// database file keeps exactly its own tables: the counter and its triggers are
// made again for every new connection (and after a restore, with a new token).
constexpr const char* kTriggers = R"(
CREATE TEMP TABLE IF NOT EXISTS productos_busqueda_estado (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  token TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 0
);
CREATE TEMP TRIGGER IF NOT EXISTS trg_productos_busqueda_ins AFTER INSERT ON main.productos
BEGIN UPDATE productos_busqueda_estado SET version = version + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS trg_productos_busqueda_del AFTER DELETE ON main.productos
BEGIN UPDATE productos_busqueda_estado SET version = version + 1; END;
CREATE TEMP TRIGGER IF NOT EXISTS trg_productos_busqueda_upd
AFTER UPDATE OF nombre, codigo, codigo_barras, descripcion, activo, categoria_id ON main.productos
BEGIN UPDATE productos_busqueda_estado SET version = version + 1; END;
)";

std::string token_nuevo() {
  std::random_device rd;
  std::uniform_int_distribution<uint64_t> d;
  uint64_t a = d(rd), b = d(rd);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return buf;
}

struct EstadoIndice {
  std::string token;
  int64_t version = 0;
  POS_RECORD(EstadoIndice, POS_ALL, POS_REQ(token), POS_REQ(version))
};

// The (token, version) that identify the current state of the searchable
// columns; creates the change counter when it is missing (a new or restored
// database, or a rebuilt table that lost its triggers).
std::pair<std::string, int64_t> estado_busqueda(Conn& c) {
  auto leer = [&]() -> std::optional<std::pair<std::string, int64_t>> {
    if (c.scalar_i64(R"(SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' AND tbl_name = 'productos'
                        AND name IN ('trg_productos_busqueda_ins', 'trg_productos_busqueda_del',
                                     'trg_productos_busqueda_upd'))")
            .value_or(0) != 3)
      return std::nullopt;
    auto st = c.prepare("SELECT token, version FROM temp.productos_busqueda_estado WHERE id = 1");
    if (!st.step()) return std::nullopt;
    const auto e = filas::leer<EstadoIndice>(st, filas::Rigor::Libre);
    return std::make_pair(e.token, e.version);
  };
  if (c.scalar_i64("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table' AND name = 'productos_busqueda_estado'")
          .value_or(0) > 0)
    if (auto e = leer()) return *e;
  Transaction tx(c);
  c.exec(kTriggers);
  std::string token = token_nuevo();
  c.run("INSERT OR REPLACE INTO temp.productos_busqueda_estado (id, token, version) VALUES (1, ?1, 0)", token);
  tx.commit();
  return {token, 0};
}

struct FilaIndice {
  int64_t id = 0;
  std::optional<std::string> nombre, codigo, codigo_barras, descripcion;
  std::optional<int64_t> categoria_id;
  POS_RECORD(FilaIndice, POS_ALL, POS_REQ(id), POS_OPT(nombre), POS_OPT(codigo), POS_OPT(codigo_barras),
             POS_OPT(descripcion), POS_OPT(categoria_id))
};

void reconstruir(Conn& c, Indice& ix) {
  Indice nuevo;
  auto st = c.prepare(R"(SELECT id, nombre, codigo, codigo_barras, descripcion, categoria_id FROM productos
                         WHERE activo = 1 ORDER BY nombre, id)");
  while (st.step()) {
    const auto f = filas::leer<FilaIndice>(st, filas::Rigor::Libre);
    nuevo.ids.push_back(f.id);
    nuevo.categoria.push_back(f.categoria_id.value_or(kSinCategoria));
    nuevo.nombre.agregar(f.nombre);
    nuevo.codigo.agregar(f.codigo);
    nuevo.barras.agregar(f.codigo_barras);
    nuevo.descripcion.agregar(f.descripcion);
  }
  nuevo.nombre.cerrar();
  nuevo.codigo.cerrar();
  nuevo.barras.cerrar();
  nuevo.descripcion.cerrar();
  ix = std::move(nuevo);
}

// Runs `f` on the search index, made again first when the searchable columns
// changed. Caller holds the Database lock.
template <class F>
void con_indice(IndiceBusqueda& cache, Conn& c, F&& f) {
  auto [token, version] = estado_busqueda(c);
  std::lock_guard l(cache.mu);
  Indice& ix = cache.indice;
  if (ix.conn != &c || ix.token != token || ix.version != version) {
    reconstruir(c, ix);
    ix.conn = &c;
    ix.token = token;
    ix.version = version;
  }
  f(static_cast<const Indice&>(ix));
}

std::string aguja_de(const std::string& termino) {
  std::string aguja;
  for (char ch : termino) aguja.push_back(ascii_minuscula(ch));
  return aguja;
}

// Positions of the index whose values hold `aguja`, in result order: name
// matches, then code or barcode matches, then description matches, each in
// index order (name, id); at most `max`.
std::vector<uint32_t> coincidencias_en_orden(const Indice& ix, std::string_view aguja, size_t max) {
  const std::vector<uint32_t> por_nombre = ix.nombre.coincidencias(aguja, max);
  std::vector<uint32_t> fila = por_nombre;
  if (fila.size() < max) {
    // Every name match is known; code or barcode matches come next, then descriptions.
    auto cod = ix.codigo.coincidencias(aguja, SIZE_MAX);
    auto bar = ix.barras.coincidencias(aguja, SIZE_MAX);
    std::vector<uint32_t> por_codigo;
    std::set_union(cod.begin(), cod.end(), bar.begin(), bar.end(), std::back_inserter(por_codigo));
    std::vector<uint32_t> nivel2;
    std::set_difference(por_codigo.begin(), por_codigo.end(), por_nombre.begin(), por_nombre.end(),
                        std::back_inserter(nivel2));
    for (size_t i = 0; i < nivel2.size() && fila.size() < max; ++i) fila.push_back(nivel2[i]);
    if (fila.size() < max) {
      auto desc = ix.descripcion.coincidencias(aguja, SIZE_MAX);
      std::vector<uint32_t> ya;
      std::set_union(por_codigo.begin(), por_codigo.end(), por_nombre.begin(), por_nombre.end(),
                     std::back_inserter(ya));
      std::vector<uint32_t> nivel3;
      std::set_difference(desc.begin(), desc.end(), ya.begin(), ya.end(), std::back_inserter(nivel3));
      for (size_t i = 0; i < nivel3.size() && fila.size() < max; ++i) fila.push_back(nivel3[i]);
    }
  }
  return fila;
}

// Ids of the search's result rows in result order: score (name, then code or
// barcode, then description), then name, then id; at most 50.
// Caller holds the Database lock.
std::vector<int64_t> ids_por_indice(IndiceBusqueda& cache, Conn& c, const std::string& termino) {
  std::vector<int64_t> ids;
  con_indice(cache, c, [&](const Indice& ix) {
    for (auto i : coincidencias_en_orden(ix, aguja_de(termino), kLimiteBusqueda)) ids.push_back(ix.ids[i]);
  });
  return ids;
}

// ---------------------------------------------------------------- rows

// The columns of a search row, named as ProductoResumen's fields; with stock
// per establishment the barcode and the cost are not shown and the stock is
// the establishment's.
constexpr const char* kColumnasUnStock = R"(p.id AS id, p.codigo AS codigo, p.codigo_barras AS codigo_barras,
    p.nombre AS nombre, p.precio_venta AS precio_venta, p.precio_costo AS precio_costo,
    COALESCE(p.precio_minimo, 0) AS precio_minimo, p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva,
    p.stock_actual AS stock_actual, p.stock_minimo AS stock_minimo, c.nombre AS categoria_nombre,
    pp.precio AS precio_lista, COALESCE(p.es_servicio, 0) AS es_servicio,
    COALESCE(p.no_controla_stock, 0) AS no_controla_stock
    FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
    LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?2)";
constexpr const char* kColumnasPorEstablecimiento = R"(p.id AS id, p.codigo AS codigo, NULL AS codigo_barras,
    p.nombre AS nombre, p.precio_venta AS precio_venta, 0 AS precio_costo,
    COALESCE(p.precio_minimo, 0) AS precio_minimo, p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva,
    COALESCE(se.stock_actual, 0) AS stock_actual, COALESCE(se.stock_minimo, p.stock_minimo) AS stock_minimo,
    c.nombre AS categoria_nombre, pp.precio AS precio_lista, COALESCE(p.es_servicio, 0) AS es_servicio,
    COALESCE(p.no_controla_stock, 0) AS no_controla_stock
    FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
    LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?2
    LEFT JOIN stock_establecimiento se ON se.producto_id = p.id AND se.establecimiento_id = ?3)";

constexpr const char* kFiltroYOrden = R"( WHERE p.activo = 1 AND (p.nombre LIKE ?1 OR p.codigo LIKE ?1
    OR p.codigo_barras LIKE ?1 OR p.descripcion LIKE ?1)
    ORDER BY CASE WHEN p.nombre LIKE ?1 THEN 1 WHEN p.codigo LIKE ?1 OR p.codigo_barras LIKE ?1 THEN 2 ELSE 3 END,
    p.nombre, p.id LIMIT 50)";

// Search rows are read as stored: a NULL number reads as 0, a NULL text as "".
ProductoResumen resumen_de_busqueda(const Stmt& st) { return filas::leer<ProductoResumen>(st, filas::Rigor::Libre); }

// A term the in-memory copy cannot answer exactly: LIKE wildcards, a NUL
// byte, or a term long enough to hit the database's pattern limits.
bool requiere_consulta(const std::string& termino) {
  return termino.find_first_of(std::string_view("%_\0", 3)) != std::string::npos || termino.size() > 1000;
}

// Where the stock of a search row comes from.
struct FuenteStock {
  bool por_establecimiento = false;
  std::optional<int64_t> establecimiento;
};

FuenteStock fuente_stock(Conn& c) {
  FuenteStock f;
  f.por_establecimiento = ajustes::multi_almacen_activo(c);
  if (f.por_establecimiento) {
    std::string codigo = ajustes::terminal_establecimiento(c);
    try {
      f.establecimiento = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", codigo);
    } catch (const DbError&) {
      f.establecimiento = std::nullopt;
    }
  }
  return f;
}

std::string columnas_de(const FuenteStock& f) { return f.por_establecimiento ? kColumnasPorEstablecimiento : kColumnasUnStock; }

// The search row of one product in service, or nothing. Caller holds the lock.
std::optional<ProductoResumen> resumen_por_id(Conn& c, const FuenteStock& f, const std::optional<int64_t>& lista,
                                              int64_t id) {
  auto st = c.prepare("SELECT " + columnas_de(f) + " WHERE p.id = ?1");  // cached: prepared once
  st.bind(1, id);
  st.bind(2, lista);
  if (f.por_establecimiento) st.bind(3, f.establecimiento);
  if (!st.step()) return std::nullopt;
  return resumen_de_busqueda(st);
}

// The search's rows for `termino`, at most 50. Caller holds the lock.
std::vector<ProductoResumen> buscar(Context& ctx, Conn& c, const std::string& termino,
                                    const std::optional<int64_t>& lista) {
  const FuenteStock f = fuente_stock(c);
  std::vector<ProductoResumen> out;
  if (requiere_consulta(termino)) {
    auto st = c.prepare("SELECT " + columnas_de(f) + kFiltroYOrden);
    st.bind(1, "%" + termino + "%");
    st.bind(2, lista);
    if (f.por_establecimiento) st.bind(3, f.establecimiento);
    while (st.step()) out.push_back(resumen_de_busqueda(st));
    return out;
  }
  for (int64_t id : ids_por_indice(ctx.servicio<IndiceBusqueda>(), c, termino))
    if (auto r = resumen_por_id(c, f, lista, id)) out.push_back(std::move(*r));
  return out;
}

struct BuscarProductosArgs {
  std::string termino{};
  std::optional<int64_t> lista_precio_id{};
  POS_RECORD(BuscarProductosArgs, POS_ALL, POS_REQ(termino), POS_OPT(lista_precio_id))
};

Result<std::vector<ProductoResumen>> buscar_productos(Context& ctx, BuscarProductosArgs args) {
  auto db = ctx.db->lock();
  auto out = buscar(ctx, *db, args.termino, args.lista_precio_id);
  return out;
}

// ---------------------------------------------------------------- scan

// What a sale line needs of the one product whose code or barcode a scan is:
// its search row, its kind, whether it is sold by expiry batch or by serial
// number, its sale units and its prices per list.
struct ProductoEscaneado {
  ProductoResumen producto;
  std::string tipo_producto = "SIMPLE";
  bool requiere_caducidad = false;
  std::vector<UnidadProducto> unidades;
  std::vector<PrecioListaProducto> precios;
  bool requiere_serie = false;
  POS_RECORD(ProductoEscaneado, POS_ALL, POS_REQ(producto), POS_REQ(tipo_producto), POS_REQ(requiere_caducidad),
             POS_REQ(unidades), POS_REQ(precios), POS_REQ(requiere_serie))
};

struct ResultadoEscaneo {
  std::vector<ProductoResumen> resultados;
  std::optional<ProductoEscaneado> exacto;
  POS_RECORD(ResultadoEscaneo, POS_ALL, POS_REQ(resultados), POS_REQ(exacto))
};

struct FilaExacta {
  int64_t id = 0;
  std::string tipo_producto;
  bool requiere_caducidad = false;
  bool requiere_serie = false;
  POS_RECORD(FilaExacta, POS_ALL, POS_REQ(id), POS_REQ(tipo_producto), POS_REQ(requiere_caducidad), POS_REQ(requiere_serie))
};

// The search of a text and, when exactly one product in service has it as its
// code or barcode, everything its sale line needs: a scanner's code becomes a
// line in one call.
Result<ResultadoEscaneo> escanear_producto(Context& ctx, BuscarProductosArgs args) {
  auto db = ctx.db->lock();
  ResultadoEscaneo r;
  r.resultados = buscar(ctx, *db, args.termino, args.lista_precio_id);
  // Through the unique indexes of both columns; equality is exact, as a scanner's code.
  std::vector<FilaExacta> exactos;
  {
    auto st = db->prepare(R"(SELECT id, COALESCE(tipo_producto, 'SIMPLE') AS tipo_producto,
                                    COALESCE(requiere_caducidad, 0) AS requiere_caducidad,
                                    COALESCE(requiere_serie, 0) AS requiere_serie
                             FROM productos WHERE activo = 1 AND id IN (
                               SELECT id FROM productos WHERE codigo = ?1
                               UNION SELECT id FROM productos WHERE codigo_barras = ?1) LIMIT 2)");
    st.bind(1, args.termino);
    while (st.step()) exactos.push_back(filas::leer<FilaExacta>(st, filas::Rigor::Libre));
  }
  if (exactos.size() != 1) return r;
  auto resumen = resumen_por_id(*db, fuente_stock(*db), args.lista_precio_id, exactos[0].id);
  if (!resumen) return r;
  ProductoEscaneado e;
  e.producto = std::move(*resumen);
  e.tipo_producto = exactos[0].tipo_producto;
  e.requiere_caducidad = exactos[0].requiere_caducidad;
  e.requiere_serie = exactos[0].requiere_serie;
  e.unidades = unidades_venta_producto(*db, e.producto.id);
  e.precios = precios_lista_producto(*db, e.producto.id);
  r.exacto = std::move(e);
  return r;
}

// ---------------------------------------------------------------- listings

// A page of the products in name order: at most `limite` (500 when none is
// named) after the product (`despuesNombre`, `despuesId`) the previous page
// ended on, through the name index (name, then id, the rowid it holds). A
// till's copy of the catalogue reads it page after page.
struct ListarProductosArgs {
  bool solo_activos{};
  std::optional<int64_t> lista_precio_id{};
  std::optional<std::string> despues_nombre{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarProductosArgs, POS_ALL, POS_REQ(solo_activos), POS_OPT(lista_precio_id), POS_OPT(despues_nombre),
             POS_OPT(despues_id), POS_OPT(limite))
};

Result<std::vector<ProductoResumen>> listar_productos(Context& ctx, ListarProductosArgs args) {
  std::string sql = R"(SELECT p.id AS id, p.codigo AS codigo, p.codigo_barras AS codigo_barras, p.nombre AS nombre,
      p.precio_venta AS precio_venta, p.precio_costo AS precio_costo, COALESCE(p.precio_minimo, 0) AS precio_minimo,
      p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva, p.stock_actual AS stock_actual,
      p.stock_minimo AS stock_minimo, c.nombre AS categoria_nombre, pp.precio AS precio_lista,
      CASE WHEN p.imagen IS NOT NULL AND p.imagen != '' THEN 1 ELSE 0 END AS tiene_imagen,
      COALESCE(p.tipo_producto, 'SIMPLE') AS tipo_producto, COALESCE(p.requiere_serie, 0) AS requiere_serie
      FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
      LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?1 WHERE 1)";
  if (args.solo_activos) sql += " AND p.activo = 1";
  if (args.despues_id) sql += " AND (p.nombre, p.id) > (?2, ?3)";
  sql += " ORDER BY p.nombre, p.id LIMIT ?4";
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  st.bind(1, args.lista_precio_id);
  if (args.despues_id) {
    st.bind(2, args.despues_nombre.value_or(""));
    st.bind(3, *args.despues_id);
  }
  const int64_t tope = tope_de_pagina("listar_productos");
  st.bind(4, std::clamp<int64_t>(args.limite.value_or(tope), 1, tope));
  std::vector<ProductoResumen> out;
  std::map<int64_t, std::size_t> por_id;
  while (st.step()) {
    out.push_back(filas::leer<ProductoResumen>(st, filas::Rigor::Libre));
    out.back().componentes_por_serie.emplace();
    por_id[out.back().id] = out.size() - 1;
  }
  // Every combo component told by serial, once per combo, in the combo's order.
  auto comps = db->prepare(R"(SELECT pc.producto_padre_id, h.id, h.nombre FROM producto_componentes pc
      JOIN productos h ON h.id = pc.producto_hijo_id WHERE h.requiere_serie = 1 ORDER BY pc.producto_padre_id, pc.orden, pc.id)");
  while (comps.step()) {
    auto it = por_id.find(comps.i64(0));
    if (it == por_id.end()) continue;
    auto& lista = *out[it->second].componentes_por_serie;
    const int64_t hijo = comps.i64(1);
    if (std::none_of(lista.begin(), lista.end(), [&](const auto& k) { return k.producto_id == hijo; }))
      lista.push_back({hijo, comps.text(2)});
  }
  return out;
}

// One row of the catalogue screen's list.
struct ProductoCatalogo {
  int64_t id = 0;
  std::optional<std::string> codigo, codigo_barras;
  std::string nombre;
  std::optional<std::string> descripcion;
  double precio_venta = 0, precio_costo = 0, precio_minimo = 0, iva_porcentaje = 0;
  bool incluye_iva = false;
  double stock_actual = 0, stock_minimo = 0;
  std::optional<std::string> categoria_nombre, unidad_medida;
  bool tiene_imagen = false;
  std::string tipo_producto;
  bool es_servicio = false, no_controla_stock = false;
  POS_RECORD(ProductoCatalogo, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre),
             POS_OPT(descripcion), POS_REQ(precio_venta), POS_COSTO(POS_REQ(precio_costo)), POS_REQ(precio_minimo),
             POS_REQ(iva_porcentaje), POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo),
             POS_OPT(categoria_nombre), POS_OPT(unidad_medida), POS_REQ(tiene_imagen), POS_REQ(tipo_producto),
             POS_REQ(es_servicio), POS_REQ(no_controla_stock))
};

// The catalogue screen's filters, sort and page: the products in service
// whose name, code, barcode or description hold `texto`, of one category,
// of one kind (`tipo`), sorted by `orden`, at most `limite` (100 when none is
// named) after the row the previous page ended on (`despuesId` with its
// name, `despuesNombre`, or its price or stock, `despuesNumero`).
struct ListarProductosCatalogoArgs {
  std::optional<std::string> texto{};
  std::optional<int64_t> categoria_id{};
  std::optional<std::string> tipo{};
  std::optional<std::string> orden{};
  std::optional<std::string> despues_nombre{};
  std::optional<double> despues_numero{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarProductosCatalogoArgs, POS_ALL, POS_OPT(texto), POS_OPT(categoria_id), POS_OPT(tipo), POS_OPT(orden),
             POS_OPT(despues_nombre), POS_OPT(despues_numero), POS_OPT(despues_id), POS_OPT(limite))
};

// Each sort of the catalogue: the column it walks and its direction. Each
// column has its index (name, sale price, stock; the id is the rowid), whose
// rows end with the id, so a page starts where the last one ended.
struct OrdenCatalogo {
  std::string_view nombre;
  std::string_view columna;  // empty: the id alone
  bool descendente;
  bool por_texto;  // the cursor is the name, not a number
};
constexpr OrdenCatalogo kOrdenesCatalogo[] = {
    {"nombre_asc", "p.nombre", false, true},        {"nombre_desc", "p.nombre", true, true},
    {"precio_asc", "p.precio_venta", false, false}, {"precio_desc", "p.precio_venta", true, false},
    {"stock_asc", "p.stock_actual", false, false},  {"stock_desc", "p.stock_actual", true, false},
    {"recientes", "", true, false},
};

// Each kind the catalogue filters by, as SQL over `p`. A product counts stock
// when it is a plain product, not a service, that does not opt out of it;
// low stock is above 0 and at or below a minimum that is set.
constexpr const char* kCuentaStock =
    "COALESCE(NULLIF(p.tipo_producto, ''), 'SIMPLE') = 'SIMPLE' AND p.es_servicio = 0 AND p.no_controla_stock = 0";
struct TipoCatalogo {
  std::string_view nombre;
  std::string condicion;
};
const TipoCatalogo kTiposCatalogo[] = {
    {"TODOS", ""},
    {"SIMPLE", "COALESCE(NULLIF(p.tipo_producto, ''), 'SIMPLE') = 'SIMPLE' AND p.es_servicio = 0"},
    {"SERVICIO", "p.es_servicio != 0"},
    {"COMBO", "p.tipo_producto IN ('COMBO_FIJO', 'COMBO_FLEXIBLE')"},
    {"SIN_STOCK", std::string(kCuentaStock) + " AND p.stock_actual <= 0"},
    {"STOCK_NEGATIVO", std::string(kCuentaStock) + " AND p.stock_actual < 0"},
    {"STOCK_BAJO", std::string(kCuentaStock) + " AND p.stock_actual > 0 AND p.stock_minimo > 0 AND p.stock_actual <= p.stock_minimo"},
};

constexpr int64_t kCatalogoPorPagina = 100;

Result<std::vector<ProductoCatalogo>> listar_productos_catalogo(Context& ctx, ListarProductosCatalogoArgs a) {
  const std::string nombre_orden = a.orden.value_or("nombre_asc");
  const auto orden = std::find_if(std::begin(kOrdenesCatalogo), std::end(kOrdenesCatalogo),
                                  [&](const OrdenCatalogo& o) { return o.nombre == nombre_orden; });
  if (orden == std::end(kOrdenesCatalogo)) return fail(TipoError::Invalido, "Orden de productos no reconocido: " + nombre_orden);
  const std::string nombre_tipo = a.tipo.value_or("TODOS");
  const auto tipo = std::find_if(std::begin(kTiposCatalogo), std::end(kTiposCatalogo),
                                 [&](const TipoCatalogo& t) { return t.nombre == nombre_tipo; });
  if (tipo == std::end(kTiposCatalogo)) return fail(TipoError::Invalido, "Tipo de producto no reconocido: " + nombre_tipo);
  const std::string texto = recortar_blancos(a.texto.value_or(""));

  std::string sql = R"(SELECT p.id AS id, p.codigo AS codigo, p.codigo_barras AS codigo_barras,
      p.nombre AS nombre, p.descripcion AS descripcion, p.precio_venta AS precio_venta,
      p.precio_costo AS precio_costo, COALESCE(p.precio_minimo, 0) AS precio_minimo,
      p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva, p.stock_actual AS stock_actual,
      p.stock_minimo AS stock_minimo, c.nombre AS categoria_nombre, p.unidad_medida AS unidad_medida,
      CASE WHEN p.imagen IS NOT NULL AND p.imagen != '' THEN 1 ELSE 0 END AS tiene_imagen,
      COALESCE(p.tipo_producto, 'SIMPLE') AS tipo_producto, COALESCE(p.es_servicio, 0) AS es_servicio,
      COALESCE(p.no_controla_stock, 0) AS no_controla_stock
      FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
      WHERE p.activo = 1)";
  if (!texto.empty())
    sql += R"( AND (p.nombre LIKE ?1 ESCAPE '\' OR p.codigo LIKE ?1 ESCAPE '\' OR p.codigo_barras LIKE ?1 ESCAPE '\'
               OR p.descripcion LIKE ?1 ESCAPE '\'))";
  if (a.categoria_id) sql += " AND p.categoria_id = ?2";
  if (!tipo->condicion.empty()) sql += " AND " + tipo->condicion;
  const std::string_view cmp = orden->descendente ? "<" : ">";
  const std::string_view dir = orden->descendente ? " DESC" : "";
  const bool despues = a.despues_id && (orden->columna.empty() || (orden->por_texto ? a.despues_nombre.has_value()
                                                                                     : a.despues_numero.has_value()));
  if (orden->columna.empty()) {
    if (despues) sql += fmt::format(" AND p.id {} ?4", cmp);
    sql += fmt::format(" ORDER BY p.id{}", dir);
  } else {
    if (despues) sql += fmt::format(" AND ({}, p.id) {} (?3, ?4)", orden->columna, cmp);
    sql += fmt::format(" ORDER BY {}{}, p.id{}", orden->columna, dir, dir);
  }
  sql += " LIMIT ?5";

  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  if (!texto.empty()) st.bind(1, patron_contiene(texto));
  if (a.categoria_id) st.bind(2, *a.categoria_id);
  if (despues) {
    if (!orden->columna.empty()) {
      if (orden->por_texto) st.bind(3, *a.despues_nombre);
      else st.bind(3, *a.despues_numero);
    }
    st.bind(4, *a.despues_id);
  }
  st.bind(5, std::clamp<int64_t>(a.limite.value_or(kCatalogoPorPagina), 1, tope_de_pagina("listar_productos_catalogo")));
  std::vector<ProductoCatalogo> out;
  while (st.step()) out.push_back(filas::leer<ProductoCatalogo>(st, filas::Rigor::Libre));
  return out;
}

// ---------------------------------------------------------------- touch grid

// The grid's filters and page. Without `limite` the whole filtered grid is
// sent; with it, at most that many tiles after the tile (`despuesNombre`,
// `despuesId`) the previous page ended on.
struct ListarProductosTactilArgs {
  std::optional<int64_t> categoria_id{};
  std::optional<bool> sin_stock{};          // only products out of stock that count stock
  std::optional<bool> ocultar_sin_stock{};  // products out of stock left out (policy BLOQUEAR_OCULTAR)
  std::optional<std::string> texto{};
  std::optional<std::string> despues_nombre{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarProductosTactilArgs, POS_ALL, POS_OPT(categoria_id), POS_OPT(sin_stock), POS_OPT(ocultar_sin_stock),
             POS_OPT(texto), POS_OPT(despues_nombre), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr const char* kColumnasTactil = R"(SELECT p.id AS id, p.nombre AS nombre, p.precio_venta AS precio_venta,
    p.iva_porcentaje AS iva_porcentaje, p.incluye_iva AS incluye_iva, p.stock_actual AS stock_actual,
    p.categoria_id AS categoria_id, c.nombre AS categoria_nombre, p.imagen AS imagen,
    COALESCE(p.es_servicio, 0) AS es_servicio, COALESCE(p.no_controla_stock, 0) AS no_controla_stock,
    COALESCE(p.tipo_producto, 'SIMPLE') AS tipo_producto, p.descripcion AS descripcion, p.codigo AS codigo,
    p.codigo_barras AS codigo_barras
    FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
    WHERE p.activo = 1)";

// The stock filters of the grid, as SQL over `p`: out of stock means a stock
// at or below 0 (none counts as 0) in a product that counts stock.
std::string filtro_stock_tactil(const ListarProductosTactilArgs& a) {
  if (a.sin_stock.value_or(false))
    return R"( AND COALESCE(p.es_servicio, 0) = 0 AND COALESCE(p.no_controla_stock, 0) = 0
        AND COALESCE(p.tipo_producto, 'SIMPLE') NOT IN ('COMBO_FIJO', 'COMBO_FLEXIBLE')
        AND COALESCE(p.stock_actual, 0) <= 0)";
  if (a.ocultar_sin_stock.value_or(false))
    return R"( AND (COALESCE(p.es_servicio, 0) != 0 OR COALESCE(p.no_controla_stock, 0) != 0
        OR COALESCE(p.stock_actual, 0) > 0))";
  return "";
}

ProductoTactil tactil_de(const Stmt& st) { return filas::leer<ProductoTactil>(st, filas::Rigor::Libre); }

// Tiles in name order (name, id), through the name index or the category's.
std::vector<ProductoTactil> tactil_por_nombre(Conn& c, const ListarProductosTactilArgs& a) {
  std::string sql = kColumnasTactil;
  if (a.categoria_id) sql += " AND p.categoria_id = ?1";
  sql += filtro_stock_tactil(a);
  if (a.despues_id) sql += " AND (p.nombre, p.id) > (?2, ?3)";
  sql += " ORDER BY p.nombre, p.id";
  if (a.limite) sql += " LIMIT ?4";
  auto st = c.prepare(sql);
  if (a.categoria_id) st.bind(1, *a.categoria_id);
  if (a.despues_id) {
    st.bind(2, a.despues_nombre.value_or(""));
    st.bind(3, *a.despues_id);
  }
  if (a.limite) st.bind(4, std::max<int64_t>(*a.limite, 1));
  std::vector<ProductoTactil> out;
  while (st.step()) out.push_back(tactil_de(st));
  return out;
}

// Tiles that hold the text, in the search's order (name matches, then code or
// barcode, then description; by name within each); the page goes on after
// the tile `despuesId` (nothing when that tile no longer holds the text).
std::vector<ProductoTactil> tactil_por_texto(Context& ctx, Conn& c, const ListarProductosTactilArgs& a) {
  std::vector<int64_t> ids;
  con_indice(ctx.servicio<IndiceBusqueda>(), c, [&](const Indice& ix) {
    for (auto i : coincidencias_en_orden(ix, aguja_de(*a.texto), SIZE_MAX))
      if (!a.categoria_id || ix.categoria[i] == *a.categoria_id) ids.push_back(ix.ids[i]);
  });
  size_t desde = 0;
  if (a.despues_id) {
    auto it = std::find(ids.begin(), ids.end(), *a.despues_id);
    if (it == ids.end()) return {};
    desde = static_cast<size_t>(it - ids.begin()) + 1;
  }
  const size_t max = a.limite ? static_cast<size_t>(std::max<int64_t>(*a.limite, 1)) : SIZE_MAX;
  std::vector<ProductoTactil> out;
  const std::string por_id = std::string(kColumnasTactil) + " AND p.id = ?1" + filtro_stock_tactil(a);
  for (size_t i = desde; i < ids.size() && out.size() < max; ++i) {
    auto st = c.prepare(por_id);  // cached: prepared once, reset when released
    st.bind(1, ids[i]);
    if (st.step()) out.push_back(tactil_de(st));
  }
  return out;
}

// A page of tiles: the grid and the order's picker read 60 at a time; a
// caller that names no size gets a page too, never the whole catalogue.
constexpr int64_t kPaginaTactil = 60;
constexpr int64_t kMaxPaginaTactil = 500;

Result<std::vector<ProductoTactil>> listar_productos_tactil(Context& ctx, ListarProductosTactilArgs args) {
  args.limite = std::clamp<int64_t>(args.limite.value_or(kPaginaTactil), 1, kMaxPaginaTactil);
  auto db = ctx.db->lock();
  // The grid matches the text as it is written, wildcards included.
  const bool con_texto = args.texto && !args.texto->empty();
  std::vector<ProductoTactil> lista = con_texto ? tactil_por_texto(ctx, *db, args) : tactil_por_nombre(*db, args);
  for (auto& t : lista) {
    if (t.tipo_producto == "COMBO_FIJO") {
      try {
        auto s = calcular_stock_combo(*db, t.id);
        if (s) t.stock_combo = *s;
      } catch (const DbError&) {
        // The grid shows no stock for a combo it cannot work out.
      }
    }
  }
  return lista;
}

}  // namespace

namespace detalle {
void register_productos_busqueda(CommandRegistry& reg) {
  reg.add(Declaracion{"buscar_productos", Modo::Sync, Area::Catalogo}.con_sesion().desde_red(), buscar_productos);
  reg.add(Declaracion{"escanear_producto", Modo::Sync, Area::Catalogo}.responde_resultado("the products a scanned code finds").con_sesion().desde_red(), escanear_producto);
  reg.add(Declaracion{"listar_productos", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_productos);
  reg.add(Declaracion{"listar_productos_tactil", Modo::Sync, Area::Catalogo}.con_sesion().desde_red(), listar_productos_tactil);
  reg.add(Declaracion{"listar_productos_catalogo", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos").desde_red().solo_lectura(), listar_productos_catalogo);
}
}  // namespace detalle

}  // namespace pos
