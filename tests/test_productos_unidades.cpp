// Unit types, the sale units of a product and its presentations.
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Runs the unit and presentation commands through the fixture and reads the rows with SQL where
// the reply does not show enough. Both save commands take the product's whole list, so the tests
// send a list, read it back, then send an altered or faulty one. Units are replaced by new rows at
// each save, while presentations sent with their id keep theirs. The last test draws on all three
// sources at once: presentations, product units and unit types.
class Unidades : public PosTest {
 protected:
  // Two calls give two products with the same data and different ids, which the suggestions test
  // uses to count one presentation twice.
  int64_t producto() {
    json p = {{"nombre", "Cerveza"},  {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
              {"incluye_iva", false}, {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
              {"es_servicio", false}, {"activo", true}};
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  // Keys in `extra` are copied last, so they add to the defaults or replace them. `producto_id`
  // stays 0 on purpose: the save takes the product from `productoId`.
  static json pres(const std::string& nombre, double factor, const json& extra = json::object()) {
    json p = {{"producto_id", 0}, {"nombre", nombre}, {"factor", factor}};
    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
    return p;
  }
};

TEST_F(Unidades, CatalogoDeTiposDeUnidad) {
  std::vector<std::string> nombres;
  for (const auto& t : ok("listar_tipos_unidad")) nombres.push_back(t["nombre"].get<std::string>());
  // The order is part of the check. It holds two alphabetical runs, Caja to Unidad and Blister to
  // Sixpack, so the name alone does not decide it.
  EXPECT_EQ(nombres, (std::vector<std::string>{"Caja", "Kilogramo", "Libra", "Litro", "Metro", "Unidad", "Blister",
                                               "Caja (24 und)", "Doce Pack", "Docena", "Jaba", "Media docena", "Paquete",
                                               "Sixpack"}));
  // Both texts are trimmed and the abbreviation is put in capitals, "ñ" included. The factor and
  // the grouped flag are left out, which gives 1.0 and 0.
  int64_t id = ok("crear_tipo_unidad", {{"nombre", "  Fardo "}, {"abreviatura", " fdñ "}}).get<int64_t>();
  EXPECT_EQ(sql_text("SELECT nombre || '|' || abreviatura || '|' || factor_default || '|' || es_agrupada FROM tipos_unidad "
                     "WHERE id = " + std::to_string(id)),
            "Fardo|FDÑ|1.0|0");
  EXPECT_NE(err("crear_tipo_unidad", {{"nombre", "Unidad"}, {"abreviatura", "U"}}).find("Ya existe una unidad con ese nombre."),
            std::string::npos);
  // The check for a repeated name tells capitals from small letters: "Unidad" was refused above,
  // "unidad" is accepted.
  ok("crear_tipo_unidad", {{"nombre", "unidad"}, {"abreviatura", "u"}});
  int64_t doce = sql_int("SELECT id FROM tipos_unidad WHERE nombre = 'Doce Pack'");
  ok("actualizar_tipo_unidad", {{"id", doce}, {"nombre", "Doce Pack"}, {"abreviatura", "12pk"}});
  // The update sent neither factor nor grouped flag, and the row ends with 1.0 and 0, the values a
  // creation gives without them.
  EXPECT_EQ(sql_text("SELECT abreviatura || '|' || factor_default || '|' || es_agrupada FROM tipos_unidad WHERE id = " +
                     std::to_string(doce)),
            "12PK|1.0|0");
  auto t = ok("listar_tipos_unidad")[0];
  // Comparing the whole object also catches a key added or lost. The id is copied from the reply
  // because its value is not fixed here.
  EXPECT_EQ(t, json({{"id", t["id"]}, {"nombre", "Caja"}, {"abreviatura", "CJ"}, {"factor_default", 1.0}, {"es_agrupada", false}}));
  // A type that a product unit names cannot be deleted.
  int64_t p = producto();
  ok("guardar_unidades_producto", {{"productoId", p}, {"unidades", {{{"nombre", "Caja"}, {"tipo_unidad_id", id}}}}});
  EXPECT_NE(err("eliminar_tipo_unidad", {{"id", id}}).find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos);
  ok("eliminar_tipo_unidad", {{"id", doce}});
  // Deleting an id that does not exist is no error.
  ok("eliminar_tipo_unidad", {{"id", 9999}});
}

TEST_F(Unidades, GuardarYListarUnidadesDeUnProducto) {
  int64_t p = producto();
  int64_t may = ok("crear_lista_precio", {{"lista", {{"nombre", "May"}, {"es_default", false}, {"activo", true}}}}).get<int64_t>();
  // Five entries go in and three units come out: the blank name and the plain text are skipped
  // without stopping the save.
  ok("guardar_unidades_producto",
     {{"productoId", p},
      {"unidades",
       {{{"nombre", "   "}},
        {{"nombre", " Caja "}, {"factor", 12}},
        "no es objeto",
        {{"nombre", "Six"}, {"factor", "6"}, {"precio", 5.5}, {"es_base", 1}, {"abreviatura", " 6p "},
         {"precios_lista", {{{"lista_precio_id", may}, {"precio", 5}}, {{"lista_precio_id", 0}, {"precio", 4}},
                            {{"lista_precio_id", may}, {"precio", 0}}, {{"lista_precio_id", 777}, {"precio", 3}}}}},
        {{"nombre", "Base"}, {"es_base", true}, {"factor", 1}, {"tipo_unidad_id", 1.5}}}}});
  auto u = ok("listar_unidades_producto", {{"productoId", p}});
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0]["nombre"], "Caja");
  EXPECT_EQ(u[0]["orden"], 1);  // the blank entry used position 0
  EXPECT_EQ(u[0]["factor"], 12.0);
  EXPECT_TRUE(u[0]["abreviatura"].is_null());
  EXPECT_EQ(u[0]["es_base"], false);
  EXPECT_EQ(u[1]["nombre"], "Six");
  EXPECT_EQ(u[1]["factor"], 1.0);  // a factor sent as text counts as absent
  // `es_base` was sent as the number 1, and only a real boolean counts.
  EXPECT_EQ(u[1]["es_base"], false);
  // A unit's abbreviation is stored as sent, blanks included, unlike that of a unit type.
  EXPECT_EQ(u[1]["abreviatura"], " 6p ");
  EXPECT_TRUE(u[1]["tipo_unidad_id"].is_null());
  // One of the four prices sent is kept. List 0, price 0 and list 777, which does not exist, are
  // dropped without an error.
  EXPECT_EQ(u[1]["precios_lista"], json::parse(R"([{"lista_precio_id":)" + std::to_string(may) + R"(,"precio":5.0}])"));
  EXPECT_EQ(u[2]["es_base"], true);
  // The type was sent as 1.5, which is not a whole number, so it counts as absent.
  EXPECT_TRUE(u[2]["tipo_unidad_id"].is_null());
  // A type id of 0 names no unit type: the database refuses it and the save changes nothing.
  EXPECT_NE(err("guardar_unidades_producto", {{"productoId", p}, {"unidades", {{{"nombre", "X"}, {"tipo_unidad_id", 0}}}}})
                .find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."),
            std::string::npos);
  EXPECT_EQ(ok("listar_unidades_producto", {{"productoId", p}}).size(), 3u);
  // One written with 0 by other means is listed without a type.
  sql("PRAGMA foreign_keys = OFF; UPDATE unidades_producto SET tipo_unidad_id = 0 WHERE nombre = 'Six'; PRAGMA foreign_keys = ON;");
  EXPECT_TRUE(ok("listar_unidades_producto", {{"productoId", p}})[1]["tipo_unidad_id"].is_null());
  // Keys in ascending byte order.
  std::vector<std::string> claves;
  for (auto it = u[0].begin(); it != u[0].end(); ++it) claves.push_back(it.key());
  EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end()));
  EXPECT_EQ(claves.size(), 10u);

  // A bad factor stops the save and leaves the former units (one transaction).
  EXPECT_EQ(err("guardar_unidades_producto",
                {{"productoId", p}, {"unidades", {{{"nombre", "Ok"}, {"factor", 2}}, {{"nombre", " Mala "}, {"factor", 0}}}}}),
            "Factor inválido para  Mala ");
  // "Ok" was valid and came before the bad entry, yet it was not stored either: that would have
  // left one unit, not three.
  EXPECT_EQ(ok("listar_unidades_producto", {{"productoId", p}}).size(), 3u);
  // Saving back the listed units gives them new ids.
  int64_t viejo = u[0]["id"].get<int64_t>();
  // `u` was read before the type of "Six" was forced to 0, so it still carries null there and the
  // foreign key accepts it.
  ok("guardar_unidades_producto", {{"productoId", p}, {"unidades", u}});
  auto u2 = ok("listar_unidades_producto", {{"productoId", p}});
  ASSERT_EQ(u2.size(), 3u);
  EXPECT_NE(u2[0]["id"], viejo);
  EXPECT_EQ(u2[1]["precios_lista"].size(), 1u);
  ok("guardar_unidades_producto", {{"productoId", p}, {"unidades", json::array()}});
  EXPECT_EQ(ok("listar_unidades_producto", {{"productoId", p}}), json::array());
  // The prices per list go away with their units.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM precios_unidad_lista"), 0);
  EXPECT_NE(err("guardar_unidades_producto", {{"productoId", p}, {"unidades", "x"}}).find("«unidades"),
            std::string::npos);
}

TEST_F(Unidades, PresentacionesSeReemplazanEnUnaTransaccion) {
  int64_t p = producto();
  auto r = ok("guardar_presentaciones_producto",
              {{"productoId", p},
               {"presentaciones", {pres(" Jaba x12 ", 12, {{"codigo_barras", " 789 "}, {"precio_costo", 10.5}}),
                                   pres("Six", 6, {{"activo", false}, {"codigo_barras", "  "}}), pres("Caja", 24, {{"orden", 5}})}}});
  ASSERT_EQ(r.size(), 3u);
  // The product is the one in the argument, not the 0 that was sent. Without `activo` and `orden`,
  // the row is active and takes its position in the list.
  EXPECT_EQ(r[0], json({{"id", r[0]["id"]}, {"producto_id", p}, {"nombre", "Jaba x12"}, {"factor", 12.0}, {"precio_costo", 10.5},
                        {"codigo_barras", "789"}, {"activo", true}, {"orden", 0}}));
  // A barcode of blanks becomes an empty text, not null.
  EXPECT_EQ(r[1]["codigo_barras"], "");
  EXPECT_EQ(r[1]["activo"], false);
  EXPECT_EQ(r[1]["orden"], 1);
  // An order that is sent wins over the position, which would be 2.
  EXPECT_EQ(r[2]["orden"], 5);
  EXPECT_EQ(ok("listar_presentaciones_producto", {{"productoId", p}}), r);

  // Sending back two of them (the first renamed) and a new one deletes only the third.
  json envio = {r[0], r[2], pres("Nueva", 2)};
  envio[0]["nombre"] = "Jaba";
  auto r2 = ok("guardar_presentaciones_producto", {{"productoId", p}, {"presentaciones", envio}});
  ASSERT_EQ(r2.size(), 3u);
  // The id sent back selects the row to change, so a rename keeps it.
  EXPECT_EQ(r2[0]["id"], r[0]["id"]);
  EXPECT_EQ(r2[0]["nombre"], "Jaba");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM producto_presentaciones WHERE id = " + std::to_string(r[1]["id"].get<int64_t>())), 0);

  struct Caso {
    json lista;
    std::string error;
  };
  // The first faulty entry decides the text. In the first case that is the zero factor, before the
  // blank name; in the second, the nameless entry is told by its position counted from 1.
  const Caso casos[] = {
      {{pres("Mala", 0), pres("  ", 2)}, "Presentación 'Mala': el factor debe ser mayor a 0"},
      {{pres("Buena", 1), pres("  ", 2)}, "Presentación #2: el nombre es obligatorio"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(err("guardar_presentaciones_producto", {{"productoId", p}, {"presentaciones", c.lista}}), c.error);
    EXPECT_EQ(ok("listar_presentaciones_producto", {{"productoId", p}}), r2);
  }
  // A missing factor is refused here, whereas a unit without a usable one gets 1.0.
  EXPECT_NE(err("guardar_presentaciones_producto", {{"productoId", p}, {"presentaciones", {{{"producto_id", p}, {"nombre", "x"}}}}})
                .find("factor»"),
            std::string::npos);
  EXPECT_EQ(ok("guardar_presentaciones_producto", {{"productoId", p}, {"presentaciones", json::array()}}), json::array());
}

TEST_F(Unidades, SugerenciasDePresentaciones) {
  int64_t a = producto(), b = producto();
  ok("guardar_presentaciones_producto", {{"productoId", a}, {"presentaciones", {pres("Caja x12", 12)}}});
  ok("guardar_presentaciones_producto", {{"productoId", b}, {"presentaciones", {pres("caja X12", 12), pres("Oculta", 3, {{"activo", false}})}}});
  // Same name and factor as the presentations, to show that a unit type does not add to the uses.
  ok("crear_tipo_unidad", {{"nombre", "Caja x12"}, {"abreviatura", "C12"}, {"factorDefault", 12}, {"esAgrupada", true}});
  ok("crear_tipo_unidad", {{"nombre", "Uno"}, {"abreviatura", "U1"}, {"factorDefault", 1}, {"esAgrupada", true}});
  ok("guardar_unidades_producto", {{"productoId", a}, {"unidades", {{{"nombre", "Base"}, {"es_base", true}, {"factor", 1}},
                                                                      {{"nombre", "Par"}, {"factor", 2}}}}});
  auto s = ok("listar_presentaciones_unicas");
  ASSERT_FALSE(s.empty());
  // "Caja x12" and "caja X12" with factor 12 are one suggestion with two uses, and it comes first.
  EXPECT_EQ(s[0]["usos"], 2);
  EXPECT_EQ(s[0]["factor"], 12.0);
  std::set<std::string> nombres;
  for (const auto& x : s) nombres.insert(x["nombre"].get<std::string>());
  // "Par" comes from a product unit and "Sixpack" from the unit types.
  EXPECT_TRUE(nombres.contains("Par"));
  EXPECT_TRUE(nombres.contains("Sixpack"));
  // "Uno" is marked as grouped but has factor 1, so it is not suggested.
  EXPECT_FALSE(nombres.contains("Uno"));
  EXPECT_FALSE(nombres.contains("Base"));
  EXPECT_FALSE(nombres.contains("Oculta"));
}

}  // namespace
}  // namespace pos::test
