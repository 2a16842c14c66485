// The sale screen's product look-ups through the command boundary: the scan
// that answers with everything a line needs, and the touch grid read a page
// at a time.
#include <set>
#include <utility>

#include "support/fixture.hpp"
#include "support/planes_consulta.hpp"

namespace pos::test {
namespace {

class BusquedaVenta : public PosTest {
 protected:
  // Inserts a product in service with stock 5; `columnas` and `valores` add
  // further columns (each list starting with ", ").
  int64_t producto(const std::string& nombre, const std::string& columnas = "", const std::string& valores = "") {
    sql("INSERT INTO productos (nombre, precio_costo, precio_venta, iva_porcentaje, incluye_iva, stock_actual, "
        "stock_minimo, unidad_medida, es_servicio, activo" +
        columnas + ") VALUES ('" + nombre + "', 1, 2, 15, 0, 5, 0, 'UND', 0, 1" + valores + ")");
    return sql_int("SELECT MAX(id) FROM productos");
  }
  int64_t categoria(const std::string& nombre) {
    sql("INSERT INTO categorias (nombre, activo) VALUES ('" + nombre + "', 1)");
    return sql_int("SELECT MAX(id) FROM categorias");
  }
  static std::vector<int64_t> ids(const json& lista) {
    std::vector<int64_t> out;
    for (const auto& p : lista) out.push_back(p["id"].get<int64_t>());
    return out;
  }
  // Every tile of the grid for `filtro`, read `limite` at a time by
  // following the last tile of each page, as the screen scrolls.
  std::vector<int64_t> por_paginas(json filtro, int64_t limite) {
    std::vector<int64_t> out;
    filtro["limite"] = limite;
    for (int vuelta = 0; vuelta < 1000; ++vuelta) {
      auto pagina = ok("listar_productos_tactil", filtro);
      EXPECT_LE(static_cast<int64_t>(pagina.size()), limite);
      for (const auto& p : pagina) out.push_back(p["id"].get<int64_t>());
      if (static_cast<int64_t>(pagina.size()) < limite) return out;
      filtro["despuesNombre"] = pagina.back()["nombre"];
      filtro["despuesId"] = pagina.back()["id"];
    }
    ADD_FAILURE() << "la lectura por páginas no termina";
    return out;
  }
};

// ---------------------------------------------------------------- scan

TEST_F(BusquedaVenta, EscaneoDeUnCodigoTraeLoQueLaLineaNecesita) {
  int64_t leche = producto("Leche", ", codigo, codigo_barras, requiere_caducidad", ", 'L1', '7861001', 1");
  producto("Leche descremada 7861001");  // holds the code in its name: a result, not the scanned one
  sql("INSERT INTO listas_precios (nombre, es_default) VALUES ('Mayorista', 1)");
  int64_t lista = sql_int("SELECT MAX(id) FROM listas_precios");
  sql("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (" + std::to_string(lista) + ", " +
      std::to_string(leche) + ", 1.75)");
  sql("INSERT INTO unidades_producto (producto_id, nombre, abreviatura, factor, precio, orden) VALUES (" +
      std::to_string(leche) + ", 'Caja', 'CJ', 12, 20, 1)");

  auto r = ok("escanear_producto", {{"termino", "7861001"}, {"listaPrecioId", lista}});
  EXPECT_EQ(r["resultados"], ok("buscar_productos", {{"termino", "7861001"}, {"listaPrecioId", lista}}));
  ASSERT_TRUE(r["exacto"].is_object()) << r.dump();
  const auto& e = r["exacto"];
  EXPECT_EQ(e["producto"]["id"], leche);
  EXPECT_EQ(e["producto"]["precio_lista"], 1.75);
  EXPECT_EQ(e["tipo_producto"], "SIMPLE");
  EXPECT_EQ(e["requiere_caducidad"], true);
  // The same figures the separate commands give.
  EXPECT_EQ(e["unidades"], ok("listar_unidades_producto", {{"productoId", leche}}));
  EXPECT_EQ(e["precios"], ok("obtener_precios_producto", {{"productoId", leche}}));
  EXPECT_EQ(e["unidades"].size(), 1u);
  EXPECT_EQ(e["precios"].size(), 1u);
}

TEST_F(BusquedaVenta, EscaneoSinProductoUnicoNoTraeLinea) {
  producto("Pan", ", codigo", ", 'X9'");
  producto("Queso", ", codigo_barras", ", 'X9'");
  producto("Vino", ", codigo", ", 'V1'");
  sql("UPDATE productos SET activo = 0 WHERE codigo = 'V1'");
  producto("Arroz", ", codigo", ", 'A1'");
  struct Caso {
    std::string termino;
    size_t resultados;
  };
  const Caso casos[] = {
      {"X9", 2},   // the code of one and the barcode of another: both listed, none added
      {"V1", 0},   // a product out of service is never scanned
      {"a1", 1},   // the search ignores case, the scan does not
      {"Arr", 1},  // part of a name
      {"zzz", 0},
  };
  for (const auto& c : casos) {
    auto r = ok("escanear_producto", {{"termino", c.termino}, {"listaPrecioId", nullptr}});
    EXPECT_TRUE(r["exacto"].is_null()) << c.termino;
    EXPECT_EQ(r["resultados"].size(), c.resultados) << c.termino;
  }
}

// ---------------------------------------------------------------- touch grid

class GridTactil : public BusquedaVenta {
 protected:
  int64_t bebidas = 0, snacks = 0;
  int64_t servicio = 0, combo = 0, agotado = 0, negativo = 0, sin_control = 0;
  void SetUp() override {
    BusquedaVenta::SetUp();
    bebidas = categoria("Bebidas");
    snacks = categoria("Snacks");
    // Repeated names: the page boundary falls between equal names too.
    for (int i = 0; i < 9; ++i)
      producto(i % 3 == 0 ? "Agua" : "Cola " + std::to_string(i), ", categoria_id, codigo",
               ", " + std::to_string(bebidas) + ", 'B" + std::to_string(i) + "'");
    for (int i = 0; i < 7; ++i)
      producto("Papas " + std::to_string(i % 4), ", categoria_id, descripcion",
               ", " + std::to_string(snacks) + ", 'crujiente cola'");
    producto("Sin categoría");
    servicio = producto("Recarga");
    sql("UPDATE productos SET es_servicio = 1, stock_actual = 0 WHERE id = " + std::to_string(servicio));
    combo = producto("Combo cola", ", tipo_producto, categoria_id", ", 'COMBO_FLEXIBLE', " + std::to_string(bebidas));
    sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(combo));
    agotado = producto("Cola agotada", ", categoria_id", ", " + std::to_string(bebidas));
    sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(agotado));
    negativo = producto("Papas rotas", ", categoria_id", ", " + std::to_string(snacks));
    sql("UPDATE productos SET stock_actual = -2 WHERE id = " + std::to_string(negativo));
    sin_control = producto("Hielo", ", no_controla_stock", ", 1");
    sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(sin_control));
    producto("Retirado");
    sql("UPDATE productos SET activo = 0 WHERE nombre = 'Retirado'");
  }
};

TEST_F(GridTactil, PaginasDanLaMismaListaQueLaLecturaEntera) {
  const json filtros[] = {
      json::object(),
      {{"categoriaId", bebidas}},
      {{"categoriaId", snacks}},
      {{"sinStock", true}},
      {{"ocultarSinStock", true}},
      {{"categoriaId", snacks}, {"sinStock", true}},
      {{"texto", "cola"}},
      {{"texto", "COLA"}, {"categoriaId", bebidas}},
      {{"texto", "b"}, {"ocultarSinStock", true}},
      {{"texto", "crujiente"}},
      {{"texto", "%"}},
  };
  for (const auto& f : filtros) {
    auto entera = ids(ok("listar_productos_tactil", f));
    std::set<int64_t> unicos(entera.begin(), entera.end());
    EXPECT_EQ(unicos.size(), entera.size()) << f.dump();
    for (int64_t limite : {1, 2, 3, 5, 100}) EXPECT_EQ(por_paginas(f, limite), entera) << f.dump() << " de " << limite;
  }
}

TEST_F(GridTactil, FiltrosDeCategoriaYStock) {
  auto con = [&](const json& f) {
    auto l = ids(ok("listar_productos_tactil", f));
    return std::set<int64_t>(l.begin(), l.end());
  };
  const auto todos = con(json::object());
  EXPECT_EQ(todos.size(), 9u + 7u + 6u);  // the product out of service is left out

  // Out of stock: only products that count stock, never combos or services.
  EXPECT_EQ(con({{"sinStock", true}}), (std::set<int64_t>{agotado, negativo}));
  EXPECT_EQ(con({{"sinStock", true}, {"categoriaId", snacks}}), (std::set<int64_t>{negativo}));
  // Hidden out-of-stock products: services and products without stock control stay.
  auto visibles = con({{"ocultarSinStock", true}});
  EXPECT_TRUE(visibles.contains(servicio));
  EXPECT_TRUE(visibles.contains(sin_control));
  for (int64_t fuera : {combo, agotado, negativo}) EXPECT_FALSE(visibles.contains(fuera)) << fuera;
  EXPECT_EQ(visibles.size(), todos.size() - 3);
  // One category.
  for (const auto& p : ok("listar_productos_tactil", {{"categoriaId", bebidas}})) EXPECT_EQ(p["categoria_id"], bebidas);
}

TEST_F(GridTactil, OrdenPorNombreYConTextoPorCoincidencia) {
  auto lista = ok("listar_productos_tactil", json::object());
  for (size_t i = 1; i < lista.size(); ++i) {
    auto a = std::make_pair(lista[i - 1]["nombre"].get<std::string>(), lista[i - 1]["id"].get<int64_t>());
    auto b = std::make_pair(lista[i]["nombre"].get<std::string>(), lista[i]["id"].get<int64_t>());
    EXPECT_LT(a, b);
  }
  // "cola": names that hold it first, then descriptions.
  auto cola = ok("listar_productos_tactil", {{"texto", "cola"}});
  size_t primera_descripcion = 0;
  while (primera_descripcion < cola.size() && cola[primera_descripcion]["nombre"].get<std::string>().find("ola") !=
                                                  std::string::npos)
    ++primera_descripcion;
  EXPECT_EQ(primera_descripcion, 6u + 2u);  // "Cola n" of six, the combo and the one out of stock
  for (size_t i = primera_descripcion; i < cola.size(); ++i)
    EXPECT_EQ(cola[i]["descripcion"], "crujiente cola") << i;
  EXPECT_EQ(cola.size(), 8u + 7u);
}

// A catalogue of thousands of products is never answered whole: without a
// size the reply is the grid's page, and no size asked for goes past the cap.
TEST_F(GridTactil, SinTamanoEsUnaPaginaYNingunaPasaDelTope) {
  // Bulk rows: a large catalogue, only its size matters here.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
         INSERT INTO productos (nombre, precio_venta, stock_actual, activo) SELECT 'Masivo ' || i, 1, 5, 1 FROM n)");
  EXPECT_EQ(ok("listar_productos_tactil", json::object()).size(), 60u);
  EXPECT_EQ(ok("listar_productos_tactil", {{"texto", "masivo"}}).size(), 60u);
  EXPECT_EQ(ok("listar_productos_tactil", {{"limite", 100000}}).size(), 500u);
  EXPECT_EQ(ok("listar_productos_tactil", {{"limite", 0}}).size(), 1u);
}

TEST_F(GridTactil, PaginaTrasUnProductoQueYaNoCoincideTermina) {
  auto primera = ok("listar_productos_tactil", {{"texto", "cola"}, {"limite", 2}});
  ASSERT_EQ(primera.size(), 2u);
  sql("UPDATE productos SET nombre = 'Otra cosa', descripcion = NULL WHERE id = " +
      std::to_string(primera.back()["id"].get<int64_t>()));
  auto despues = ok("listar_productos_tactil", {{"texto", "cola"}, {"limite", 2},
                                                {"despuesNombre", primera.back()["nombre"]},
                                                {"despuesId", primera.back()["id"]}});
  EXPECT_TRUE(despues.empty()) << despues.dump();
}

TEST_F(GridTactil, LecturaPorCategoriaUsaElIndiceSinOrdenarAparte) {
  auto plan = [&](const std::string& q) {
    std::string out;
    auto db = ctx_.db->lock();
    auto st = db->prepare("EXPLAIN QUERY PLAN " + q);
    while (st.step()) out += st.text(3) + "\n";
    return out;
  };
  auto p = plan(R"(SELECT p.id FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
                   WHERE p.activo = 1 AND p.categoria_id = 1 AND (p.nombre, p.id) > ('a', 1)
                   ORDER BY p.nombre, p.id LIMIT 60)");
  EXPECT_NE(p.find("idx_pos_productos_categoria_nombre"), std::string::npos) << p;
  EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
  auto q = plan(R"(SELECT p.id FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
                   WHERE p.activo = 1 AND (p.nombre, p.id) > ('a', 1) ORDER BY p.nombre, p.id LIMIT 60)");
  EXPECT_NE(q.find("idx_productos_nombre"), std::string::npos) << q;
  EXPECT_EQ(q.find("TEMP B-TREE"), std::string::npos) << q;
}


// ---------------------------------------------------------------- catalogue screen

// The catalogue screen's list: filtered, searched and sorted by the back end,
// a page at a time after the last row of the page before.
class CatalogoPorPaginas : public GridTactil {
 protected:
  // The cursor of `orden` after row `f`.
  static json despues_de(const std::string& orden, const json& f) {
    json d = {{"despuesId", f["id"]}};
    if (orden.starts_with("nombre")) d["despuesNombre"] = f["nombre"];
    else if (orden.starts_with("precio")) d["despuesNumero"] = f["precio_venta"];
    else if (orden.starts_with("stock")) d["despuesNumero"] = f["stock_actual"];
    return d;
  }
  // Every row of the list for `filtro`, read `limite` at a time.
  std::vector<int64_t> catalogo_por_paginas(json filtro, int64_t limite) {
    std::vector<int64_t> out;
    filtro["limite"] = limite;
    const std::string orden = filtro.value("orden", "nombre_asc");
    for (int vuelta = 0; vuelta < 1000; ++vuelta) {
      auto pagina = ok("listar_productos_catalogo", filtro);
      EXPECT_LE(static_cast<int64_t>(pagina.size()), limite);
      for (const auto& p : pagina) out.push_back(p["id"].get<int64_t>());
      if (static_cast<int64_t>(pagina.size()) < limite) return out;
      filtro.update(despues_de(orden, pagina.back()));
    }
    ADD_FAILURE() << "la lectura por páginas no termina";
    return out;
  }
  // Whether `lista` is in the order `orden` names, the id cutting ties.
  static bool en_orden(const json& lista, const std::string& orden) {
    auto clave = [&](const json& f) -> std::pair<json, int64_t> {
      const int64_t id = f["id"].get<int64_t>();
      if (orden.starts_with("nombre")) return {f["nombre"], id};
      if (orden.starts_with("precio")) return {f["precio_venta"], id};
      if (orden.starts_with("stock")) return {f["stock_actual"], id};
      return {json(0), id};
    };
    const bool desc = orden.ends_with("_desc") || orden == "recientes";
    for (size_t i = 1; i < lista.size(); ++i) {
      auto a = clave(lista[i - 1]), b = clave(lista[i]);
      if (desc ? !(b < a) : !(a < b)) return false;
    }
    return true;
  }
};

// Under every sort and filter, page after page gives the rows one large page
// gives, each once, in the sort's order, and only the products in service.
TEST_F(CatalogoPorPaginas, CadaOrdenYFiltroSeLeePorPaginasComoEntero) {
  // Prices and stocks repeat, so a page may end between equal values.
  sql("UPDATE productos SET precio_venta = 1 + id % 3, stock_actual = id % 4 WHERE es_servicio = 0 AND id % 2 = 0");
  const std::vector<std::string> ordenes = {"nombre_asc", "nombre_desc", "precio_asc", "precio_desc",
                                            "stock_asc",  "stock_desc",  "recientes"};
  const json filtros[] = {json::object(), {{"categoriaId", bebidas}}, {{"texto", "cola"}}, {{"tipo", "SIN_STOCK"}},
                          {{"texto", "papas"}, {"categoriaId", snacks}, {"tipo", "SIMPLE"}}};
  for (const auto& orden : ordenes)
    for (const auto& f : filtros) {
      json filtro = f;
      filtro["orden"] = orden;
      SCOPED_TRACE(filtro.dump());
      json entero = filtro;
      entero["limite"] = 500;
      const auto todo = ok("listar_productos_catalogo", entero);
      EXPECT_TRUE(en_orden(todo, orden));
      EXPECT_EQ(catalogo_por_paginas(filtro, 3), ids(todo));
      EXPECT_EQ(catalogo_por_paginas(filtro, 1), ids(todo));
      for (const auto& p : todo) EXPECT_NE(p["nombre"], "Retirado");
    }
  EXPECT_EQ(ok("listar_productos_catalogo", {{"limite", 500}}).size(),
            static_cast<size_t>(sql_int("SELECT COUNT(*) FROM productos WHERE activo = 1")));
}

// Each kind, the search over name, code, barcode and description (any case,
// its wildcards taken as written) and the category pick their rows.
TEST_F(CatalogoPorPaginas, TiposBusquedaYCategoriaEligenSusFilas) {
  producto("Oferta 50%_off");
  const int64_t vaso = producto("Vaso", ", codigo_barras", ", '7861234'");
  sql("UPDATE productos SET stock_minimo = 8 WHERE id = " + std::to_string(vaso));  // stock 5 under its minimum 8
  auto nombres_de = [&](const json& args) {
    json a = args;
    a["limite"] = 500;
    std::set<std::string> out;
    for (const auto& p : ok("listar_productos_catalogo", a)) out.insert(p["nombre"].get<std::string>());
    return out;
  };
  struct Caso {
    json args;
    std::set<std::string> nombres;
  };
  const std::vector<Caso> casos = {
      {{{"tipo", "SERVICIO"}}, {"Recarga"}},
      {{{"tipo", "COMBO"}}, {"Combo cola"}},
      {{{"tipo", "SIN_STOCK"}}, {"Cola agotada", "Papas rotas"}},
      {{{"tipo", "STOCK_NEGATIVO"}}, {"Papas rotas"}},
      {{{"tipo", "STOCK_BAJO"}}, {"Vaso"}},
      {{{"texto", "CRUJIENTE"}}, {"Papas 0", "Papas 1", "Papas 2", "Papas 3"}},  // description, any case
      {{{"texto", "b4"}}, {"Cola 4"}},                                           // code
      {{{"texto", "7861234"}}, {"Vaso"}},                                        // barcode
      {{{"texto", "  vaso "}}, {"Vaso"}},
      {{{"texto", "50%_"}}, {"Oferta 50%_off"}},
      {{{"texto", "%"}}, {"Oferta 50%_off"}},
      {{{"texto", "retirado"}}, {}},
      {{{"categoriaId", snacks}, {"texto", "rotas"}}, {"Papas rotas"}},
      {{{"categoriaId", bebidas}, {"tipo", "COMBO"}}, {"Combo cola"}},
  };
  for (const auto& c : casos) EXPECT_EQ(nombres_de(c.args), c.nombres) << c.args.dump();
  EXPECT_EQ(nombres_de({{"tipo", "SIMPLE"}}).count("Recarga"), 0u);
  EXPECT_EQ(nombres_de({{"tipo", "SIMPLE"}}).count("Combo cola"), 0u);
  EXPECT_EQ(nombres_de({{"tipo", "SIMPLE"}}).count("Hielo"), 1u);

  // A page without a size holds 100; a size beyond the most is the most.
  for (int i = 0; i < 120; ++i) producto("Relleno " + std::to_string(i));
  EXPECT_EQ(ok("listar_productos_catalogo").size(), 100u);
  EXPECT_LE(ok("listar_productos_catalogo", {{"limite", 100000}}).size(), 500u);

  for (const auto& malo : {json{{"orden", "al_azar"}}, json{{"tipo", "TODO"}}}) {
    auto r = invoke("listar_productos_catalogo", malo);
    ASSERT_FALSE(r.has_value()) << malo.dump();
    EXPECT_EQ(r.error().tipo, TipoError::Invalido) << malo.dump();
  }
}

// Every sort of the list, a page deep in it, walks the index of its sort in
// its order: no sort of the whole catalogue for a page.
TEST_F(CatalogoPorPaginas, CadaOrdenRecorreSuIndice) {
  struct Caso {
    std::string orden, indice;
  };
  const std::vector<Caso> casos = {
      {"nombre_asc", "idx_productos_nombre"},       {"nombre_desc", "idx_productos_nombre"},
      {"precio_asc", "idx_pos_productos_precio"},   {"precio_desc", "idx_pos_productos_precio"},
      {"stock_asc", "idx_pos_productos_stock"},     {"stock_desc", "idx_pos_productos_stock"},
      {"recientes", "INTEGER PRIMARY KEY"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.orden);
    json args = {{"orden", c.orden}, {"limite", 2}};
    const auto primera = ok("listar_productos_catalogo", args);
    ASSERT_EQ(primera.size(), 2u);
    args.update(despues_de(c.orden, primera.back()));
    const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("listar_productos_catalogo", args); });
    size_t leidas = 0;
    for (const auto& q : sentencias) {
      if (q.find("FROM productos p") == std::string::npos) continue;
      ++leidas;
      const std::string plan = plan_de(*ctx_.db, q);
      EXPECT_NE(plan.find(c.indice), std::string::npos) << q << "\n" << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << q << "\n" << plan;
    }
    EXPECT_EQ(leidas, 1u);
  }
}

// The plain listing (a till's copy of the catalogue reads it) comes a page at
// a time by name, and page after page it is the whole catalogue once.
TEST_F(CatalogoPorPaginas, ListadoSimplePorPaginasPorNombre) {
  for (const bool solo_activos : {true, false}) {
    SCOPED_TRACE(solo_activos);
    std::vector<int64_t> vistos;
    json args = {{"soloActivos", solo_activos}, {"limite", 4}};
    json anterior;
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
      auto pagina = ok("listar_productos", args);
      for (const auto& p : pagina) {
        if (!anterior.is_null()) {
          EXPECT_TRUE(std::make_pair(anterior["nombre"], anterior["id"]) < std::make_pair(p["nombre"], p["id"]));
        }
        anterior = p;
        vistos.push_back(p["id"].get<int64_t>());
      }
      if (pagina.size() < 4u) break;
      args["despuesNombre"] = pagina.back()["nombre"];
      args["despuesId"] = pagina.back()["id"];
    }
    EXPECT_EQ(static_cast<int64_t>(vistos.size()),
              sql_int(solo_activos ? "SELECT COUNT(*) FROM productos WHERE activo = 1" : "SELECT COUNT(*) FROM productos"));
    EXPECT_EQ(std::set<int64_t>(vistos.begin(), vistos.end()).size(), vistos.size());
  }
}

}  // namespace
}  // namespace pos::test
