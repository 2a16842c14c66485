// Saving a product from its form in one command, and the catalogue screen's
// listing, through the command boundary.
#include "support/productos.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Sends complete product forms through guardar_producto_completo and then reads the tables with
// SQL to see which rows exist. Helper commands first create what a form refers to, such as price
// lists, unit types and component products, because the form carries their ids. The cases cover a
// full save, a refused save that must leave no rows behind, a lot turned into a warning, and an
// update with some parts omitted. The last test checks the rows that listar_productos_catalogo
// returns.
class GuardadoProducto : public PosTest {
 protected:
  GuardadoProducto() { sesion_admin(); }
  int64_t lista(const std::string& nombre) {
    return ok("crear_lista_precio",
              {{"lista", {{"nombre", nombre}, {"es_default", false}, {"activo", true}}}})
        .get<int64_t>();
  }
  // Whatever a test puts in extra goes to producto() with the name, so each test states only the
  // fields it depends on.
  int64_t crear(const std::string& nombre, const json& extra = json::object()) {
    return ok("crear_producto", {{"producto", producto(nombre, extra)}}).get<int64_t>();
  }
  // The default condition "1" is true for every row in SQLite, so the whole table is counted. Both
  // arguments are pasted into the SQL unquoted, so pass only fixed text or numbers.
  int64_t contar(const std::string& tabla, const std::string& donde = "1") {
    return sql_int("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde);
  }
};

TEST_F(GuardadoProducto, NuevoProductoGuardaTodasSusPartesJuntas) {
  int64_t mayorista = lista("Mayorista");
  // The unit type is created first because the unit in the form refers to it by tipo_unidad_id.
  int64_t tipo = ok("crear_tipo_unidad", {{"nombre", "Paca"}, {"abreviatura", "PC24"}, {"factorDefault", 24.0},
                                          {"esAgrupada", true}})
                     .get<int64_t>();
  // The product has no id yet, so the price and presentation rows carry producto_id 0. The queries
  // below look for them under the returned id, which shows that the command replaced the 0.
  json r = ok("guardar_producto_completo",
              {{"producto", producto("Cerveza", {{"stock_actual", 36.0}, {"requiere_caducidad", true},
                                                 {"codigo_barras", "7861234567890"}})},
               {"precios", {{{"lista_precio_id", mayorista}, {"producto_id", 0}, {"precio", 1.8}}}},
               {"unidades", {{{"nombre", "Paca"}, {"abreviatura", "PC24"}, {"factor", 24.0}, {"precio", 30.0},
                              {"es_base", false}, {"tipo_unidad_id", tipo},
                              {"precios_lista", {{{"lista_precio_id", mayorista}, {"precio", 7.5}}}}}}},
               {"presentaciones", {{{"producto_id", 0}, {"nombre", "Jaba x12"}, {"factor", 12.0},
                                    {"precio_costo", 9.0}, {"activo", true}, {"orden", 0}}}},
               {"lotes", {{{"lote", "L-1"}, {"fecha_caducidad", "2030-01-31"}, {"cantidad", 10.0}}}}});
  int64_t id = r["id"].get<int64_t>();
  // No warning is expected because the lot's 10 units fit in the opening stock of 36.
  EXPECT_EQ(r["avisos"], json::array());
  const std::string pid = std::to_string(id);
  EXPECT_EQ(sql_num("SELECT precio FROM precios_producto WHERE producto_id = " + pid), 1.8);
  EXPECT_EQ(sql_text("SELECT nombre FROM unidades_producto WHERE producto_id = " + pid), "Paca");
  EXPECT_EQ(contar("precios_unidad_lista"), 1);
  EXPECT_EQ(sql_num("SELECT factor FROM producto_presentaciones WHERE producto_id = " + pid), 12.0);
  EXPECT_EQ(sql_text("SELECT lote FROM lotes_caducidad WHERE producto_id = " + pid), "L-1");
  // The opening stock must enter the inventory history exactly once, as an INICIAL movement.
  EXPECT_EQ(contar("movimientos_inventario", "producto_id = " + pid + " AND tipo = 'INICIAL'"), 1);
}

TEST_F(GuardadoProducto, FalloDespuesDeLaFilaNoDejaProductoYUnSegundoIntentoNoDuplica) {
  // The component is a real product with stock, so the first case can fail only on its quantity of
  // 0.
  int64_t hijo = crear("Papas", {{"stock_actual", 10.0}});
  // Counted after the component is created, so the expected total already includes it.
  const int64_t antes = contar("productos");
  struct Caso {
    std::string que;
    json args;
    // Left empty when only the refusal matters and not its wording.
    std::string error;
  };
  json combo = producto("Combo", {{"tipo_producto", "COMBO_FIJO"}, {"unidad_medida", "COMBO"}});
  // Built with explicit json::object and json::array so that the shape does not depend on how
  // nlohmann reads nested braces.
  json componente_cero = json::object({{"producto_padre_id", 0}, {"producto_hijo_id", hijo}, {"cantidad", 0.0}});
  // 1e300 is still a finite double, so it reaches the command as a number and has to be refused
  // for its size.
  json precio_enorme = json::object({{"lista_precio_id", 1}, {"producto_id", 0}, {"precio", 1e300}});
  std::vector<Caso> casos;
  casos.push_back({"componente con cantidad 0",
                   json::object({{"producto", combo},
                                 {"combo", json::object({{"grupos", json::array()},
                                                         {"componentes", json::array({componente_cero})}})}}),
                   "Error guardando combo: Componente con cantidad inválida: 0"});
  casos.push_back({"precio de lista fuera de rango",
                   json::object({{"producto", combo}, {"precios", json::array({precio_enorme})}}), ""});
  for (const auto& c : casos) {
    std::string e = err("guardar_producto_completo", c.args);
    if (!c.error.empty()) { EXPECT_EQ(e, c.error) << c.que; }
    EXPECT_EQ(contar("productos"), antes) << c.que;
    // Movements whose product is gone would show that the row was removed without undoing the rest
    // of the save.
    EXPECT_EQ(contar("movimientos_inventario", "producto_id NOT IN (SELECT id FROM productos)"), 0) << c.que;
  }
  // The same form, corrected, saves one product with its structure.
  json bien = {{"producto", combo},
               {"combo", {{"grupos", json::array()},
                          {"componentes", {{{"producto_padre_id", 0}, {"producto_hijo_id", hijo}, {"cantidad", 3.0}}}}}}};
  int64_t id = ok("guardar_producto_completo", bien)["id"].get<int64_t>();
  EXPECT_EQ(contar("productos"), antes + 1);
  EXPECT_EQ(contar("producto_componentes", "producto_padre_id = " + std::to_string(id)), 1);
  // The component has 10 units and each combo takes 3, so 10 / 3 leaves 3 whole combos.
  EXPECT_EQ(ok("stock_combo", {{"productoPadreId", id}}), 3.0);
}

TEST_F(GuardadoProducto, CodigoDeBarrasDuplicadoNoCreaNada) {
  crear("Original", {{"codigo_barras", "123"}});
  const int64_t antes = contar("productos");
  // The blanks around 123 must be trimmed before the comparison, or the copy would count as a
  // different code. The error carries the code and the name of the product that holds it.
  EXPECT_EQ(err("guardar_producto_completo", {{"producto", producto("Copia", {{"codigo_barras", " 123 "}})},
                                               {"precios", json::array()}}),
            "DUPLICATE_BARCODE:123:Original");
  EXPECT_EQ(contar("productos"), antes);
}

TEST_F(GuardadoProducto, LoteQueNoCabeQuedaComoAvisoYElRestoSeGuarda) {
  // Lots are taken in order against a stock of 5: A uses 4 and leaves 1, B asks for 4 and is
  // skipped, and C still fits with 1.
  json r = ok("guardar_producto_completo",
              {{"producto", producto("Leche", {{"stock_actual", 5.0}, {"requiere_caducidad", true}})},
               {"lotes", {{{"lote", "A"}, {"fecha_caducidad", "2030-01-01"}, {"cantidad", 4.0}},
                          {{"lote", "B"}, {"fecha_caducidad", "2030-02-01"}, {"cantidad", 4.0}},
                          {{"lote", "C"}, {"fecha_caducidad", "2030-03-01"}, {"cantidad", 1.0}}}}});
  ASSERT_EQ(r["avisos"].size(), 1u);
  // rfind with position 0 matches only at the start, so this checks the beginning of the warning
  // and leaves its ending free.
  EXPECT_EQ(r["avisos"][0].get<std::string>().rfind("Lote B: No se puede agregar lote: stock actual 5", 0), 0u);
  const std::string pid = std::to_string(r["id"].get<int64_t>());
  EXPECT_EQ(sql_text("SELECT GROUP_CONCAT(lote, ',') FROM (SELECT lote FROM lotes_caducidad WHERE producto_id = " +
                     pid + " ORDER BY lote)"),
            "A,C");
}

TEST_F(GuardadoProducto, ActualizarConListaVaciaQuitaLosPreciosYNoTocaLoQueNoSeEnvia) {
  int64_t mayorista = lista("Mayorista");
  int64_t id = crear("Arroz", {{"stock_actual", 4.0}});
  // The price and the presentation are stored beforehand so that the update has one part to clear
  // and one to leave alone.
  ok("guardar_precios_producto",
     {{"productoId", id}, {"precios", {{{"lista_precio_id", mayorista}, {"producto_id", id}, {"precio", 1.5}}}}});
  ok("guardar_presentaciones_producto",
     {{"productoId", id},
      {"presentaciones", {{{"producto_id", id}, {"nombre", "Saco"}, {"factor", 50.0}, {"activo", true}}}}});
  json p = producto("Arroz grano largo", {{"id", id}, {"stock_actual", 99.0}});
  // An empty array means "remove them", while a missing key means "leave as is". Here precios is
  // empty and presentaciones is not sent.
  ok("guardar_producto_completo", {{"producto", p}, {"precios", json::array()}});
  const std::string pid = std::to_string(id);
  EXPECT_EQ(sql_text("SELECT nombre FROM productos WHERE id = " + pid), "Arroz grano largo");
  EXPECT_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + pid), 4.0);  // stock only moves by kardex
  EXPECT_EQ(contar("precios_producto", "producto_id = " + pid), 0);
  EXPECT_EQ(contar("producto_presentaciones", "producto_id = " + pid), 1);
}

TEST_F(GuardadoProducto, ListadoDelCatalogoLlevaTipoDescripcionYBanderas) {
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Servicios"}, {"activo", true}}}}).get<int64_t>();
  crear("Instalación", {{"es_servicio", true}, {"no_controla_stock", true}, {"categoria_id", cat},
                        {"descripcion", "a domicilio"}});
  crear("Kit", {{"tipo_producto", "COMBO_FLEXIBLE"}, {"imagen", "aGVsbG8="}});
  // An inactive product, which must not appear among the rows.
  crear("Retirado", {{"activo", false}});
  json c = ok("listar_productos_catalogo");
  // One row per product in service, by name.
  ASSERT_EQ(c.size(), 2u);
  // Gathers one field from both rows into an array, so a single comparison checks the values and
  // their order by name.
  auto campo = [&](const char* k) { return json({c[0][k], c[1][k]}); };
  EXPECT_EQ(campo("nombre"), json({"Instalación", "Kit"}));
  EXPECT_EQ(campo("es_servicio"), json({true, false}));
  EXPECT_EQ(campo("no_controla_stock"), json({true, false}));
  EXPECT_EQ(campo("descripcion"), json({"a domicilio", nullptr}));
  EXPECT_EQ(campo("categoria_nombre"), json({"Servicios", nullptr}));
  EXPECT_EQ(campo("tipo_producto"), json({"SIMPLE", "COMBO_FLEXIBLE"}));
  EXPECT_EQ(campo("tiene_imagen"), json({false, true}));
  EXPECT_EQ(campo("precio_venta"), json({2.0, 2.0}));
  // Fixes the number of fields in a row, so adding or dropping one in the listing requires a
  // change here.
  EXPECT_EQ(c[0].size(), 18u);
}

}  // namespace
}  // namespace pos::test
