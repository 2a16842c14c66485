// Combo structure and the stock of fixed combos.
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Runs the combo commands against a test database and checks what they store, list, refuse and
// calculate. Tests create products, build rows with the static helpers and send them through one
// save call, which replaces the parent's whole structure instead of adding to it. Results are read
// back through the listing and stock commands, or with plain SQL where a test needs the stored row
// itself. SQL also sets up states, such as a zero quantity, that the save command refuses.
class Combos : public PosTest {
 protected:
  int64_t producto(const std::string& nombre, const json& extra = json::object()) {
    json p = {{"nombre", nombre},     {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
              {"incluye_iva", false}, {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
              {"es_servicio", false}, {"activo", true}};
    // Keys in extra overwrite the defaults or add to them: stock_actual 4.0 replaces 0.0, while
    // tipo_producto is a new key. A product created without tipo_producto reads back as SIMPLE.
    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  static json comp(int64_t padre, int64_t hijo, double cantidad, const json& extra = json::object()) {
    json c = {{"producto_padre_id", padre}, {"producto_hijo_id", hijo}, {"cantidad", cantidad}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return c;
  }
  // Negative ids are temporary handles: a component sent in the same save names its group by that
  // number, and the stored group gets an id of its own. With nullopt the id key is left out, not
  // sent as null, so no component can refer to the group.
  static json grupo(int64_t padre, const std::string& nombre, std::optional<int64_t> id, int64_t min = 1,
                    int64_t max = 1) {
    json g = {{"producto_padre_id", padre}, {"nombre", nombre}, {"minimo", min}, {"maximo", max}};
    if (id) g["id"] = *id;
    return g;
  }
  // Returns the Result unopened, so a test can assert either success or the exact refusal.
  Result<json> guardar(int64_t padre, json grupos, json componentes) {
    return invoke("guardar_combo_estructura", {{"productoPadreId", padre}, {"grupos", grupos}, {"componentes", componentes}});
  }
};

TEST_F(Combos, ElPrimerComponenteMaloDecideElMensaje) {
  int64_t combo = producto("Combo", {{"tipo_producto", "COMBO_FIJO"}});
  int64_t a = producto("A");
  struct Caso {
    json componentes;
    std::string error;
  };
  // Rows are judged in order, and within a row self-reference comes before quantity. In the first
  // case the zero quantity of row one wins over the self-reference of row two; in the second, one
  // row has both faults and the self-reference is reported.
  const Caso casos[] = {
      {{comp(combo, a, 0), comp(combo, combo, 1)}, "Componente con cantidad inválida: 0"},
      {{comp(combo, combo, 0)}, "Un combo no puede contener a si mismo como componente"},
      {{comp(combo, a, 1), comp(combo, a, -2)}, "Componente con cantidad inválida: -2"},
      {{comp(combo, a, -0.25)}, "Componente con cantidad inválida: -0.25"},
  };
  // A valid structure goes in first, so each refusal below has something it could damage.
  ASSERT_TRUE(guardar(combo, json::array(), {comp(combo, a, 3)}));
  for (const auto& c : casos) {
    auto r = guardar(combo, json::array(), c.componentes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    // Still 3 after each refusal. The third case matters most: its first row is valid with
    // quantity 1, and it must not replace the stored row when the second row fails.
    EXPECT_EQ(sql_num("SELECT cantidad FROM producto_componentes WHERE producto_padre_id = " + std::to_string(combo)), 3);
  }
}

TEST_F(Combos, GruposNuevosYSusComponentes) {
  int64_t combo = producto("Almuerzo", {{"tipo_producto", "COMBO_FLEXIBLE"}});
  int64_t sopa = producto("Sopa", {{"codigo", "S1"}, {"stock_actual", 4.0}});
  int64_t jugo = producto("Jugo", {{"no_controla_stock", true}});
  int64_t pan = producto("Pan", {{"es_servicio", true}});
  ASSERT_TRUE(guardar(combo, {grupo(combo, "Bebida", -2, 3, 1), grupo(combo, "Plato", -1)},
                      {comp(combo, sopa, 1, {{"grupo_id", -1}, {"precio_extra", -3}, {"etiqueta", "  Sopa del día  "}}),
                       comp(combo, jugo, 1, {{"grupo_id", -2}, {"orden", 2}, {"precio_extra", 0.5}, {"etiqueta", "   "}}),
                       comp(combo, jugo, 1, {{"grupo_id", -2}, {"orden", 1}}),
                       comp(combo, pan, 2)}));
  auto grupos = ok("listar_combo_grupos", {{"productoPadreId", combo}});
  ASSERT_EQ(grupos.size(), 2u);
  EXPECT_EQ(grupos[0]["nombre"], "Bebida");  // orden 0 both: by id
  // A minimum of 3 above a maximum of 1 is stored as sent; the save does not compare the two.
  EXPECT_EQ(grupos[0]["minimo"], 3);
  EXPECT_EQ(grupos[0]["maximo"], 1);
  int64_t bebida = grupos[0]["id"].get<int64_t>(), plato = grupos[1]["id"].get<int64_t>();

  auto comps = ok("listar_combo_componentes", {{"productoPadreId", combo}});
  // Jugo appears twice in one group and both rows are kept, since a repeated product is not
  // merged.
  ASSERT_EQ(comps.size(), 4u);
  // Outside any group first, then by group id, then orden.
  EXPECT_TRUE(comps[0]["grupo_id"].is_null());
  EXPECT_EQ(comps[0]["hijo_nombre"], "Pan");
  EXPECT_EQ(comps[0]["hijo_es_servicio"], true);
  EXPECT_EQ(comps[1]["grupo_id"], bebida);
  EXPECT_EQ(comps[1]["orden"], 1);
  EXPECT_EQ(comps[2]["orden"], 2);
  EXPECT_TRUE(comps[2]["etiqueta"].is_null());
  EXPECT_EQ(comps[2]["precio_extra"], 0.5);
  EXPECT_EQ(comps[2]["hijo_no_controla_stock"], true);
  EXPECT_EQ(comps[3]["grupo_id"], plato);
  EXPECT_EQ(comps[3]["etiqueta"], "Sopa del día");
  // Sent as -3: a negative surcharge comes back as 0 and does not make the save fail.
  EXPECT_EQ(comps[3]["precio_extra"], 0.0);
  EXPECT_EQ(comps[3]["hijo_codigo"], "S1");
  EXPECT_EQ(comps[3]["hijo_stock_actual"], 4.0);
  EXPECT_EQ(comps[3]["hijo_requiere_serie"], false);
  // Pins the number of fields per row, so adding or dropping one in the listing has to be
  // reflected here.
  EXPECT_EQ(comps[3].size(), 17u);

  // Saving back what the listings gave keeps every component in its group (under the group's new id).
  ASSERT_TRUE(guardar(combo, grupos, comps));
  auto grupos2 = ok("listar_combo_grupos", {{"productoPadreId", combo}});
  auto comps2 = ok("listar_combo_componentes", {{"productoPadreId", combo}});
  ASSERT_EQ(comps2.size(), 4u);
  // Groups are written anew on each save, so a group id held from before a save is stale
  // afterwards.
  EXPECT_NE(grupos2[0]["id"], bebida);
  EXPECT_EQ(comps2[1]["grupo_id"], grupos2[0]["id"]);
  EXPECT_EQ(comps2[3]["grupo_id"], grupos2[1]["id"]);

  // A component naming a group sent without id fails on the reference; the former structure stays.
  auto r = guardar(combo, {grupo(combo, "Sin id", std::nullopt)}, {comp(combo, sopa, 1, {{"grupo_id", -1}})});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << r.error();
  // Four rows remain, so a failed save must leave the old rows in place even though a successful
  // one replaces them.
  EXPECT_EQ(ok("listar_combo_componentes", {{"productoPadreId", combo}}).size(), 4u);

  // Two empty arrays are a valid save and clear the structure.
  ASSERT_TRUE(guardar(combo, json::array(), json::array()));
  EXPECT_EQ(ok("listar_combo_grupos", {{"productoPadreId", combo}}), json::array());
  EXPECT_EQ(ok("listar_combo_componentes", {{"productoPadreId", combo}}), json::array());
}

TEST_F(Combos, StockDeComboFijo) {
  // One child product: stock is what it has on hand, cantidad what each row takes, and
  // repeticiones how many rows name it.
  struct Fila {
    double stock;
    double cantidad;
    json extra;
    int repeticiones;
  };
  struct Caso {
    std::string nombre;
    std::vector<Fila> filas;
    double esperado;
  };
  // The expected stock is the lowest stock / quantity among the counted children, rounded down: 7
  // / 2 = 3.5 and 5 / 1 = 5 give 3. Rounding goes towards minus infinity, so -1 / 2 = -0.5 gives
  // -1, not 0. Repeated rows are summed before dividing: 10 / (1.5 + 1.5) gives 3, where row by
  // row it would be 6. With no child left to count the answer is 0.
  const Caso casos[] = {
      {"dos componentes", {{7, 2, json::object(), 1}, {5, 1, json::object(), 1}}, 3},
      {"servicio fuera", {{7, 2, json::object(), 1}, {1, 1, {{"es_servicio", true}}, 1}}, 3},
      {"sin control fuera", {{7, 2, json::object(), 1}, {1, 1, {{"no_controla_stock", true}}, 1}}, 3},
      {"todos fuera", {{1, 1, {{"es_servicio", true}}, 1}, {1, 1, {{"no_controla_stock", true}}, 1}}, 0},
      {"sin componentes", {}, 0},
      {"stock negativo", {{-1, 2, json::object(), 1}}, -1},
      // The same product in two rows is taken twice per combo sold: 3 units allow 1 combo.
      {"filas repetidas", {{3, 1, json::object(), 2}}, 1},
      {"filas repetidas fraccion", {{10, 1.5, json::object(), 2}}, 3},
  };
  for (const auto& c : casos) {
    int64_t combo = producto("Combo " + c.nombre, {{"tipo_producto", "COMBO_FIJO"}});
    json comps = json::array();
    for (const auto& f : c.filas) {
      int64_t hijo = producto("H", f.extra);
      sql("UPDATE productos SET stock_actual = " + std::to_string(f.stock) + " WHERE id = " + std::to_string(hijo));
      // Repeats the same child id; a new product per row would have its own stock and not test the
      // summing.
      for (int i = 0; i < f.repeticiones; ++i) comps.push_back(comp(combo, hijo, f.cantidad));
    }
    ASSERT_TRUE(guardar(combo, json::array(), comps)) << c.nombre;
    EXPECT_EQ(ok("stock_combo", {{"productoPadreId", combo}}), c.esperado) << c.nombre;
    auto info = ok("info_combo_resumen", {{"productoId", combo}});
    // total_componentes counts rows, including services and repeats, so it can exceed the number
    // of products that limit the stock.
    EXPECT_EQ(info, json({{"tipo_producto", "COMBO_FIJO"}, {"es_combo", true}, {"stock_calculado", c.esperado},
                          {"total_componentes", static_cast<int64_t>(comps.size())}}))
        << c.nombre;
  }
  // A row with quantity 0 (written by other means) is skipped, not divided by.
  int64_t combo = producto("Cero", {{"tipo_producto", "COMBO_FIJO"}});
  int64_t h = producto("H0", {{"stock_actual", 4.0}});
  sql("INSERT INTO producto_componentes (producto_padre_id, producto_hijo_id, cantidad) VALUES (" + std::to_string(combo) +
      ", " + std::to_string(h) + ", 0)");
  // With its one row skipped the combo counts as empty: 0, despite 4 units of the child on hand.
  EXPECT_EQ(ok("stock_combo", {{"productoPadreId", combo}}), 0.0);
}

TEST_F(Combos, ResumenDeOtrosTipos) {
  int64_t flex = producto("Flex", {{"tipo_producto", "COMBO_FLEXIBLE"}});
  int64_t simple = producto("Simple");
  int64_t h = producto("H", {{"stock_actual", 5.0}});
  ASSERT_TRUE(guardar(flex, json::array(), {comp(flex, h, 1), comp(flex, h, 1)}));
  // Null means that no stock is calculated for this type, unlike the 0 of a fixed combo that
  // cannot be made.
  EXPECT_TRUE(ok("stock_combo", {{"productoPadreId", flex}}).is_null());
  EXPECT_EQ(ok("info_combo_resumen", {{"productoId", flex}}),
            json({{"tipo_producto", "COMBO_FLEXIBLE"}, {"es_combo", true}, {"stock_calculado", nullptr}, {"total_componentes", 2}}));
  EXPECT_TRUE(ok("stock_combo", {{"productoPadreId", simple}}).is_null());
  EXPECT_EQ(ok("info_combo_resumen", {{"productoId", simple}}),
            json({{"tipo_producto", "SIMPLE"}, {"es_combo", false}, {"stock_calculado", nullptr}, {"total_componentes", 0}}));
  // An unknown id is an error, kept apart from the null of a product that exists but is not a
  // fixed combo.
  EXPECT_EQ(err("stock_combo", {{"productoPadreId", 999}}), "Producto no encontrado");
  EXPECT_EQ(err("info_combo_resumen", {{"productoId", 999}}), "Producto no encontrado");
  // Records are read by the record rules: an integer field refuses 1.0.
  EXPECT_NE(err("guardar_combo_estructura", {{"productoPadreId", flex},
                                             {"grupos", {{{"producto_padre_id", flex}, {"nombre", "G"}, {"minimo", 1.0}, {"maximo", 1}}}},
                                             {"componentes", json::array()}})
                .find("«grupos"),
            std::string::npos);
}

}  // namespace
}  // namespace pos::test
