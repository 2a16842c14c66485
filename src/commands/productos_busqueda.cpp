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
#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>

#include "app/config_store.hpp"
#include "commands/combos.hpp"
#include "commands/productos.hpp"
#include "db/esquema.hpp"
#include "records/catalogo.hpp"
#include "reglas/ventas.hpp"

namespace pos {

namespace {

constexpr size_t kLimiteBusqueda = 50;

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
AFTER UPDATE OF nombre, codigo, codigo_barras, descripcion, activo ON main.productos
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
    return std::make_pair(st.text(0), st.i64(1));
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

void reconstruir(Conn& c, Indice& ix) {
  Indice nuevo;
  auto st = c.prepare(R"(SELECT id, nombre, codigo, codigo_barras, descripcion FROM productos
                         WHERE activo = 1 ORDER BY nombre, id)");
  while (st.step()) {
    nuevo.ids.push_back(st.i64(0));
    nuevo.nombre.agregar(st.opt_text(1));
    nuevo.codigo.agregar(st.opt_text(2));
    nuevo.barras.agregar(st.opt_text(3));
    nuevo.descripcion.agregar(st.opt_text(4));
  }
  nuevo.nombre.cerrar();
  nuevo.codigo.cerrar();
  nuevo.barras.cerrar();
  nuevo.descripcion.cerrar();
  ix = std::move(nuevo);
}

// Ids of the search's result rows in result order: score (name, then code or
// barcode, then description), then name, then id; at most 50.
// Caller holds the Database lock.
std::vector<int64_t> ids_por_indice(IndiceBusqueda& cache, Conn& c, const std::string& termino) {
  auto [token, version] = estado_busqueda(c);
  std::lock_guard l(cache.mu);
  Indice& ix = cache.indice;
  if (ix.conn != &c || ix.token != token || ix.version != version) {
    reconstruir(c, ix);
    ix.conn = &c;
    ix.token = token;
    ix.version = version;
  }
  std::string aguja;
  for (char ch : termino) aguja.push_back(ascii_minuscula(ch));

  const std::vector<uint32_t> por_nombre = ix.nombre.coincidencias(aguja, kLimiteBusqueda);
  std::vector<uint32_t> fila = por_nombre;
  if (fila.size() < kLimiteBusqueda) {
    // Every name match is known; code or barcode matches come next, then descriptions.
    auto cod = ix.codigo.coincidencias(aguja, SIZE_MAX);
    auto bar = ix.barras.coincidencias(aguja, SIZE_MAX);
    std::vector<uint32_t> por_codigo;
    std::set_union(cod.begin(), cod.end(), bar.begin(), bar.end(), std::back_inserter(por_codigo));
    std::vector<uint32_t> nivel2;
    std::set_difference(por_codigo.begin(), por_codigo.end(), por_nombre.begin(), por_nombre.end(),
                        std::back_inserter(nivel2));
    for (size_t i = 0; i < nivel2.size() && fila.size() < kLimiteBusqueda; ++i) fila.push_back(nivel2[i]);
    if (fila.size() < kLimiteBusqueda) {
      auto desc = ix.descripcion.coincidencias(aguja, SIZE_MAX);
      std::vector<uint32_t> ya;
      std::set_union(por_codigo.begin(), por_codigo.end(), por_nombre.begin(), por_nombre.end(),
                     std::back_inserter(ya));
      std::vector<uint32_t> nivel3;
      std::set_difference(desc.begin(), desc.end(), ya.begin(), ya.end(), std::back_inserter(nivel3));
      for (size_t i = 0; i < nivel3.size() && fila.size() < kLimiteBusqueda; ++i) fila.push_back(nivel3[i]);
    }
  }
  std::vector<int64_t> ids;
  ids.reserve(fila.size());
  for (auto i : fila) ids.push_back(ix.ids[i]);
  return ids;
}

// ---------------------------------------------------------------- rows

// Columns 0 to 12, shared by the search and the listing: id, code, barcode,
// name, the four prices and VAT, the VAT flag, stock, minimum stock, category
// and list price.
ProductoResumen resumen_comun(const Stmt& st) {
  ProductoResumen r;
  r.id = st.i64(0);
  r.codigo = st.opt_text(1);
  r.codigo_barras = st.opt_text(2);
  r.nombre = st.text(3);
  r.precio_venta = st.num(4);
  r.precio_costo = st.num(5);
  r.precio_minimo = st.num(6);
  r.iva_porcentaje = st.num(7);
  r.incluye_iva = st.i64(8) != 0;
  r.stock_actual = st.num(9);
  r.stock_minimo = st.num(10);
  r.categoria_nombre = st.opt_text(11);
  r.precio_lista = st.opt_num(12);
  return r;
}

ProductoResumen resumen_de_busqueda(Stmt& st) {
  ProductoResumen r = resumen_comun(st);
  r.tiene_imagen = false;
  r.es_servicio = st.i64(13) != 0;
  r.no_controla_stock = st.i64(14) != 0;
  return r;
}

// The columns of a search row; with stock per establishment the barcode and
// the cost are not shown and the stock is the establishment's.
constexpr const char* kColumnasUnStock = R"(p.id, p.codigo, p.codigo_barras, p.nombre, p.precio_venta, p.precio_costo,
    COALESCE(p.precio_minimo, 0), p.iva_porcentaje, p.incluye_iva, p.stock_actual, p.stock_minimo, c.nombre,
    pp.precio, COALESCE(p.es_servicio, 0), COALESCE(p.no_controla_stock, 0)
    FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
    LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?2)";
constexpr const char* kColumnasPorEstablecimiento = R"(p.id, p.codigo, NULL, p.nombre, p.precio_venta, 0,
    COALESCE(p.precio_minimo, 0), p.iva_porcentaje, p.incluye_iva, COALESCE(se.stock_actual, 0),
    COALESCE(se.stock_minimo, p.stock_minimo), c.nombre, pp.precio, COALESCE(p.es_servicio, 0),
    COALESCE(p.no_controla_stock, 0)
    FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
    LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?2
    LEFT JOIN stock_establecimiento se ON se.producto_id = p.id AND se.establecimiento_id = ?3)";

constexpr const char* kFiltroYOrden = R"( WHERE p.activo = 1 AND (p.nombre LIKE ?1 OR p.codigo LIKE ?1
    OR p.codigo_barras LIKE ?1 OR p.descripcion LIKE ?1)
    ORDER BY CASE WHEN p.nombre LIKE ?1 THEN 1 WHEN p.codigo LIKE ?1 OR p.codigo_barras LIKE ?1 THEN 2 ELSE 3 END,
    p.nombre, p.id LIMIT 50)";

// A term the in-memory copy cannot answer exactly: LIKE wildcards, a NUL
// byte, or a term long enough to hit the database's pattern limits.
bool requiere_consulta(const std::string& termino) {
  return termino.find_first_of(std::string_view("%_\0", 3)) != std::string::npos || termino.size() > 1000;
}

struct BuscarProductosArgs {
  std::string termino{};
  std::optional<int64_t> lista_precio_id{};
  POS_RECORD(BuscarProductosArgs, POS_ALL, POS_REQ(termino), POS_OPT(lista_precio_id))
};

Result<std::vector<ProductoResumen>> buscar_productos(Context& ctx, BuscarProductosArgs args) {
  auto& termino = args.termino;
  auto& lista = args.lista_precio_id;
  auto db = ctx.db->lock();

  bool por_establecimiento = leer_config(*db, "multi_almacen_activo", "") == "1";
  std::optional<int64_t> est_id;
  if (por_establecimiento) {
    std::string codigo = leer_config(*db, "terminal_establecimiento", "001");
    try {
      est_id = db->scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", codigo);
    } catch (const DbError&) {
      est_id = std::nullopt;
    }
  }
  std::string columnas = por_establecimiento ? kColumnasPorEstablecimiento : kColumnasUnStock;

  std::vector<ProductoResumen> out;
  auto agregar = [&](Stmt& st) {
    while (st.step()) out.push_back(resumen_de_busqueda(st));
  };
  if (requiere_consulta(termino)) {
    auto st = db->prepare("SELECT " + columnas + kFiltroYOrden);
    st.bind(1, "%" + termino + "%");
    st.bind(2, lista);
    if (por_establecimiento) st.bind(3, est_id);
    agregar(st);
    return out;
  }
  auto ids = ids_por_indice(ctx.servicio<IndiceBusqueda>(), *db, termino);
  const std::string por_id = "SELECT " + columnas + " WHERE p.id = ?1";
  for (int64_t id : ids) {
    auto st = db->prepare(por_id);  // cached: prepared once, reset when released
    st.bind(1, id);
    st.bind(2, lista);
    if (por_establecimiento) st.bind(3, est_id);
    agregar(st);
  }
  return out;
}

struct ListarProductosArgs {
  bool solo_activos{};
  std::optional<int64_t> lista_precio_id{};
  POS_RECORD(ListarProductosArgs, POS_ALL, POS_REQ(solo_activos), POS_OPT(lista_precio_id))
};

Result<std::vector<ProductoResumen>> listar_productos(Context& ctx, ListarProductosArgs args) {
  auto& solo_activos = args.solo_activos;
  auto& lista = args.lista_precio_id;
  auto db = ctx.db->lock();
  std::string sql = R"(SELECT p.id, p.codigo, p.codigo_barras, p.nombre, p.precio_venta, p.precio_costo,
      COALESCE(p.precio_minimo, 0), p.iva_porcentaje, p.incluye_iva, p.stock_actual, p.stock_minimo, c.nombre,
      pp.precio, CASE WHEN p.imagen IS NOT NULL AND p.imagen != '' THEN 1 ELSE 0 END
      FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
      LEFT JOIN precios_producto pp ON pp.producto_id = p.id AND pp.lista_precio_id = ?1)";
  sql += solo_activos ? " WHERE p.activo = 1 ORDER BY p.nombre" : " ORDER BY p.nombre";
  auto st = db->prepare(sql);
  st.bind(1, lista);
  std::vector<ProductoResumen> out;
  while (st.step()) {
    ProductoResumen r = resumen_comun(st);
    r.tiene_imagen = st.i64(13) != 0;
    out.push_back(std::move(r));
  }
  return out;
}

// Every product in service for the catalogue screen, by name. The screen
// filters and sorts on its side, so a large catalogue is sent whole, one array
// per field ({"id": [...], "nombre": [...], ...}, the i-th product at index i
// of each): arrays of plain values cost far less to build and to parse than
// as many objects as there are products.
struct ProductosCatalogoColumnas {
  std::vector<int64_t> id;
  std::vector<std::optional<std::string>> codigo;
  std::vector<std::optional<std::string>> codigo_barras;
  std::vector<std::string> nombre;
  std::vector<std::optional<std::string>> descripcion;
  std::vector<double> precio_venta;
  std::vector<double> precio_costo;
  std::vector<double> precio_minimo;
  std::vector<double> iva_porcentaje;
  std::vector<bool> incluye_iva;
  std::vector<double> stock_actual;
  std::vector<double> stock_minimo;
  std::vector<std::optional<std::string>> categoria_nombre;
  std::vector<std::optional<std::string>> unidad_medida;
  std::vector<bool> tiene_imagen;
  std::vector<std::string> tipo_producto;
  std::vector<bool> es_servicio;
  std::vector<bool> no_controla_stock;
  POS_RECORD(ProductosCatalogoColumnas, POS_ALL, POS_REQ(id), POS_REQ(codigo), POS_REQ(codigo_barras), POS_REQ(nombre),
             POS_REQ(descripcion), POS_REQ(precio_venta), POS_REQ(precio_costo), POS_REQ(precio_minimo),
             POS_REQ(iva_porcentaje), POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo),
             POS_REQ(categoria_nombre), POS_REQ(unidad_medida), POS_REQ(tiene_imagen), POS_REQ(tipo_producto),
             POS_REQ(es_servicio), POS_REQ(no_controla_stock))
};

Result<ProductosCatalogoColumnas> listar_productos_catalogo(Context& ctx, SinArgs) {
  auto db = ctx.db->lock();
  auto st = db->prepare(R"(SELECT p.id, p.codigo, p.codigo_barras, p.nombre, p.descripcion, p.precio_venta,
      p.precio_costo, COALESCE(p.precio_minimo, 0), p.iva_porcentaje, p.incluye_iva, p.stock_actual, p.stock_minimo,
      c.nombre, p.unidad_medida, CASE WHEN p.imagen IS NOT NULL AND p.imagen != '' THEN 1 ELSE 0 END,
      COALESCE(p.tipo_producto, 'SIMPLE'), COALESCE(p.es_servicio, 0), COALESCE(p.no_controla_stock, 0)
      FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
      WHERE p.activo = 1 ORDER BY p.nombre)");
  ProductosCatalogoColumnas c;
  while (st.step()) {
    c.id.push_back(st.i64(0));
    c.codigo.push_back(st.opt_text(1));
    c.codigo_barras.push_back(st.opt_text(2));
    c.nombre.push_back(st.text(3));
    c.descripcion.push_back(st.opt_text(4));
    c.precio_venta.push_back(st.num(5));
    c.precio_costo.push_back(st.num(6));
    c.precio_minimo.push_back(st.num(7));
    c.iva_porcentaje.push_back(st.num(8));
    c.incluye_iva.push_back(st.i64(9) != 0);
    c.stock_actual.push_back(st.num(10));
    c.stock_minimo.push_back(st.num(11));
    c.categoria_nombre.push_back(st.opt_text(12));
    c.unidad_medida.push_back(st.opt_text(13));
    c.tiene_imagen.push_back(st.i64(14) != 0);
    c.tipo_producto.push_back(st.text(15));
    c.es_servicio.push_back(st.i64(16) != 0);
    c.no_controla_stock.push_back(st.i64(17) != 0);
  }
  return c;
}

Result<std::vector<ProductoTactil>> listar_productos_tactil(Context& ctx, SinArgs) {
  auto db = ctx.db->lock();
  std::vector<ProductoTactil> lista;
  {
    auto st = db->prepare(R"(SELECT p.id, p.nombre, p.precio_venta, p.iva_porcentaje, p.incluye_iva, p.stock_actual,
        p.categoria_id, c.nombre, p.imagen, COALESCE(p.es_servicio, 0), COALESCE(p.no_controla_stock, 0),
        COALESCE(p.tipo_producto, 'SIMPLE'), p.descripcion, p.codigo, p.codigo_barras
        FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
        WHERE p.activo = 1 ORDER BY p.nombre)");
    while (st.step()) {
      ProductoTactil t;
      t.id = st.i64(0);
      t.nombre = st.text(1);
      t.precio_venta = st.num(2);
      t.iva_porcentaje = st.num(3);
      t.incluye_iva = st.i64(4) != 0;
      t.stock_actual = st.num(5);
      t.categoria_id = st.opt_i64(6);
      t.categoria_nombre = st.opt_text(7);
      t.imagen = st.opt_text(8);
      t.es_servicio = st.i64(9) != 0;
      t.no_controla_stock = st.i64(10) != 0;
      t.tipo_producto = st.text(11);
      t.descripcion = st.opt_text(12);
      t.codigo = st.opt_text(13);
      t.codigo_barras = st.opt_text(14);
      lista.push_back(std::move(t));
    }
  }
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

struct ProductosMasVendidosArgs {
  int64_t limite{};
  POS_RECORD(ProductosMasVendidosArgs, POS_ALL, POS_REQ(limite))
};

Result<std::vector<ProductoResumen>> productos_mas_vendidos(Context& ctx, ProductosMasVendidosArgs args) {
  auto& limite = args.limite;
  auto db = ctx.db->lock();
  // Only lines of sales that count (POS_VENTA_VENDIDA) are sold products.
  // The running totals answer from the top of their index; when they are not
  // whole (the start-up pass could not fill them) the lines are added up.
  // Both rank by the quantity sold, exact to a millionth of a unit, then by id.
  auto st = vendido_por_producto_al_dia(*db)
                ? db->prepare(R"(SELECT p.id, p.codigo, p.nombre, p.precio_venta, p.iva_porcentaje, p.incluye_iva,
      p.stock_actual, p.stock_minimo, c.nombre
      FROM pos_vendido_por_producto s
      CROSS JOIN productos p ON p.id = s.producto_id
      LEFT JOIN categorias c ON p.categoria_id = c.id
      WHERE s.lineas > 0 AND p.activo = 1
      ORDER BY s.vendido DESC, s.producto_id LIMIT ?1)")
                : db->prepare(R"(SELECT p.id, p.codigo, p.nombre, p.precio_venta, p.iva_porcentaje, p.incluye_iva,
      p.stock_actual, p.stock_minimo, c.nombre
      FROM (SELECT vd.producto_id AS id, SUM()" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad") R"() AS vendido
              FROM venta_detalles vd INNER JOIN ventas v ON v.id = vd.venta_id
             WHERE )" POS_VENTA_VENDIDA("v.") R"(
             GROUP BY vd.producto_id) s
      INNER JOIN productos p ON p.id = s.id
      LEFT JOIN categorias c ON p.categoria_id = c.id
      WHERE p.activo = 1
      ORDER BY s.vendido DESC, p.id LIMIT ?1)");
  st.bind(1, limite);
  std::vector<ProductoResumen> out;
  while (st.step()) {
    ProductoResumen r;
    r.id = st.i64(0);
    r.codigo = st.opt_text(1);
    r.nombre = st.text(2);
    r.precio_venta = st.num(3);
    r.iva_porcentaje = st.num(4);
    r.incluye_iva = st.i64(5) != 0;
    r.stock_actual = st.num(6);
    r.stock_minimo = st.num(7);
    r.categoria_nombre = st.opt_text(8);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

namespace detalle {
void register_productos_busqueda(CommandRegistry& reg) {
  reg.add({"buscar_productos", Modo::Sync, 4}, buscar_productos);
  reg.add({"listar_productos", Modo::Sync, 4}, listar_productos);
  reg.add({"listar_productos_tactil", Modo::Sync, 4}, listar_productos_tactil);
  reg.add({"listar_productos_catalogo", Modo::Sync, 4}, listar_productos_catalogo);
  reg.add({"productos_mas_vendidos", Modo::Sync, 4}, productos_mas_vendidos);
}
}  // namespace detalle

}  // namespace pos
