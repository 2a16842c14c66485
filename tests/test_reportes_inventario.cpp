// The inventory reports: the valuation at average or last cost, the valued
// stock with its states, and the kardex of many products or of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/data_dir.hpp"
#include "support/archivos.hpp"
#include "reportes/kardex.hpp"
#include "util/xlsx_reader.hpp"
#include "support/planes_consulta.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesInventario : public ReportesTest {
 protected:
  // A product of the catalogue (crear_producto) coded "C-<nombre>", sold at
  // `precio`, with `stock` units of cost `costo`; `extra` more fields of its
  // record. Its id.
  int64_t articulo(const std::string& nombre, double stock, double costo, double precio,
                   const json& extra = json::object()) {
    json e = {{"codigo", "C-" + nombre}};
    for (const auto& [k, v] : extra.items()) e[k] = v;
    return producto_nuevo(nombre, precio, stock, costo, e);
  }
  // A movement by hand (registrar_movimiento) made at `cuando`: an ENTRADA
  // of `cantidad` units, or an AJUSTE counting `cantidad` on the shelf; a
  // null cost leaves the cost unsaid. Its id.
  int64_t movimiento(int64_t producto_id, const std::string& tipo, double cantidad, const json& costo,
                     const std::string& cuando, const std::string& motivo = "") {
    return a_las(cuando, [&] {
      json a = {{"productoId", producto_id}, {"tipo", tipo}, {"cantidad", cantidad}};
      if (!costo.is_null()) a["costoUnitario"] = costo;
      if (!motivo.empty()) a["motivo"] = motivo;
      ok("registrar_movimiento", a);
      return sql_int("SELECT MAX(id) FROM movimientos_inventario");
    });
  }
  std::string numero_de(int64_t venta_id) {
    return sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(venta_id));
  }
  // The stock movement a sale made of a product.
  int64_t movimiento_de_venta(int64_t venta_id, int64_t producto_id) {
    return sql_int("SELECT id FROM movimientos_inventario WHERE referencia_id = " + std::to_string(venta_id) +
                   " AND producto_id = " + std::to_string(producto_id) + " AND tipo LIKE 'VENTA%'");
  }
  static const json* por_nombre(const json& lista, const std::string& nombre) {
    for (const auto& p : lista)
      if (p["nombre"] == nombre) return &p;
    return nullptr;
  }
};

TEST_F(ReportesInventario, ValuacionPorPromedioOUltimoCosto) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t vacia = categoria_nueva("Vacia");
  // 5 bought at 1.00 and 5 at 2.00: an average of 1.50, a last cost of 2.00.
  const int64_t agua_id = articulo("Agua", 0, 0, 3, {{"categoria_id", bebidas}});
  const int64_t sur = proveedor_nuevo("Distribuidora Sur", "1790012344001");
  for (double costo : {1.0, 2.0}) compra_nueva(sur, agua_id, 5, costo);
  articulo("Botella", 3, 0.1, 0.35);  // no average kept yet: the last cost stands in
  articulo("Chicle", 4, 0, 0.25);     // no cost: no markup to divide by
  // Never valued: nothing on hand, below zero (three sold of none), inactive,
  // a service, not stock-controlled, a combo.
  articulo("Dulce", 0, 1, 2);
  const int64_t esponja = articulo("Esponja", 0, 1, 2);
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(esponja, 3, 2)})));
  articulo("Fideo", 5, 1, 2, {{"activo", false}});
  articulo("Gas", 5, 1, 2, {{"es_servicio", true}});
  articulo("Hielo", 5, 1, 2, {{"no_controla_stock", true}});
  articulo("Inca", 5, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});

  json pmp = ok("reporte_valuacion_inventario");
  EXPECT_EQ(pmp["metodo"], "PMP");
  EXPECT_EQ(pmp["metodo_descripcion"], "Promedio Ponderado Móvil");
  ASSERT_EQ(pmp["productos"].size(), 3u);
  const json& agua = pmp["productos"][0];
  EXPECT_EQ(agua, (json{{"categoria", "Bebidas"}, {"codigo", "C-Agua"}, {"costo_pmp", 1.5}, {"costo_ultimo", 2.0},
                        {"costo_usado", 1.5}, {"id", agua["id"]}, {"margen_pct", 100.0}, {"nombre", "Agua"},
                        {"precio_venta", 3.0}, {"stock", 10.0}, {"utilidad_potencial", 15.0},
                        {"valor_inventario", 15.0}, {"valor_potencial_venta", 30.0}}));
  const json& botella = pmp["productos"][1];
  EXPECT_TRUE(botella["categoria"].is_null());
  EXPECT_EQ(botella["costo_pmp"].get<double>(), 0.1);
  EXPECT_EQ(botella["valor_inventario"].get<double>(), 0.3);  // 3 x 0.1 to the cent
  EXPECT_EQ(botella["valor_potencial_venta"].get<double>(), 1.05);
  EXPECT_EQ(botella["utilidad_potencial"].get<double>(), 0.75);
  EXPECT_EQ(botella["margen_pct"].get<double>(), 250.0);
  const json& chicle = pmp["productos"][2];
  EXPECT_EQ(chicle["valor_inventario"].get<double>(), 0.0);
  EXPECT_EQ(chicle["margen_pct"].get<double>(), 0.0);
  EXPECT_EQ(pmp["totales"], (json{{"items", 3}, {"margen_pct", 109.48}, {"unidades", 17.0}, {"utilidad_potencial", 16.75},
                                  {"valor_inventario", 15.3}, {"valor_potencial_venta", 32.05}}));

  struct Caso {
    json args;
    std::string metodo;
    double valor;
  };
  const std::vector<Caso> casos = {
      {{{"metodo", "ultimo"}}, "ULTIMO", 20.3},
      {{{"metodo", "ULTIMO"}}, "ULTIMO", 20.3},
      {{{"metodo", "pmp"}}, "PMP", 15.3},
      {{{"metodo", "FIFO"}}, "PMP", 15.3},
      {{{"metodo", nullptr}}, "PMP", 15.3},
  };
  for (const auto& c : casos) {
    json r = ok("reporte_valuacion_inventario", c.args);
    EXPECT_EQ(r["metodo"], c.metodo) << c.args.dump();
    EXPECT_EQ(r["totales"]["valor_inventario"].get<double>(), c.valor) << c.args.dump();
  }
  json ultimo = ok("reporte_valuacion_inventario", {{"metodo", "Ultimo"}});
  EXPECT_EQ(ultimo["metodo_descripcion"], "Último precio de compra");
  EXPECT_EQ(ultimo["productos"][0]["costo_usado"].get<double>(), 2.0);
  EXPECT_EQ(ultimo["productos"][0]["margen_pct"].get<double>(), 50.0);

  json de_bebidas = ok("reporte_valuacion_inventario", {{"categoriaId", bebidas}});
  ASSERT_EQ(de_bebidas["productos"].size(), 1u);
  EXPECT_EQ(de_bebidas["totales"]["valor_inventario"].get<double>(), 15.0);
  json sin = ok("reporte_valuacion_inventario", {{"categoriaId", vacia}});
  EXPECT_EQ(sin["productos"], json::array());
  EXPECT_EQ(sin["totales"], (json{{"items", 0}, {"margen_pct", 0.0}, {"unidades", 0.0}, {"utilidad_potencial", 0.0},
                                  {"valor_inventario", 0.0}, {"valor_potencial_venta", 0.0}}));

  EXPECT_NE(err("reporte_valuacion_inventario", {{"metodo", 1}}).find("«metodo"), std::string::npos);
  EXPECT_NE(err("reporte_valuacion_inventario", {{"categoriaId", "1"}}).find("«categoriaId"), std::string::npos);
  sesion_como(5, "Caja", "CAJERO");
  EXPECT_EQ(err("reporte_valuacion_inventario"), "No tiene permiso para ver reportes");
  EXPECT_EQ(err("reporte_inventario_valorizado"), "No tiene permiso para ver reportes");
}

// The valuation answers a page of products by name (same names by id), each
// page after the product the last one ended on, with the figures of every
// valued product on each page; its export is the whole valuation.
TEST_F(ReportesInventario, ValuacionEnPaginasConLasCifrasDeTodo) {
  const int64_t bebidas = categoria_nueva("Bebidas");
  std::vector<std::string> nombres;
  for (int i = 0; i < 7; ++i) {
    const std::string nombre = i == 4 ? "Producto 3" : "Producto " + std::to_string(i);  // two share a name
    json extra{{"codigo", "V-" + std::to_string(i)}};
    if (i % 2 == 0) extra["categoria_id"] = bebidas;
    articulo(nombre, 2, 1, 3, extra);
    nombres.push_back(nombre);
  }
  std::sort(nombres.begin(), nombres.end());
  struct Caso {
    json args;
    size_t productos;  // valued products of the filter
    int64_t limite;
  };
  const Caso casos[] = {
      {json::object(), 7, 3},
      {{{"metodo", "ULTIMO"}}, 7, 2},
      {{{"categoriaId", bebidas}}, 4, 3},
      {json::object(), 7, 7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.dump() + " de " + std::to_string(c.limite));
    json args = c.args;
    args["limite"] = c.limite;
    const json todo = ok("reporte_valuacion_inventario", c.args);
    ASSERT_EQ(todo["productos"].size(), c.productos);
    EXPECT_FALSE(todo["hay_mas"].get<bool>());
    std::vector<json> leidos;
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
      const json r = ok("reporte_valuacion_inventario", args);
      EXPECT_EQ(r["totales"], todo["totales"]);
      EXPECT_LE(r["productos"].size(), static_cast<size_t>(c.limite));
      for (const auto& p : r["productos"]) leidos.push_back(p);
      if (!r["hay_mas"].get<bool>()) break;
      EXPECT_EQ(r["productos"].size(), static_cast<size_t>(c.limite));
      args["despuesNombre"] = r["productos"].back()["nombre"];
      args["despuesId"] = r["productos"].back()["id"];
    }
    EXPECT_EQ(json(leidos), todo["productos"]);
  }
  const json primera = ok("reporte_valuacion_inventario", {{"limite", 3}});
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(primera["productos"][i]["nombre"], nombres[i]);
  // A page never holds more than its declared most, whatever is asked.
  EXPECT_EQ(ok("reporte_valuacion_inventario", {{"limite", -1}})["productos"].size(), 7u);

  // The file holds every valued product, whatever page the screen shows.
  EXPECT_EQ(ok("exportar_valuacion_inventario", {{"ruta", "valuacion.csv"}, {"formato", "csv"}}), "7 productos exportados");
  const std::string csv = leer_archivo(carpeta_generados(ctx_.data_dir) / "valuacion.csv");
  for (const auto& n : nombres) EXPECT_NE(csv.find(n), std::string::npos) << csv;
  EXPECT_NE(err("exportar_valuacion_inventario", {{"ruta", "valuacion.doc"}, {"formato", "doc"}}).find("Formato"), std::string::npos);
}

// The average the valuation uses is the one the purchases keep: 10 bought at
// 1.00 and 10 at 3.00 average 2.00, whatever the last price.
TEST_F(ReportesInventario, ElPromedioEsElDeLasCompras) {
  const int64_t sur = proveedor_nuevo("Distribuidora Sur", "1790012344001");
  int64_t p = articulo("Harina", 0, 0, 4);
  for (double precio : {1.0, 3.0})
    ok("registrar_compra", {{"compra", {{"proveedor_id", sur},
                                        {"items", json::array({{{"producto_id", p}, {"cantidad", 10}, {"precio_unitario", precio},
                                                                {"iva_porcentaje", 0}}})},
                                        {"forma_pago", "EFECTIVO"},
                                        {"es_credito", false}}}});
  json pmp = ok("reporte_valuacion_inventario");
  ASSERT_EQ(pmp["productos"].size(), 1u);
  EXPECT_EQ(pmp["productos"][0]["costo_pmp"].get<double>(), 2.0);
  EXPECT_EQ(pmp["productos"][0]["valor_inventario"].get<double>(), 40.0);
  EXPECT_EQ(ok("reporte_valuacion_inventario", {{"metodo", "ULTIMO"}})["totales"]["valor_inventario"].get<double>(), 60.0);

  // Its kardex names the purchase of each receipt.
  json k = ok("reporte_kardex_producto", {{"productoId", p}});
  ASSERT_EQ(k["total_movimientos"], 2);
  for (const auto& m : k["movimientos"]) {
    EXPECT_EQ(m["tipo"], "INGRESO_COMPRA");
    EXPECT_EQ(m["compra_proveedor"], "Distribuidora Sur");
    EXPECT_EQ(m["documento"], "Compra " + m["compra_numero"].get<std::string>());
  }
}

TEST_F(ReportesInventario, InventarioValorizadoConSusEstados) {
  int64_t bebidas = categoria_nueva("Bebidas");
  articulo("Agua", 10, 0.1, 0.35, {{"stock_minimo", 2}, {"categoria_id", bebidas}});
  articulo("Bajo", 5, 1, 2, {{"stock_minimo", 5}});
  articulo("Cero", 0, 1, 2);
  // Three sold of none.
  const int64_t debe_id = articulo("Debe", 0, 1, 2, {{"stock_minimo", 1}});
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(debe_id, 3, 2)})));
  articulo("Enlatado", 2, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});  // combos are listed here
  articulo("Fuera", 5, 1, 2, {{"activo", false}});
  articulo("Gas", 5, 1, 2, {{"es_servicio", true}});
  articulo("Hielo", 5, 1, 2, {{"no_controla_stock", true}});

  json r = ok("reporte_inventario_valorizado");
  std::vector<std::string> nombres;
  for (const auto& p : r["productos"]) nombres.push_back(p["nombre"]);
  EXPECT_EQ(nombres, (std::vector<std::string>{"Agua", "Bajo", "Cero", "Debe", "Enlatado"}));
  struct Caso {
    const char* nombre;
    const char* estado;
    double valor_costo;
    double valor_venta;
  };
  for (const Caso& c : std::vector<Caso>{{"Agua", "OK", 1.0, 3.5},
                                         {"Bajo", "BAJO", 5.0, 10.0},
                                         {"Cero", "SIN_STOCK", 0.0, 0.0},
                                         {"Debe", "STOCK_NEGATIVO", 0.0, 0.0},
                                         {"Enlatado", "OK", 2.0, 4.0}}) {
    const json* p = por_nombre(r["productos"], c.nombre);
    ASSERT_NE(p, nullptr) << c.nombre;
    EXPECT_EQ((*p)["estado_stock"], c.estado) << c.nombre;
    EXPECT_EQ((*p)["valor_costo"].get<double>(), c.valor_costo) << c.nombre;
    EXPECT_EQ((*p)["valor_venta"].get<double>(), c.valor_venta) << c.nombre;
    EXPECT_EQ((*p)["utilidad_potencial"].get<double>(), c.valor_venta - c.valor_costo) << c.nombre;
  }
  const json* debe = por_nombre(r["productos"], "Debe");
  EXPECT_EQ((*debe)["stock_actual"].get<double>(), -3.0);
  EXPECT_EQ((*por_nombre(r["productos"], "Agua"))["categoria"], "Bebidas");
  EXPECT_EQ(r["total_productos"], 5);
  EXPECT_EQ(r["total_unidades"].get<double>(), 17.0);
  EXPECT_EQ(r["valor_total_costo"].get<double>(), 8.0);
  EXPECT_EQ(r["valor_total_venta"].get<double>(), 17.5);
  EXPECT_EQ(r["utilidad_potencial"].get<double>(), 9.5);
  EXPECT_EQ(r["productos_sin_stock"], 1);
  EXPECT_EQ(r["productos_stock_bajo"], 1);
  EXPECT_EQ(r["productos_stock_negativo"], 1);

  // The tab's CSV holds every product its filters let through, written by the back end.
  const auto csv = [&](json args) {
    args["ruta"] = "inventario.csv";
    EXPECT_EQ(ok("exportar_inventario_valorizado_csv", args).get<std::string>().find("productos exportados"), 2u);
    std::ifstream f(carpeta_generados(ctx_.data_dir) / "inventario.csv", std::ios::binary);
    std::vector<std::string> lineas;
    for (std::string l; std::getline(f, l);) lineas.push_back(l);
    return lineas;
  };
  const auto todas = csv(json::object());
  ASSERT_EQ(todas.size(), 6u);
  EXPECT_EQ(todas[0], "\xEF\xBB\xBF" "Código;Producto;Categoría;Stock Actual;Stock Mínimo;Precio Costo;Precio Venta;Valor Costo;"
                      "Valor Venta;Utilidad Potencial;Estado Stock");
  EXPECT_EQ(todas[1], "C-Agua;Agua;Bebidas;10;2;0.10;0.35;1.00;3.50;2.50;OK");
  EXPECT_EQ(todas[3], "C-Cero;Cero;;0;0;1.00;2.00;0.00;0.00;0.00;Sin stock");
  // A cell that starts with a minus is written as a text, as every CSV of the system writes it.
  EXPECT_EQ(todas[4], "C-Debe;Debe;;'-3;1;1.00;2.00;0.00;0.00;0.00;⚠ Negativo");
  EXPECT_EQ(csv({{"estadoFiltro", "BAJO"}}),
            (std::vector<std::string>{todas[0], "C-Bajo;Bajo;;5;5;1.00;2.00;5.00;10.00;5.00;Bajo"}));
  EXPECT_EQ(csv({{"categoriaNombre", "Bebidas"}, {"busqueda", "agua"}}), (std::vector<std::string>{todas[0], todas[1]}));
}

// The valued inventory a page at a time: pages read one after the other are
// the one large page, every filter narrows the page and the figures alike
// (the figures sum every product the filter lets through, in cents), and the
// categories to choose from stay whole whatever category is chosen.
TEST_F(ReportesInventario, InventarioValorizadoEnPaginasConLosFiltros) {
  const int64_t bebidas = categoria_nueva("Bebidas");
  const int64_t aseo = categoria_nueva("Aseo");
  categoria_nueva("Vacía");
  for (int i = 0; i < 23; ++i) {
    // Stocks below zero, at zero, at the minimum and above it; costs on half a cent.
    const double stock = (i % 4) * 3.0 - 3.0;
    articulo(fmt::format("Prod {:02}", i), stock, 0.125 + i * 0.01, 0.335 + i,
             {{"stock_minimo", 3}, {"categoria_id", i % 3 == 0 ? json(nullptr) : json(i % 3 == 1 ? bebidas : aseo)}});
  }
  articulo("Prod 99%", 1, 1, 2);  // a wildcard searched as written
  const json todos = ok("reporte_inventario_valorizado", {{"limite", 500}});
  ASSERT_EQ(todos["productos"].size(), 24u);
  EXPECT_EQ(todos["categorias"],
            (json{{{"nombre", "Aseo"}, {"productos", 7}, {"valor_costo", todos["categorias"][0]["valor_costo"]},
                   {"valor_venta", todos["categorias"][0]["valor_venta"]}},
                  {{"nombre", "Bebidas"}, {"productos", 8}, {"valor_costo", todos["categorias"][1]["valor_costo"]},
                   {"valor_venta", todos["categorias"][1]["valor_venta"]}}}));

  struct Caso {
    const char* que;
    json filtro;
  };
  for (const Caso& c : std::vector<Caso>{
           {"sin filtros", json::object()},
           {"todas y todos", {{"categoriaNombre", "TODAS"}, {"estadoFiltro", "TODOS"}, {"busqueda", ""}}},
           {"una categoría", {{"categoriaNombre", "Bebidas"}}},
           {"una categoría sin productos", {{"categoriaNombre", "Vacía"}}},
           {"un estado", {{"estadoFiltro", "STOCK_NEGATIVO"}}},
           {"stock bajo", {{"estadoFiltro", "BAJO"}}},
           {"búsqueda en el código sin mayúsculas", {{"busqueda", "c-prod 1"}}},
           {"un comodín", {{"busqueda", "%"}}},
           {"todo a la vez", {{"categoriaNombre", "Aseo"}, {"estadoFiltro", "OK"}, {"busqueda", "Prod"}}},
       }) {
    json grande = c.filtro;
    grande["limite"] = 500;
    const json uno = ok("reporte_inventario_valorizado", grande);
    EXPECT_FALSE(uno["hay_mas"].get<bool>()) << c.que;
    // Every product the filter lets through, read from the whole list.
    json esperados = json::array();
    for (const auto& p : todos["productos"]) {
      const auto campo = [&](const char* k) { return c.filtro.contains(k) ? c.filtro[k].get<std::string>() : ""; };
      const std::string cat = campo("categoriaNombre"), est = campo("estadoFiltro"), q = a_minusculas(campo("busqueda"));
      if (!cat.empty() && cat != "TODAS" && p["categoria"] != cat) continue;
      if (!est.empty() && est != "TODOS" && p["estado_stock"] != est) continue;
      if (!q.empty() && a_minusculas(p["nombre"].get<std::string>()).find(q) == std::string::npos &&
          a_minusculas(p["codigo"].get<std::string>()).find(q) == std::string::npos)
        continue;
      esperados.push_back(p);
    }
    EXPECT_EQ(uno["productos"], esperados) << c.que;

    json leidos = json::array();
    json args = c.filtro;
    args["limite"] = 4;
    for (int paginas = 0;; ++paginas) {
      ASSERT_LT(paginas, 10) << c.que;
      const json pagina = ok("reporte_inventario_valorizado", args);
      ASSERT_LE(pagina["productos"].size(), 4u) << c.que;
      for (const auto& p : pagina["productos"]) leidos.push_back(p);
      // The figures and the categories are those of the whole filter on every page.
      for (const char* k : {"categorias", "total_productos", "valor_total_costo", "valor_total_venta", "productos_sin_stock"})
        EXPECT_EQ(pagina[k], uno[k]) << c.que << " " << k;
      if (!pagina["hay_mas"].get<bool>()) break;
      args["despuesNombre"] = pagina["productos"].back()["nombre"];
      args["despuesId"] = pagina["productos"].back()["id"];
    }
    EXPECT_EQ(leidos, esperados) << c.que;

    int64_t costo = 0, venta = 0, negativos = 0, bajos = 0, sin_stock = 0;
    double unidades = 0;
    for (const auto& p : esperados) {
      costo += a_centavos(p["valor_costo"].get<double>());
      venta += a_centavos(p["valor_venta"].get<double>());
      unidades += std::max(0.0, p["stock_actual"].get<double>());
      negativos += p["estado_stock"] == "STOCK_NEGATIVO";
      bajos += p["estado_stock"] == "BAJO";
      sin_stock += p["estado_stock"] == "SIN_STOCK";
    }
    EXPECT_EQ(uno["total_productos"], esperados.size()) << c.que;
    EXPECT_EQ(uno["valor_total_costo"].get<double>(), de_centavos(costo)) << c.que;
    EXPECT_EQ(uno["valor_total_venta"].get<double>(), de_centavos(venta)) << c.que;
    EXPECT_EQ(uno["utilidad_potencial"].get<double>(), de_centavos(venta - costo)) << c.que;
    EXPECT_EQ(uno["total_unidades"].get<double>(), unidades) << c.que;
    EXPECT_EQ(uno["productos_stock_negativo"], negativos) << c.que;
    EXPECT_EQ(uno["productos_stock_bajo"], bajos) << c.que;
    EXPECT_EQ(uno["productos_sin_stock"], sin_stock) << c.que;
    // The categories to choose from do not narrow to the one chosen.
    if (!c.filtro.contains("categoriaNombre")) continue;
    json sin_categoria = c.filtro;
    sin_categoria.erase("categoriaNombre");
    EXPECT_EQ(uno["categorias"], ok("reporte_inventario_valorizado", sin_categoria)["categorias"]) << c.que;
  }
  EXPECT_EQ(ok("reporte_inventario_valorizado", {{"busqueda", "%"}})["productos"].size(), 1u);
  EXPECT_EQ(ok("reporte_inventario_valorizado", {{"estadoFiltro", "BAJO"}})["total_productos"], 6);
}

// A page of the valued inventory, with any filter and after any product,
// reads the products through an index in the page's order: nothing sorted.
TEST_F(ReportesInventario, InventarioValorizadoSeLeePorSusIndices) {
  const int64_t bebidas = categoria_nueva("Bebidas");
  const int64_t agua = articulo("Agua", 1, 1, 2, {{"categoria_id", bebidas}});
  for (const json& args : {json::object(), json{{"despuesNombre", "Agua"}, {"despuesId", agua}, {"limite", 1}},
                           json{{"categoriaNombre", "Bebidas"}, {"estadoFiltro", "OK"}, {"busqueda", "a"}}}) {
    const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("reporte_inventario_valorizado", args); });
    ASSERT_FALSE(sentencias.empty());
    // The page is the statement that reads a page's size of products.
    const auto pagina = std::find_if(sentencias.begin(), sentencias.end(),
                                     [](const std::string& s) { return s.find("LIMIT") != std::string::npos; });
    ASSERT_NE(pagina, sentencias.end()) << args.dump();
    const std::string plan = plan_de(*ctx_.db, *pagina);
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << args.dump() << "\n" << *pagina << "\n" << plan;
    EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << args.dump() << "\n" << plan;
  }
}

TEST_F(ReportesInventario, KardexDeVariosProductos) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t aseo = categoria_nueva("Aseo");
  int64_t cola = articulo("Cola", 0, 2.5, 2, {{"categoria_id", bebidas}});
  int64_t jabon = articulo("Jabon", 0, 0.3, 2, {{"categoria_id", aseo}, {"unidad_medida", "KG"}});
  // A fixed combo whose components were never saved: its sale moves no stock
  // and leaves a movement of its own saying so.
  int64_t suelto = articulo("Suelto", 0, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});
  int64_t m1 = movimiento(cola, "ENTRADA", 4, nullptr, "2026-03-01 08:00:00");
  int64_t v = venta_el("2026-03-02 09:00:00", pedido(json::array({linea(cola, 3, 2)})));
  emitida(v, "'001-001-000000012'", "NULL");
  int64_t m2 = movimiento_de_venta(v, cola);
  int64_t m3 = movimiento(jabon, "AJUSTE", 0.1, 0.3, "2026-03-03 09:00:00");
  // A movement no command writes: an adjustment whose reference is a sale's id.
  ajustar("movimientos_inventario", m3, "referencia_id = " + std::to_string(v));
  int64_t m4 = movimiento(jabon, "AJUSTE", 0.3, 0.3, "2026-03-03 09:00:00", "Conteo");
  int64_t m5 = movimiento_de_venta(venta_el("2026-03-04 09:00:00", pedido(json::array({linea(suelto, 1, 2)}))), suelto);
  movimiento(suelto, "ENTRADA", 7, 1, "2026-04-01 09:00:00");

  const json marzo = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}};
  json r = ok("reporte_kardex_multi", marzo);
  std::vector<int64_t> ids;
  for (const auto& m : r["movimientos"]) ids.push_back(m["id"].get<int64_t>());
  // By product (Cola, Jabon, Suelto), each one's oldest first, the lower id first on a tie.
  EXPECT_EQ(ids, (std::vector<int64_t>{m1, m2, m3, m4, m5}));
  EXPECT_FALSE(r["hay_mas"].get<bool>());
  EXPECT_EQ(ok("totales_kardex_multi", marzo),
            (json{{"entradas", 4.3}, {"movimientos", 5}, {"salidas", 3.0},
                  {"valor_entradas", 0.09},  // 0.03 + 0.06, a NULL cost adds nothing
                  {"valor_salidas", 7.5}}));
  // Each product of the page with its figures of the period.
  ASSERT_EQ(r["productos"].size(), 3u);
  EXPECT_EQ(r["productos"][0], (json{{"nombre", "Cola"}, {"producto_id", cola},
                                     {"totales", {{"entradas", 4.0}, {"movimientos", 2}, {"salidas", 3.0},
                                                  {"valor_entradas", 0.0}, {"valor_salidas", 7.5}}}}));
  EXPECT_EQ(r["productos"][1]["totales"]["valor_entradas"].get<double>(), 0.09);
  EXPECT_EQ(r["productos"][2]["producto_id"], suelto);
  // The sale's movement keeps the reason the sale wrote, with the sale's own number.
  const json& venta_mov = r["movimientos"][1];
  EXPECT_EQ(venta_mov, (json{{"cantidad", -3.0}, {"categoria", "Bebidas"}, {"codigo", "C-Cola"}, {"costo_unitario", 2.5},
                             {"fecha", "2026-03-02 09:00:00"}, {"id", m2}, {"motivo", "Venta " + numero_de(v)},
                             {"nombre", "Cola"}, {"producto_id", cola}, {"stock_anterior", 4.0}, {"stock_nuevo", 1.0},
                             {"tipo", "VENTA"}, {"usuario", "ana"}}));
  EXPECT_TRUE(r["movimientos"][2]["motivo"].is_null());  // an adjustment is never read as a sale
  EXPECT_EQ(r["movimientos"][3]["motivo"], "Conteo");
  EXPECT_TRUE(r["movimientos"][4]["categoria"].is_null());

  struct Caso {
    const char* que;
    json args;
    std::vector<int64_t> esperados;
  };
  const std::vector<Caso> casos = {
      {"sin argumentos: todo desde siempre", json::object(), {-1}},
      {"listas vacías no filtran", {{"categorias", json::array()}, {"productos", json::array()}}, {-1}},
      {"listas nulas no filtran", {{"categorias", nullptr}, {"productos", nullptr}}, {-1}},
      {"una categoría", {{"categorias", {bebidas}}}, {m1, m2}},
      {"dos categorías", {{"categorias", {aseo, bebidas}}, {"fechaHasta", "2026-03-31"}}, {m1, m2, m3, m4}},
      {"categoría y producto a la vez", {{"categorias", {aseo, bebidas}}, {"productos", {jabon}}}, {m3, m4}},
      {"productos", {{"productos", {suelto, cola}}, {"fechaDesde", "2026-03-02"}, {"fechaHasta", "2026-03-04"}}, {m2, m5}},
      {"busca en el motivo", {{"busqueda", "conteo"}}, {m4}},
      {"busca en el nombre o el código", {{"busqueda", " c-jab "}}, {m3, m4}},
      {"busca en el motivo que escribe la venta", {{"busqueda", numero_de(v)}}, {m2}},
      {"un comodín se busca tal cual", {{"busqueda", "%"}}, {}},
      {"búsqueda en blanco no filtra", {{"busqueda", "  "}}, {-1}},
  };
  for (const auto& c : casos) {
    json k = ok("reporte_kardex_multi", c.args);
    std::vector<int64_t> got;
    for (const auto& m : k["movimientos"]) got.push_back(m["id"].get<int64_t>());
    const json t = ok("totales_kardex_multi", c.args);
    if (c.esperados == std::vector<int64_t>{-1}) {
      EXPECT_EQ(got.size(), 6u) << c.que;
      EXPECT_EQ(t["movimientos"], 6) << c.que;
    } else {
      EXPECT_EQ(got, c.esperados) << c.que;
      EXPECT_EQ(t["movimientos"], c.esperados.size()) << c.que;  // the figures follow the same filters
    }
  }
  for (const char* comando : {"reporte_kardex_multi", "totales_kardex_multi"})
    EXPECT_NE(err(comando, {{"categorias", json::array({3, "4"})}}).find("«categorias"), std::string::npos)
        << comando;
}

// The export holds every movement of the report's categories and period,
// more than a page of them, in the report's order, whatever the screen
// searched: the raw type, the units as they are, the unit cost rounded half
// up to cents or empty when it was never said. The spreadsheet writes the
// same cells, the PDF is a PDF.
TEST_F(ReportesInventario, KardexDeVariosSeExportaEnteroEnCadaFormato) {
  const int64_t bebidas = categoria_nueva("Bebidas");
  const int64_t aseo = categoria_nueva("Aseo");
  const int64_t cola = articulo("Cola", 0, 1, 2, {{"categoria_id", bebidas}});
  const int64_t jabon = articulo("Jabon", 0, 1, 2, {{"categoria_id", aseo}});
  const int64_t suelto = articulo("Suelto", 0, 1, 2);
  const auto mov = [&](int64_t p, const std::string& resto) {
    sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, "
        "motivo, created_at) VALUES (" + std::to_string(p) + ", " + resto + ")");
  };
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
      "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo, created_at) "
      "SELECT " + std::to_string(cola) + ", 'ENTRADA', 1, i - 1, i, 2.675, 'Carga', "
      "datetime('2026-02-01 08:00:00', '+' || i || ' minutes') FROM n");
  mov(jabon, "'AJUSTE', -0.25, 3, 2.75, NULL, 'Conteo; de fin de mes', '2026-02-10 09:00:00'");
  mov(suelto, "'ENTRADA', 5, 0, 5, 1, NULL, '2026-02-11 09:00:00'");  // of no chosen category
  mov(cola, "'ENTRADA', 1, 0, 1, 1, NULL, '2026-03-01 09:00:00'");     // after the period
  const json filtro = {{"categorias", {aseo, bebidas}}, {"fechaDesde", "2026-02-01"}, {"fechaHasta", "2026-02-28"}};
  ASSERT_EQ(ok("totales_kardex_multi", filtro)["movimientos"], 251);

  const auto args = [&](const char* formato) {
    json a = filtro;
    a["formato"] = formato;
    a["ruta"] = std::string("kardex.") + formato;
    return a;
  };
  EXPECT_EQ(ok("exportar_kardex_multi", args("csv")), "251 movimientos exportados");
  std::ifstream f(carpeta_generados(ctx_.data_dir) / "kardex.csv", std::ios::binary);
  std::vector<std::string> lineas;
  for (std::string l; std::getline(f, l);) lineas.push_back(l);
  ASSERT_EQ(lineas.size(), 252u);
  EXPECT_EQ(lineas[0], "\xEF\xBB\xBF" "Fecha;Producto;Categoría;Tipo;Cantidad;Stock Ant.;Stock Nuevo;Costo Un.;Motivo");
  EXPECT_EQ(lineas[1], "2026-02-01 08:01:00;Cola;Bebidas;ENTRADA;1;0;1;2.68;Carga");
  EXPECT_EQ(lineas[250], "2026-02-01 12:10:00;Cola;Bebidas;ENTRADA;1;249;250;2.68;Carga");
  // A cell that starts with a minus is written as a text, as every CSV of the system writes it.
  EXPECT_EQ(lineas[251], "2026-02-10 09:00:00;Jabon;Aseo;AJUSTE;'-0.25;3;2.75;;\"Conteo; de fin de mes\"");
  // No category chosen: every product's movements of the period.
  json todas = args("csv");
  todas.erase("categorias");
  EXPECT_EQ(ok("exportar_kardex_multi", todas), "252 movimientos exportados");

  EXPECT_EQ(ok("exportar_kardex_multi", args("xlsx")), "251 movimientos exportados");
  const auto hoja = leer_hoja_calculo((carpeta_generados(ctx_.data_dir) / "kardex.xlsx").string());
  ASSERT_TRUE(hoja) << hoja.error().texto();
  std::vector<std::string> textos;
  for (const auto& fila : *hoja)
    for (const auto& c : fila) textos.push_back(c.tipo == CeldaHoja::Tipo::Numero ? decimal_corto(c.numero) : c.texto);
  for (const char* t : {"Kardex Multi-producto", "2026-02-01 a 2026-02-28", "Costo Un.", "Conteo; de fin de mes", "-0.25", "2.68"})
    EXPECT_NE(std::find(textos.begin(), textos.end(), t), textos.end()) << t;
  EXPECT_EQ(std::count(textos.begin(), textos.end(), "Carga"), 250);

  EXPECT_EQ(ok("exportar_kardex_multi", args("pdf")), "251 movimientos exportados");
  std::ifstream pdf(carpeta_generados(ctx_.data_dir) / "kardex.pdf", std::ios::binary);
  std::string inicio(4, '\0');
  pdf.read(inicio.data(), 4);
  EXPECT_EQ(inicio, "%PDF");

  EXPECT_NE(err("exportar_kardex_multi", {{"ruta", "k.doc"}, {"formato", "doc"}}).find("Formato de exportación no válido"),
            std::string::npos);
}

// Pages read one after the other are the one large page; every product's
// figures and the period's are the sum of their movements' values, each
// rounded half up to cents as money is everywhere (a_centavos), on costs
// that fall on half a cent, below it, and units that went out.
TEST_F(ReportesInventario, KardexDeVariosEnPaginasConSusCifras) {
  const int64_t a = articulo("Arena", 0, 1, 2);
  const int64_t b = articulo("Brea", 0, 1, 2);
  const int64_t c = articulo("Cal", 0, 1, 2);
  // Movements for the pages alone: written in bulk, past the commands, at
  // costs no purchase form would round first.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
      "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, created_at) "
      "SELECT CASE i % 3 WHEN 0 THEN " + std::to_string(a) + " WHEN 1 THEN " + std::to_string(b) + " ELSE " +
      std::to_string(c) + " END, 'AJUSTE', CASE WHEN i % 4 = 0 THEN -(i % 7) - 1 ELSE (i % 5) + 0.5 END, 0, 0, "
      "CASE i % 6 WHEN 0 THEN 2.675 WHEN 1 THEN 0.125 WHEN 2 THEN 0.004 WHEN 3 THEN 1.005 WHEN 4 THEN NULL ELSE 0.335 END, "
      // Every tenth on the same second as the one before: the id decides.
      "datetime('2026-02-01', '+' || (i - (i % 10 = 0)) || ' minutes') FROM n");
  const json periodo = {{"fechaDesde", "2026-02-01"}, {"fechaHasta", "2026-02-28"}};
  json grande = periodo;
  grande["limite"] = 500;
  const json todo = ok("reporte_kardex_multi", grande);
  ASSERT_EQ(todo["movimientos"].size(), 90u);
  EXPECT_FALSE(todo["hay_mas"].get<bool>());

  json leidos = json::array();
  std::map<int64_t, json> cifras_en_paginas;
  json args = periodo;
  args["limite"] = 7;
  int paginas = 0;
  for (;;) {
    const json pagina = ok("reporte_kardex_multi", args);
    ++paginas;
    ASSERT_LE(pagina["movimientos"].size(), 7u);
    for (const auto& m : pagina["movimientos"]) leidos.push_back(m);
    for (const auto& p : pagina["productos"]) {
      // A product on two pages carries the same figures on both.
      auto [it, nuevo] = cifras_en_paginas.emplace(p["producto_id"].get<int64_t>(), p["totales"]);
      if (!nuevo) {
        EXPECT_EQ(it->second, p["totales"]);
      }
    }
    if (!pagina["hay_mas"].get<bool>()) break;
    const json& ultimo = pagina["movimientos"].back();
    args["despuesNombre"] = ultimo["nombre"];
    args["despuesProductoId"] = ultimo["producto_id"];
    args["despuesFecha"] = ultimo["fecha"];
    args["despuesId"] = ultimo["id"];
    ASSERT_LT(paginas, 20);
  }
  EXPECT_EQ(paginas, 13);  // 90 movements, 7 a page
  EXPECT_EQ(leidos, todo["movimientos"]);

  struct Suma {
    int64_t movimientos = 0, valor_entradas = 0, valor_salidas = 0;
    double entradas = 0, salidas = 0;
  };
  std::map<int64_t, Suma> por_producto;
  Suma total;
  for (const auto& m : leidos) {
    const double cantidad = m["cantidad"].get<double>();
    const double costo = m["costo_unitario"].is_null() ? 0.0 : m["costo_unitario"].get<double>();
    for (Suma* s : {&total, &por_producto[m["producto_id"].get<int64_t>()]}) {
      s->movimientos += 1;
      const int64_t valor = a_centavos(costo * std::fabs(cantidad));
      if (cantidad > 0) {
        s->entradas += cantidad;
        s->valor_entradas += valor;
      } else {
        s->salidas -= cantidad;
        s->valor_salidas += valor;
      }
    }
  }
  const auto como_json = [](const Suma& s) {
    return json{{"entradas", round_to(s.entradas, 6)}, {"movimientos", s.movimientos}, {"salidas", round_to(s.salidas, 6)},
                {"valor_entradas", de_centavos(s.valor_entradas)}, {"valor_salidas", de_centavos(s.valor_salidas)}};
  };
  EXPECT_EQ(ok("totales_kardex_multi", periodo), como_json(total));
  ASSERT_EQ(cifras_en_paginas.size(), 3u);
  for (const auto& [id, cifras] : cifras_en_paginas) EXPECT_EQ(cifras, como_json(por_producto[id])) << id;

  // Awkward amounts against figures worked out by hand: 2.675 is stored a
  // hair below itself and still rounds up to 2.68, half a cent rounds up, 0.4
  // of a cent rounds to nothing, and going out changes none of it.
  const int64_t d = articulo("Dique", 0, 1, 2);
  for (const auto& [cantidad, costo] : std::vector<std::pair<double, double>>{{1, 2.675}, {1, 0.125}, {1, 0.004},
                                                                             {-1, 0.005}, {-3, 0.335}, {2, 1.0025}})
    sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, "
        "created_at) VALUES (" + std::to_string(d) + ", 'AJUSTE', " + fmt::format("{}", cantidad) + ", 0, 0, " +
        fmt::format("{}", costo) + ", '2026-05-01 10:00:00')");
  EXPECT_EQ(ok("totales_kardex_multi", {{"productos", {d}}}),
            (json{{"entradas", 5.0}, {"movimientos", 6}, {"salidas", 4.0},
                  {"valor_entradas", 4.82},  // 2.68 + 0.13 + 0.00 + 2.01
                  {"valor_salidas", 1.02}}));  // 0.01 + 1.01
  // Without a filter the figures come from the days kept, to the same cent;
  // one of the movements moved to the next day and another deleted leave
  // each day's figures as the movements give them.
  const json dia = {{"fechaDesde", "2026-05-01"}, {"fechaHasta", "2026-05-01"}};
  EXPECT_EQ(ok("totales_kardex_multi", dia), ok("totales_kardex_multi", {{"fechaDesde", "2026-05-01"},
                                                                          {"fechaHasta", "2026-05-01"}, {"productos", {d}}}));
  sql("UPDATE movimientos_inventario SET created_at = '2026-05-02 09:00:00' WHERE producto_id = " + std::to_string(d) +
      " AND costo_unitario = 2.675");
  sql("DELETE FROM movimientos_inventario WHERE producto_id = " + std::to_string(d) + " AND costo_unitario = 0.125");
  for (const char* fecha : {"2026-05-01", "2026-05-02"}) {
    const json en = {{"fechaDesde", fecha}, {"fechaHasta", fecha}};
    json con_producto = en;
    con_producto["productos"] = {d};
    EXPECT_EQ(ok("totales_kardex_multi", en), ok("totales_kardex_multi", con_producto)) << fecha;
  }
  EXPECT_EQ(ok("totales_kardex_multi", {{"fechaDesde", "2026-05-02"}, {"fechaHasta", "2026-05-02"}})["valor_entradas"], 2.68);
}

// The page of the multi-product kardex walks the products by name and each
// one's movements by its own index: no whole table is read and nothing is
// sorted, on the first page and on one after a movement.
TEST_F(ReportesInventario, KardexDeVariosSeLeePorSusIndices) {
  const int64_t p = articulo("Arena", 0, 1, 2);
  movimiento(p, "ENTRADA", 4, 1, "2026-03-01 08:00:00");
  const int64_t m = movimiento(p, "ENTRADA", 4, 1, "2026-03-02 08:00:00");
  movimiento(p, "ENTRADA", 4, 1, "2026-03-03 08:00:00");
  const json periodo = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}, {"busqueda", "a"}};
  json despues = periodo;
  despues.update({{"despuesNombre", "Arena"}, {"despuesProductoId", p}, {"despuesFecha", "2026-03-02 08:00:00"},
                  {"despuesId", m}, {"limite", 1}});
  for (const json& args : {periodo, despues}) {
    std::vector<std::string> sentencias;
    for (const char* comando : {"reporte_kardex_multi", "totales_kardex_multi"}) {
      auto s = sentencias_de(*ctx_.db, [&] { ok(comando, args); });
      sentencias.insert(sentencias.end(), s.begin(), s.end());
    }
    int vistas = 0;
    for (const auto& s : sentencias) {
      if (s.find("movimientos_inventario") == std::string::npos) continue;
      ++vistas;
      const std::string plan = plan_de(*ctx_.db, s);
      EXPECT_FALSE(recorre_entera(plan, "m")) << s << "\n" << plan;
      EXPECT_EQ(plan.find("SCAN p\n"), std::string::npos) << s << "\n" << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << s << "\n" << plan;
    }
    EXPECT_GE(vistas, 3) << args.dump();
  }
  EXPECT_EQ(ok("reporte_kardex_multi", despues)["movimientos"][0]["fecha"], "2026-03-03 08:00:00");
}

TEST_F(ReportesInventario, KardexDeUnProducto) {
  // Five bottles on hand before the month; a pack holds two.
  const int64_t cola = a_las("2026-02-27 08:00:00", [&] { return articulo("Cola", 5, 1.25, 2, {{"unidad_medida", "BOT"}}); });
  const int64_t pack = articulo("Pack", 0, 0, 4);
  componente(pack, cola, 2);
  int64_t cli = cliente("Ana");
  json pedido_factura = pedido(json::array({linea(cola, 1, 10)}));
  pedido_factura["tipo_documento"] = "FACTURA";
  pedido_factura["cliente_id"] = cli;
  int64_t autorizada = venta_el("2026-03-02 09:00:00", pedido_factura);
  // What the tax authority's service answers to the emission (no service here).
  ajustar_venta(autorizada, "estado_sri = 'AUTORIZADA', numero_factura = '001-001-000000012', autorizacion_sri = 'AUT', "
                            "clave_acceso = 'CLAVE'");
  int64_t nota = venta_el("2026-03-03 09:00:00", pedido(json::array({linea(pack, 1, 4)})));
  const int64_t acme = proveedor_nuevo("Acme", "1790012344001");
  const int64_t compra = a_las("2026-03-04 09:00:00", [&] {
    return compra_nueva(acme, cola, 10, 2, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-002-000000045"}});
  });
  const std::string compra_numero = sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(compra));
  int64_t m1 = movimiento_de_venta(autorizada, cola);
  int64_t m2 = movimiento_de_venta(nota, cola);
  int64_t m3 = sql_int("SELECT id FROM movimientos_inventario WHERE tipo = 'INGRESO_COMPRA' AND referencia_id = " +
                       std::to_string(compra));
  // The sales note voided: its pack's two bottles come back.
  a_las("2026-03-05 09:00:00", [&] { anular(nota); });
  int64_t m4 = sql_int("SELECT id FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND referencia_id = " +
                       std::to_string(nota));
  movimiento(cola, "AJUSTE", 15, nullptr, "2026-04-05 09:00:00");
  movimiento(articulo("Otro", 0, 1, 1), "AJUSTE", 1, nullptr, "2026-03-05 09:00:00");

  json r = ok("reporte_kardex_producto", {{"productoId", cola}, {"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  // 5 - 1 - 2 + 10 + 2, counted as 15; the purchase's cost is the last one.
  EXPECT_EQ(r["producto"], (json{{"codigo", "C-Cola"}, {"id", cola}, {"nombre", "Cola"}, {"precio_costo", 2.0},
                                 {"stock_actual", 15.0}, {"unidad_medida", "BOT"}}));
  ASSERT_EQ(r["total_movimientos"], 4);
  const json& anulacion = r["movimientos"][0];
  EXPECT_EQ(anulacion["id"], m4);
  EXPECT_TRUE(anulacion["documento"].is_null());
  EXPECT_TRUE(anulacion["venta_numero"].is_null());
  EXPECT_TRUE(anulacion["costo_unitario"].is_null());
  const json& ingreso = r["movimientos"][1];
  EXPECT_EQ(ingreso["id"], m3);
  EXPECT_EQ(ingreso["documento"], "Compra " + compra_numero + " (Fact. 001-002-000000045)");
  EXPECT_EQ(ingreso["compra_total"].get<double>(), 20.0);
  EXPECT_EQ(ingreso["compra_proveedor"], "Acme");
  EXPECT_EQ(ingreso["motivo"], "Compra " + compra_numero + " - Cola");  // as the purchase wrote it
  EXPECT_EQ(ingreso["referencia_id"], compra);
  EXPECT_EQ(r["movimientos"][2]["id"], m2);
  EXPECT_EQ(r["movimientos"][2]["documento"],
            "Nota de Venta " + numero_de(nota));
  const json& factura = r["movimientos"][3];
  EXPECT_EQ(factura["id"], m1);
  EXPECT_EQ(factura["documento"], "Factura 001-001-000000012");
  EXPECT_EQ(factura["venta_cliente"], "Ana");
  EXPECT_EQ(factura["venta_autorizacion"], "AUT");
  EXPECT_EQ(factura["venta_clave"], "CLAVE");
  EXPECT_EQ(factura["venta_total"].get<double>(), 10.0);
  EXPECT_EQ(factura["venta_tipo_doc"], "FACTURA");
  EXPECT_EQ(factura["venta_estado_sri"], "AUTORIZADA");
  EXPECT_TRUE(factura["compra_numero"].is_null());
  EXPECT_EQ(factura.size(), 23u);

  // With the opening stock of February and the count of April.
  EXPECT_EQ(ok("reporte_kardex_producto", {{"productoId", cola}})["total_movimientos"], 6);
  json vacio = ok("reporte_kardex_producto", {{"productoId", cola}, {"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
  EXPECT_EQ(vacio["movimientos"], json::array());
  EXPECT_EQ(vacio["total_movimientos"], 0);
  EXPECT_EQ(err("reporte_kardex_producto", {{"productoId", 987654}}), "Producto no encontrado");
  EXPECT_NE(err("reporte_kardex_producto", json::object()).find("Falta el campo «productoId»"), std::string::npos);
}

TEST(DocumentoDeMovimiento, EtiquetaSegunLaVentaOLaCompra) {
  using O = std::optional<std::string>;
  struct Caso {
    const char* tipo;
    bool compra;
    DocumentoKardex d;
    O esperado;
  };
  const O no;
  const std::vector<Caso> casos = {
      {"VENTA", false, {"000123", "FACTURA", "AUTORIZADA", "001-001-000000012", no, no}, "Factura 001-001-000000012"},
      {"VENTA", false, {"000123", "NOTA_VENTA", "AUTORIZADA", no, no, no}, "Factura 000123"},
      {"VENTA_COMBO", false, {no, "FACTURA", "AUTORIZADA", no, no, no}, "Factura ?"},
      {"VENTA", false, {"000124", "FACTURA", "PENDIENTE", "001-001-000000013", no, no}, "Factura no autorizada 000124"},
      {"VENTA", false, {"000124", "FACTURA", "autorizada", no, no, no}, "Factura no autorizada 000124"},
      {"VENTA", false, {"000125", "NOTA_VENTA", "NO_APLICA", no, no, no}, "Nota de Venta 000125"},
      {"VENTA", false, {"B-1", "BORRADOR", no, no, no, no}, "Borrador B-1"},
      {"VENTA", false, {"Q-1", "COTIZACION", no, no, no, no}, "Cotización Q-1"},
      {"VENTA", false, {no, no, no, no, no, no}, "Nota de Venta ?"},
      {"venta", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
      {"INGRESO_COMPRA", true, {no, no, no, no, "C-9", "001-002-000000045"}, "Compra C-9 (Fact. 001-002-000000045)"},
      {"INGRESO_COMPRA", true, {no, no, no, no, "C-9", ""}, "Compra C-9 (Fact. )"},
      {"ANULACION_COMPRA", true, {no, no, no, no, "C-9", no}, "Compra C-9"},
      {"INGRESO_COMPRA", true, {no, no, no, no, no, no}, "Compra ?"},
      {"AJUSTE", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
      {"ANULACION_VENTA", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
  };
  for (const auto& c : casos)
    EXPECT_EQ(documento_de_movimiento(c.tipo, c.compra, c.d), c.esperado) << c.tipo << " " << c.d.venta_numero.value_or("-");
}

}  // namespace
}  // namespace pos::test
