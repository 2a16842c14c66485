// The equipment catalogue: types, brands and models (lists of active entries,
// creation with trimmed names and duplicate messages, updates that move and
// restore, deletion that only hides), who may change it, and the whole tree
// with the number of orders at every node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_servicio_taller_fixture.hpp"

namespace pos::test {
namespace {

// Drives the catalogue commands by name through the fixture's ok and err, and checks the replies
// together with rows read by direct SQL. The creating helpers return the new id, which a test
// passes down from type to brand to model, since a brand needs its type's id and a model its
// brand's. The listing helpers cut a reply down to its names but keep its order, so comparing them
// also checks the sorting. The tests rely on the six types a new database brings, so a change to
// those, or to their order, breaks counts and indexes in several of them.
class ServicioCatalogo : public TallerTest {
 protected:
  int64_t tipo(const json& t) { return ok("st_crear_tipo_equipo", {{"tipo", t}}).get<int64_t>(); }
  int64_t marca(int64_t tipo_id, const std::string& nombre) {
    return ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", tipo_id}, {"nombre", nombre}}}}).get<int64_t>();
  }
  // The fields of extra are merged last, so a key it shares with the base record replaces it. It
  // can also carry an explicit null, which is not the same input as leaving the key out.
  int64_t modelo(int64_t marca_id, const std::string& nombre, const json& extra = json::object()) {
    json m = {{"marca_id", marca_id}, {"nombre", nombre}};
    m.update(extra);
    return ok("st_crear_modelo", {{"modelo", m}}).get<int64_t>();
  }
  // Expects an array whose entries all have a nombre: the entries are const, and operator[] on a
  // const json does not handle a missing key.
  static std::vector<std::string> nombres(const json& lista) {
    std::vector<std::string> out;
    for (const auto& x : lista) out.push_back(x["nombre"]);
    return out;
  }
  std::vector<std::string> tipos() { return nombres(ok("st_listar_tipos_equipo")); }
  // The parent's id goes as an argument in camel case (tipoEquipoId), while the records sent to
  // create or update use snake case (tipo_equipo_id).
  std::vector<std::string> marcas(int64_t tipo_id) { return nombres(ok("st_listar_marcas", {{"tipoEquipoId", tipo_id}})); }
  std::vector<std::string> modelos(int64_t marca_id) { return nombres(ok("st_listar_modelos", {{"marcaId", marca_id}})); }
  // Looked up by name so that no test depends on the id the seeding gave it. A test that renames
  // General can no longer use this.
  int64_t tipo_general() { return sql_int("SELECT id FROM st_tipos_equipo WHERE nombre = 'General'"); }
};

using V = std::vector<std::string>;

TEST_F(ServicioCatalogo, UnaBaseNuevaTraeLosSeisTiposEnSuOrden) {
  // The parentheses around V{...} are needed: the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(tipos(), (V{"Vehículo", "Motocicleta", "Computadora", "Celular", "Electrodoméstico", "General"}));
  auto t = ok("st_listar_tipos_equipo")[0];
  // Comparing the text is stricter than comparing the json values, which takes 1 and 1.0 as equal;
  // a field added to the record fails here too. The id and the icon are copied from the reply, so
  // their values are not checked.
  EXPECT_EQ(t.dump(), json({{"id", t["id"]},
                            {"nombre", "Vehículo"},
                            {"icono", t["icono"]},
                            {"requiere_placa", true},
                            {"requiere_kilometraje", true},
                            {"requiere_serie", false},
                            {"orden", 1},
                            {"activo", true}})
                          .dump());
}

TEST_F(ServicioCatalogo, UnTipoSinIconoNiBanderasTomaLosValoresPorOmisionYOrdenCeroVaPrimero) {
  const int64_t id = tipo({{"nombre", "  Drones  "}});
  auto lista = ok("st_listar_tipos_equipo");
  // With no orden sent the type gets 0, which sorts before Vehículo at 1.
  EXPECT_EQ(lista[0]["id"], id);
  EXPECT_EQ(lista[0]["nombre"], "Drones");
  // A missing icon gets this default; an icon sent as null is refused instead, as the record
  // reader's test shows.
  EXPECT_EQ(lista[0]["icono"], "\xF0\x9F\x94\xA7");
  EXPECT_EQ(lista[0]["requiere_placa"], false);
  EXPECT_EQ(lista[0]["orden"], 0);
  // Equal positions are listed by name.
  tipo({{"nombre", "Bicicleta"}, {"orden", 99}});
  // General shares position 99, so Bicicleta goes before it by name: Drones is at index 0, the
  // five other seeded types at 1 to 5, Bicicleta at 6 and General at 7.
  EXPECT_EQ(tipos().back(), "General");
  EXPECT_EQ(tipos()[6], "Bicicleta");
}

TEST_F(ServicioCatalogo, ElNombreRepetidoDeUnTipoSeDiceEnEspanolAlCrearYAlRenombrar) {
  EXPECT_EQ(err("st_crear_tipo_equipo", {{"tipo", {{"nombre", "Celular"}}}}), "Ya existe un tipo de equipo 'Celular'");
  const int64_t drones = tipo({{"nombre", "Drones"}});
  // The name is compared without its outer spaces, but the message quotes it as it was sent.
  EXPECT_EQ(err("st_actualizar_tipo_equipo", {{"tipo", {{"id", drones}, {"nombre", " Celular "}}}}),
            "Ya existe un tipo de equipo ' Celular '");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM st_tipos_equipo WHERE nombre = 'Drones'"), 1);
  // The letter case makes no other type, accented capitals included.
  EXPECT_EQ(err("st_crear_tipo_equipo", {{"tipo", {{"nombre", "celular"}}}}), "Ya existe un tipo de equipo 'celular'");
  // The accented capital matters: a comparison that folds only ASCII letters would take Ó and ó as
  // different and let the duplicate in.
  const int64_t osmosis = tipo({{"nombre", "Ósmosis"}});
  EXPECT_EQ(err("st_crear_tipo_equipo", {{"tipo", {{"nombre", "ÓSMOSIS"}}}}), "Ya existe un tipo de equipo 'ÓSMOSIS'");
  EXPECT_EQ(err("st_actualizar_tipo_equipo", {{"tipo", {{"id", drones}, {"nombre", "ósmosis"}}}}),
            "Ya existe un tipo de equipo 'ósmosis'");
  // A type keeps its own name in another case.
  ok("st_actualizar_tipo_equipo", {{"tipo", {{"id", osmosis}, {"nombre", "ÓSMOSIS"}}}});
}

TEST_F(ServicioCatalogo, MarcasRecortadasYDuplicadasConElNombreComoSeEnvio) {
  const int64_t g = tipo_general();
  const int64_t cel = sql_int("SELECT id FROM st_tipos_equipo WHERE nombre = 'Celular'");
  marca(g, "  Samsung ");
  EXPECT_EQ(marcas(g), (V{"Samsung"}));
  EXPECT_EQ(err("st_crear_marca", {{"marca", {{"tipo_equipo_id", g}, {"nombre", " Samsung  "}}}}),
            "Ya existe una marca ' Samsung  ' para este tipo de equipo");
  // Another type, or other letter case, is another brand.
  marca(cel, "Samsung");
  // Unlike type names, brand names are told apart by case, so this creation must succeed.
  marca(g, "samsung");
  EXPECT_EQ(marcas(g), (V{"Samsung", "samsung"}));
  // A deleted brand keeps its name reserved.
  const int64_t lg = marca(g, "LG");
  // Deleting only hides the row, so the name stays taken although the list no longer shows it.
  ok("st_eliminar_marca", {{"id", lg}});
  EXPECT_EQ(marcas(g), (V{"Samsung", "samsung"}));
  EXPECT_EQ(err("st_crear_marca", {{"marca", {{"tipo_equipo_id", g}, {"nombre", "LG"}}}}),
            "Ya existe una marca 'LG' para este tipo de equipo");
  // An update to a taken name is the conflict the database finds, told in Spanish.
  const int64_t sony = marca(g, "Sony");
  // Creation names the brand in its message; the update gives this general text without the name.
  auto e = err("st_actualizar_marca", {{"marca", {{"id", sony}, {"tipo_equipo_id", g}, {"nombre", "Samsung"}}}});
  EXPECT_EQ(e, "Ya existe una marca con esos datos.");
  // A brand of a type that does not exist is refused by the foreign key, told in Spanish.
  e = err("st_crear_marca", {{"marca", {{"tipo_equipo_id", 9999}, {"nombre", "X"}}}});
  // This depends on the connection enforcing foreign keys, which SQLite normally leaves off until
  // asked.
  EXPECT_EQ(e, "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.");
}

TEST_F(ServicioCatalogo, ModelosConAniosComoLlegan) {
  const int64_t m = marca(tipo_general(), "Toyota");
  // Years are stored as sent: a range that ends before it starts is accepted, and so is the
  // negative year below.
  modelo(m, "Yaris", {{"anio_desde", 2020}, {"anio_hasta", 2010}});
  modelo(m, "Hilux");
  modelo(m, "Corolla", {{"anio_desde", -5}});
  auto lista = ok("st_listar_modelos", {{"marcaId", m}});
  EXPECT_EQ(nombres(lista), (V{"Corolla", "Hilux", "Yaris"}));
  EXPECT_EQ(lista[0]["anio_desde"], -5);
  // Hilux was sent without years; the reply still has both keys, as null.
  EXPECT_TRUE(lista[1]["anio_desde"].is_null());
  EXPECT_TRUE(lista[1]["anio_hasta"].is_null());
  EXPECT_EQ(lista[2]["anio_desde"], 2020);
  EXPECT_EQ(lista[2]["anio_hasta"], 2010);
  EXPECT_EQ(err("st_crear_modelo", {{"modelo", {{"marca_id", m}, {"nombre", "Yaris "}}}}),
            "Ya existe un modelo 'Yaris ' para esta marca");
  // An unknown parent gives an empty list, not an error.
  EXPECT_EQ(ok("st_listar_modelos", {{"marcaId", 4242}}), json::array());
  EXPECT_EQ(ok("st_listar_marcas", {{"tipoEquipoId", 4242}}), json::array());
}

TEST_F(ServicioCatalogo, ActualizarMueveRestauraYSinIdSeRechaza) {
  const int64_t g = tipo_general();
  const int64_t cel = sql_int("SELECT id FROM st_tipos_equipo WHERE nombre = 'Celular'");
  const int64_t m = marca(g, "Apple");
  modelo(m, "iPhone 12");
  // The move changes the type on the same brand row. Models refer to the brand's id, so they
  // follow without being touched.
  ok("st_actualizar_marca", {{"marca", {{"id", m}, {"tipo_equipo_id", cel}, {"nombre", "Apple"}}}});
  EXPECT_EQ(marcas(g), V{});
  EXPECT_EQ(marcas(cel), (V{"Apple"}));
  EXPECT_EQ(modelos(m), (V{"iPhone 12"}));

  ok("st_eliminar_tipo_equipo", {{"id", cel}});
  EXPECT_EQ(tipos().size(), 5u);
  // The brands of a hidden type are still listed when asked for by its id.
  EXPECT_EQ(marcas(cel), (V{"Apple"}));
  // Sending activo as true in an ordinary update brings a hidden type back; there is no separate
  // restore command here.
  ok("st_actualizar_tipo_equipo", {{"tipo", {{"id", cel}, {"nombre", "Celular"}, {"orden", 4}, {"activo", true}}}});
  EXPECT_EQ(tipos().size(), 6u);

  struct Caso {
    const char* comando;
    const char* clave;
    json registro;
    const char* texto;
  };
  // The id is left out in the first and third cases and null in the second; both count as no id.
  for (const Caso& c : {Caso{"st_actualizar_tipo_equipo", "tipo", {{"nombre", "X"}}, "Tipo sin id"},
                        Caso{"st_actualizar_marca", "marca", {{"id", nullptr}, {"tipo_equipo_id", g}, {"nombre", "X"}}, "Marca sin id"},
                        Caso{"st_actualizar_modelo", "modelo", {{"marca_id", m}, {"nombre", "X"}}, "Modelo sin id"}})
    EXPECT_EQ(err(c.comando, {{c.clave, c.registro}}), c.texto) << c.comando;
  // An id that names nothing changes nothing and succeeds.
  ok("st_eliminar_modelo", {{"id", 777}});
  // An update never inserts: the name Nada must not turn up among the brand's models.
  ok("st_actualizar_modelo", {{"modelo", {{"id", 777}, {"marca_id", m}, {"nombre", "Nada"}}}});
  EXPECT_EQ(modelos(m), (V{"iPhone 12"}));
}

TEST_F(ServicioCatalogo, ElLectorDeRegistrosRechazaTiposEquivocadosAntesDeCorrer) {
  // In order: a number for a boolean, a null name, a null icon, no name at all, a position beyond
  // 32 bits (the largest is 2147483647) and a position with a fraction.
  for (const json& t : {json{{"nombre", "A"}, {"requiere_placa", 1}}, json{{"nombre", nullptr}},
                        json{{"nombre", "A"}, {"icono", nullptr}}, json{{"icono", "x"}},
                        json{{"nombre", "A"}, {"orden", 3000000000LL}}, json{{"nombre", "A"}, {"orden", 1.5}}}) {
    auto e = err("st_crear_tipo_equipo", {{"tipo", t}});
    EXPECT_TRUE(e.contains("campo «")) << t.dump() << " -> " << e;
  }
  // Still the six seeded types, so no refused call left a row behind.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM st_tipos_equipo"), 6);
  // A model's years: null and absent are both no year; beyond 32 bits or
  // with a fraction the call is refused.
  const int64_t m = marca(tipo_general(), "Nokia");
  modelo(m, "3310", {{"anio_desde", nullptr}});
  EXPECT_TRUE(ok("st_listar_modelos", {{"marcaId", m}})[0]["anio_desde"].is_null());
  // The first two values lie just one step outside the 32-bit range, at the top and at the bottom;
  // a year sent as text is not converted.
  for (const json& anio : {json(2147483648LL), json(-2147483649LL), json(2020.5), json("2020")}) {
    auto e = err("st_crear_modelo", {{"modelo", {{"marca_id", m}, {"nombre", "N"}, {"anio_hasta", anio}}}});
    EXPECT_TRUE(e.contains("campo «")) << anio.dump() << " -> " << e;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM st_modelos"), 1);
  // Keys of no meaning here are ignored.
  tipo({{"nombre", "Consolas"}, {"color", "azul"}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM st_tipos_equipo"), 7);
}

TEST_F(ServicioCatalogo, CambiarElCatalogoPideElPermisoYLeerPideLaPantallaDeServicio) {
  const int64_t g = tipo_general();
  // The pickers are the service screen's: a cashier who cannot open it does
  // not read them.
  cajero_con("{}");
  EXPECT_EQ(err("st_listar_tipos_equipo"), "No tiene permiso para esta operación");
  cajero_con(R"({"ver_servicio_tecnico": true})");
  EXPECT_EQ(ok("st_listar_tipos_equipo").size(), 6u);
  // The cashier can now read but not change. This test has made no brand or model yet, and the
  // calls on id 1 must still answer with the missing permission rather than anything about the
  // record.
  for (const auto& [comando, args] : std::vector<std::pair<std::string, json>>{
           {"st_crear_tipo_equipo", {{"tipo", {{"nombre", "X"}}}}},
           {"st_actualizar_tipo_equipo", {{"tipo", {{"id", g}, {"nombre", "X"}}}}},
           {"st_eliminar_tipo_equipo", {{"id", g}}},
           {"st_crear_marca", {{"marca", {{"tipo_equipo_id", g}, {"nombre", "X"}}}}},
           {"st_actualizar_marca", {{"marca", {{"id", 1}, {"tipo_equipo_id", g}, {"nombre", "X"}}}}},
           {"st_eliminar_marca", {{"id", 1}}},
           {"st_crear_modelo", {{"modelo", {{"marca_id", 1}, {"nombre", "X"}}}}},
           {"st_actualizar_modelo", {{"modelo", {{"id", 1}, {"marca_id", 1}, {"nombre", "X"}}}}},
           {"st_eliminar_modelo", {{"id", 1}}},
       }) {
    auto e = err(comando, args);
    // The refusal shows the permission's label as a user reads it and, as the next check makes
    // sure, not its internal key.
    EXPECT_NE(e.find("«Configurar tipos de equipo, marcas y modelos»"), std::string::npos) << comando << ": " << e;
    EXPECT_EQ(e.find("config_servicio_tecnico"), std::string::npos) << comando << ": " << e;
  }
  EXPECT_EQ(tipos().size(), 6u);
  // The permission to configure is enough to create a brand, without ver_servicio_tecnico beside
  // it.
  cajero_con(R"({"config_servicio_tecnico": true})");
  marca(g, "Permitida");
  sin_sesion();
  // Without a session, reading and changing get the same answer, and it speaks of the session, not
  // of a permission.
  EXPECT_EQ(err("st_listar_tipos_equipo"), "Debe iniciar sesión");
  EXPECT_EQ(err("st_crear_tipo_equipo", {{"tipo", {{"nombre", "X"}}}}), "Debe iniciar sesión");
}

// ---------------------------------------------------------------- tree

TEST_F(ServicioCatalogo, ElArbolCuentaLasOrdenesDeCadaNodoYSoloMuestraLoActivo) {
  const int64_t g = tipo_general();
  const int64_t samsung = marca(g, "Samsung");
  const int64_t lg = marca(g, "LG");
  const int64_t s21 = modelo(samsung, "S21", {{"anio_desde", 2021}});
  modelo(samsung, "A10");
  const int64_t oculto = modelo(lg, "G8");
  // The states differ on purpose: a cancelled order counts as much as an open one, so S21 ends
  // with 3.
  for (const char* estado : {"RECIBIDO", "LISTO", "CANCELADA"})
    orden(estado, {{"tipo_equipo_id", g}, {"marca_id", samsung}, {"modelo_id", s21}});
  // An order with no model still counts for its brand and type: LG has 1, and General 3 + 1 = 4.
  orden("RECIBIDO", {{"tipo_equipo_id", g}, {"marca_id", lg}});
  ok("st_eliminar_modelo", {{"id", oculto}});

  auto arbol = ok("st_listar_arbol_completo");
  ASSERT_EQ(arbol.size(), 6u);
  const json& general = arbol[5];
  EXPECT_EQ(general["nombre"], "General");
  EXPECT_EQ(general["ordenes_count"], 4);
  ASSERT_EQ(general["marcas"].size(), 2u);
  EXPECT_EQ(general["marcas"][0]["nombre"], "LG");
  EXPECT_EQ(general["marcas"][0]["ordenes_count"], 1);
  // G8 was LG's only model; once hidden it leaves an empty array, not a missing key.
  EXPECT_EQ(general["marcas"][0]["modelos"], json::array());
  const json& sam = general["marcas"][1];
  EXPECT_EQ(sam["ordenes_count"], 3);
  // Models come by name, A10 before S21 although it was created later, and one without orders is
  // shown with 0.
  EXPECT_EQ(sam["modelos"].dump(),
            json::array({json{{"id", sql_int("SELECT id FROM st_modelos WHERE nombre = 'A10'")},
                              {"nombre", "A10"},
                              {"anio_desde", nullptr},
                              {"anio_hasta", nullptr},
                              {"ordenes_count", 0}},
                         json{{"id", s21}, {"nombre", "S21"}, {"anio_desde", 2021}, {"anio_hasta", nullptr}, {"ordenes_count", 3}}})
                .dump());
  // The plain list's record has eight fields too, so the size alone would not tell them apart: a
  // tree node has ordenes_count and marcas, and leaves orden out.
  EXPECT_EQ(arbol[0].size(), 8u);
  EXPECT_FALSE(arbol[0].contains("orden"));

  // A hidden brand takes its models with it; a hidden type its brands.
  ok("st_eliminar_marca", {{"id", samsung}});
  // Samsung is hidden in spite of its three orders; only LG remains.
  EXPECT_EQ(ok("st_listar_arbol_completo")[5]["marcas"].size(), 1u);
  // The list is read once, before the first deletion, so hiding types does not disturb the loop.
  // General goes as well, although it still has orders and a visible brand.
  for (const auto& t : ok("st_listar_tipos_equipo")) ok("st_eliminar_tipo_equipo", {{"id", t["id"]}});
  EXPECT_EQ(ok("st_listar_arbol_completo"), json::array());
}

}  // namespace
}  // namespace pos::test
