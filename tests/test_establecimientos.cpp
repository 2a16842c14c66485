// Establishments and emission points, and the sequences a new point opens.
#include <map>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Sends commands by name through the fixture's ok and err, then reads the tables back with SQL to
// see what was really stored. The helpers est and punto build the JSON that goes in, and
// secuencias reads the counters that come out. The tests count on a database that starts with one
// establishment, id 1 and code 001, holding one emission point, also 001. New rows therefore get
// ids from 2 upward, and the expected ids depend on the order in which a test creates them.
class Establecimientos : public PosTest {
 protected:
  // Leaves out direccion and telefono, so a test sees how absent optional fields are stored unless
  // it adds them. es_propio is fixed to true and has to be overwritten on the returned object.
  json est(const std::string& codigo, const std::string& nombre = "Local", bool activo = true) {
    return {{"codigo", codigo}, {"nombre", nombre}, {"es_propio", true}, {"activo", activo}};
  }
  json punto(int64_t establecimiento_id, const std::string& codigo) {
    return {{"establecimiento_id", establecimiento_id}, {"codigo", codigo}, {"nombre", "Caja"}, {"activo", true}};
  }
  // Sequences of one pair: type -> next number.
  std::map<std::string, int64_t> secuencias(const std::string& est, const std::string& pto) {
    std::map<std::string, int64_t> m;
    // The locked handle lives until the function returns. The statement is declared after it and
    // so is destroyed first, while the connection is still held.
    auto c = ctx_.db->lock();
    auto st = c->prepare(
        "SELECT tipo_documento, secuencial FROM secuenciales WHERE establecimiento_codigo = ?1 AND "
        "punto_emision_codigo = ?2");
    // Establishment first, point second, matching ?1 and ?2. Swapped arguments would read another
    // pair's counters without any error.
    st.bind_all(est, pto);
    while (st.step()) m[st.text(0)] = st.i64(1);
    return m;
  }
};

TEST_F(Establecimientos, ReglaDelCodigoDeTresDigitos) {
  // Three characters are not enough: "01a", "0 1", "+01" and "-01" have that length but are not
  // all digits. The Arabic-Indic entry has three digits outside ASCII, and " 001" would pass only
  // if blanks were trimmed.
  const std::vector<std::string> malos = {"1", "12", "1234", "01a", "0 1", "+01", "-01", "١٢٣", "", " 001"};
  for (const auto& codigo : malos) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(err("crear_establecimiento", {{"establecimiento", est(codigo)}}),
              "El código de establecimiento debe ser de 3 dígitos (ej: 001, 002)");
    // Establishment 1 exists, so the refusal can only come from the code and not from a missing
    // parent.
    EXPECT_EQ(err("crear_punto_emision", {{"punto", punto(1, codigo)}}),
              "El código de punto de emisión debe ser de 3 dígitos (ej: 001, 002)");
  }
  // Still just the starting row in each table: none of the refused codes left anything behind.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM establecimientos"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM puntos_emision"), 1);
  // Both ends of the range are accepted, so 000 is an ordinary code and not a reserved one.
  for (std::string codigo : {"000", "999"}) {
    ok("crear_establecimiento", {{"establecimiento", est(codigo)}});
    ok("crear_punto_emision", {{"punto", punto(1, codigo)}});
  }
}

TEST_F(Establecimientos, CrearYListarEstablecimientos) {
  auto r = ok("crear_establecimiento", {{"establecimiento", est("100", "Centro", false)}});
  // The whole reply is compared as text, which fixes the key order too. Fields that were not sent
  // come back as null instead of being dropped.
  EXPECT_EQ(r.dump(),
            R"({"id":2,"codigo":"100","nombre":"Centro","direccion":null,"telefono":null,"es_propio":true,"activo":false})");
  json conDatos = est("010", "Norte");
  conDatos["direccion"] = "Av. 1";
  conDatos["telefono"] = "022";
  conDatos["es_propio"] = false;
  conDatos["id"] = 77;  // ignored on creation
  // The next free id is given, 3 and not the 77 that was sent.
  EXPECT_EQ(ok("crear_establecimiento", {{"establecimiento", conDatos}})["id"], 3);
  EXPECT_EQ(err("crear_establecimiento", {{"establecimiento", est("010", "Otro")}}),
            "Ya existe un establecimiento con ese código");
  // Nothing opens sequences for an establishment without emission points.
  EXPECT_TRUE(secuencias("010", "001").empty());

  // Creation order was 001, 100, 010, so the expected order shows sorting by code and not by id.
  // The inactive 100 is listed as well.
  auto lista = ok("listar_establecimientos");
  std::vector<std::string> codigos;
  for (const auto& e : lista) codigos.push_back(e["codigo"]);
  EXPECT_EQ(codigos, (std::vector<std::string>{"001", "010", "100"}));
  EXPECT_EQ(lista[1].dump(),
            R"({"id":3,"codigo":"010","nombre":"Norte","direccion":"Av. 1","telefono":"022","es_propio":false,"activo":true})");
}

TEST_F(Establecimientos, ActualizarNoCambiaElCodigo) {
  // The code sent is 999 while the row with id 1 holds 001. The other fields must change and the
  // code must stay.
  json e = est("999", "Cambiado", false);
  e["id"] = 1;
  e["direccion"] = "Calle 2";
  EXPECT_TRUE(ok("actualizar_establecimiento", {{"establecimiento", e}}).is_null());
  EXPECT_EQ(sql_text("SELECT codigo || '|' || nombre || '|' || direccion || '|' || activo FROM establecimientos"),
            "001|Cambiado|Calle 2|0");
  // An id with no row, and then no id at all, both succeed with null and touch nothing. A caller
  // cannot tell from the reply whether a row was updated.
  e["id"] = 42;
  e["nombre"] = "Nadie";
  EXPECT_TRUE(ok("actualizar_establecimiento", {{"establecimiento", e}}).is_null());
  e.erase("id");
  EXPECT_TRUE(ok("actualizar_establecimiento", {{"establecimiento", e}}).is_null());
  EXPECT_EQ(sql_text("SELECT nombre FROM establecimientos"), "Cambiado");

  json p = punto(1, "555");
  p["id"] = 1;
  p["nombre"] = nullptr;
  p["activo"] = false;
  ok("actualizar_punto_emision", {{"punto", p}});
  // COALESCE is needed because joining a NULL with || makes the whole SQL result NULL, which would
  // hide the other columns.
  EXPECT_EQ(sql_text("SELECT codigo || '|' || COALESCE(nombre, 'NULL') || '|' || activo FROM puntos_emision"),
            "001|NULL|0");
}

TEST_F(Establecimientos, PuntoDeEmisionAbreSusSecuencias) {
  // A counter already at 57 for the pair keeps its number.
  sql("INSERT INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial) "
      "VALUES ('001', '002', 'FACTURA', 57)");
  auto r = ok("crear_punto_emision", {{"punto", punto(1, "002")}});
  EXPECT_EQ(r.dump(), R"({"id":2,"establecimiento_id":1,"codigo":"002","nombre":"Caja","activo":true})");
  // Only missing types are opened, at 1. FACTURA stays at 57, since going back to 1 would hand out
  // numbers already used.
  EXPECT_EQ(secuencias("001", "002"), (std::map<std::string, int64_t>{{"NOTA_VENTA", 1},
                                                                       {"FACTURA", 57},
                                                                       {"FACTURA_PRUEBAS", 1},
                                                                       {"NOTA_CREDITO", 1},
                                                                       {"NOTA_CREDITO_PRUEBAS", 1}}));
  // Uniqueness is per establishment: 002 is refused a second time here, yet accepted below under
  // another one.
  EXPECT_EQ(err("crear_punto_emision", {{"punto", punto(1, "002")}}),
            "Ya existe un punto de emisión con ese código en este establecimiento");

  // The same point code under another establishment opens that pair's sequences.
  auto otro = ok("crear_establecimiento", {{"establecimiento", est("002")}})["id"].get<int64_t>();
  ok("crear_punto_emision", {{"punto", punto(otro, "002")}});
  EXPECT_EQ(secuencias("002", "002").size(), 5u);

  // A point of an establishment that does not exist is refused by the database.
  auto e = err("crear_punto_emision", {{"punto", punto(999, "003")}});
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
  EXPECT_TRUE(secuencias("", "003").empty());
  // Counts by point code alone, so a counter left under whatever establishment code would show up.
  // The failed creation must not leave sequences without a point.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM secuenciales WHERE punto_emision_codigo = '003'"), 0);

  auto lista = ok("listar_puntos_emision", {{"establecimientoId", 1}});
  // Stops the test here if the size is wrong, before the entries are indexed.
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["codigo"], "001");
  EXPECT_EQ(lista[0]["nombre"], "Caja Principal");
  // An unknown establishment gives an empty list, not an error.
  EXPECT_EQ(ok("listar_puntos_emision", {{"establecimientoId", 555}}), json::array());
}

TEST_F(Establecimientos, RegistrosIncompletosSeRechazan) {
  json sin_propio = {{"codigo", "005"}, {"nombre", "X"}, {"activo", true}};
  EXPECT_EQ(err("crear_establecimiento", {{"establecimiento", sin_propio}}),
            "Falta el campo «establecimiento.es_propio»");
  json punto_nulo = {{"establecimiento_id", nullptr}, {"codigo", "005"}, {"activo", true}};
  // The opening quote and the start of the path are matched without a closing quote, because the
  // message may go on to name the inner field.
  EXPECT_TRUE(err("crear_punto_emision", {{"punto", punto_nulo}}).contains("«punto"));
  // The text "1" is not converted to a number; the type has to match.
  EXPECT_TRUE(err("listar_puntos_emision", {{"establecimientoId", "1"}}).contains("«establecimientoId"));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM establecimientos"), 1);
}

}  // namespace
}  // namespace pos::test
