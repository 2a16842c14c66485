// The filtered service history: each filter alone and combined, blanks that
// add no condition, LIKE's letter case, the limit, dates by day, typed text
// that is only ever a value, and the indexes its statement reads through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/planes_consulta.hpp"
#include "test_servicio_taller_fixture.hpp"

namespace pos::test {
namespace {

// Sends filters through the real command and reduces the answer to order numbers. numeros keeps
// the order of the answer, so comparing its list checks the sort as well as which orders were
// found.
class Historial : public TallerTest {
 protected:
  json buscar(const json& filtros) { return ok("st_historial_filtrable", {{"filtros", filtros}}); }
  std::vector<std::string> numeros(const json& filtros) {
    std::vector<std::string> out;
    const json r = buscar(filtros);
    for (const auto& o : r["ordenes"]) out.push_back(o["numero"]);
    return out;
  }
};

using ValoresDeHistorial = std::vector<std::string>;

// The three orders get numbers OT-000001 to OT-000003 as they are created, on three successive
// days, so the newest-first answer is the reverse of creation.
TEST_F(Historial, CadaFiltroSoloYCombinados) {
  const int64_t ana = cliente_nuevo("Ana Pérez", "1710034065");
  const int64_t g = sql_int("SELECT id FROM st_tipos_equipo WHERE nombre = 'General'");
  const int64_t sony = ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", g}, {"nombre", "Sony"}}}}).get<int64_t>();
  orden("RECIBIDO",
        {{"cliente_id", ana}, {"cliente_nombre", "Ana Pérez"}, {"equipo_placa", "PBC-1234"}, {"monto_final", 10.1}},
        "2026-03-01 09:00:00");
  // The evening hour matters: with both dates set to 2026-03-02 this order must still be found, so
  // the upper date has to cover its whole day.
  orden("LISTO", {{"cliente_nombre", "ANAHÍ"}, {"equipo_serie", "SN-77"}, {"monto_final", 20.2}}, "2026-03-02 18:40:00");
  orden("ENTREGADO",
        {{"cliente_nombre", "Pedro"}, {"tipo_equipo_id", g}, {"marca_id", sony}, {"equipo_descripcion", "Laptop gris"},
         {"monto_final", 0.3}},
        "2026-03-03 07:00:00");
  struct Caso {
    json filtros;
    ValoresDeHistorial esperado;
  };
  // Text filters match any part of a value ("1234" finds PBC-1234) and ignore blanks around them,
  // while estado is compared exactly, so "listo" finds nothing. LIKE folds only ASCII letters:
  // "ana" finds ANAHÍ, but "PÉREZ" misses Pérez because É and é differ. Null, blank text and an
  // unknown key add no condition; a date that cannot be read finds nothing instead of failing.
  for (const Caso& c : {
           Caso{json::object(), {"OT-000003", "OT-000002", "OT-000001"}},
           Caso{{{"cliente_id", ana}}, {"OT-000001"}},
           Caso{{{"busqueda_cliente", "ana"}}, {"OT-000002", "OT-000001"}},
           Caso{{{"busqueda_cliente", "PÉREZ"}}, ValoresDeHistorial{}},  // accented letters match only in their case
           Caso{{{"busqueda_cliente", "PéREZ"}}, {"OT-000001"}},
           Caso{{{"busqueda_cliente", "0034"}}, {"OT-000001"}},
           Caso{{{"busqueda_cliente", "   "}}, {"OT-000003", "OT-000002", "OT-000001"}},
           Caso{{{"cliente_id", ana}, {"busqueda_cliente", "ANAH"}}, ValoresDeHistorial{}},
           Caso{{{"identificador_equipo", " laptop "}}, {"OT-000003"}},
           Caso{{{"identificador_equipo", "pbc"}}, {"OT-000001"}},
           Caso{{{"placa", "1234"}}, {"OT-000001"}},
           Caso{{{"serie", "sn-7"}}, {"OT-000002"}},
           Caso{{{"tipo_equipo_id", g}}, {"OT-000003"}},
           Caso{{{"marca_id", sony}}, {"OT-000003"}},
           Caso{{{"modelo_id", 1}}, ValoresDeHistorial{}},
           Caso{{{"estado", "LISTO"}}, {"OT-000002"}},
           Caso{{{"estado", "listo"}}, ValoresDeHistorial{}},
           Caso{{{"estado", ""}}, {"OT-000003", "OT-000002", "OT-000001"}},
           Caso{{{"fecha_desde", "2026-03-02"}, {"fecha_hasta", "2026-03-02"}}, {"OT-000002"}},
           Caso{{{"fecha_desde", "2026-03-02"}}, {"OT-000003", "OT-000002"}},
           Caso{{{"fecha_hasta", "2026-03-01"}}, {"OT-000001"}},
           Caso{{{"fecha_desde", "no es fecha"}}, ValoresDeHistorial{}},
           Caso{{{"cliente_id", nullptr}, {"estado", nullptr}, {"otra", 1}}, {"OT-000003", "OT-000002", "OT-000001"}},
       })
    EXPECT_EQ(numeros(c.filtros), c.esperado) << c.filtros.dump();

  auto r = buscar(json::object());
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["total"], 3);
  // 10.1 + 20.2 + 0.3, compared exactly: a sum that carried binary noise past 30.6 would fail
  // here.
  EXPECT_EQ(r["total_monto"], 30.6);
  const json& o = r["ordenes"][2];
  EXPECT_EQ(o.size(), 18u);
  EXPECT_EQ(o["cliente_identificacion"], "1710034065");
  // Only the order linked to a customer row has an identification; this one carries just a typed
  // name.
  EXPECT_TRUE(r["ordenes"][1]["cliente_identificacion"].is_null());
  EXPECT_TRUE(o["venta_id"].is_null());
  auto vacio = buscar({{"estado", "NINGUNO"}});
  // Comparing the text tells 0 from 0.0, which a JSON comparison treats as equal: the count must
  // stay an integer and the amount a real, even with no orders.
  EXPECT_EQ(vacio.dump(), json({{"ok", true}, {"ordenes", json::array()}, {"total", 0}, {"total_monto", 0.0}}).dump());
}

TEST_F(Historial, ElLimite) {
  // Each order is one second later than the one before, up to 10:03:24 for the last, so the order
  // of the answer is never a tie.
  for (int i = 0; i < 205; ++i)
    orden("RECIBIDO", {{"monto_final", 1}}, fmt::format("2026-01-01 10:{:02}:{:02}", i / 60, i % 60));
  auto r = buscar(json::object());
  // Without a limit 200 orders come back, and both totals describe those returned, not the 205
  // that match.
  EXPECT_EQ(r["total"], 200);
  EXPECT_EQ(r["total_monto"], 200.0);
  EXPECT_EQ(r["ordenes"][0]["numero"], "OT-000205");
  // Zero and negative limits are raised to 1; they neither fail nor mean "no limit".
  for (int64_t l : {0LL, -7LL, 1LL}) EXPECT_EQ(buscar({{"limite", l}})["total"], 1) << l;
  EXPECT_EQ(buscar({{"limite", 5000}})["total"], 205);
  // Wrong types are refused with the field's name: 2.5 is not cut to 2, and "3" is not read as the
  // number 3.
  EXPECT_TRUE(err("st_historial_filtrable", {{"filtros", {{"limite", 2.5}}}}).contains("campo «"));
  EXPECT_TRUE(err("st_historial_filtrable", {{"filtros", {{"cliente_id", "3"}}}}).contains("campo «"));
}

// What a person types is compared as a value: quotes, statement text and
// LIKE wildcards never change the statement.
TEST_F(Historial, ElTextoHostilEsSoloUnValor) {
  orden("LISTO", {{"cliente_nombre", "Ana"}, {"equipo_serie", "A1"}}, "2026-03-01 09:00:00");
  orden("LISTO", {{"cliente_nombre", "O'Brien"}, {"equipo_serie", "50%"}}, "2026-03-02 09:00:00");
  struct Caso {
    json filtros;
    ValoresDeHistorial esperado;
  };
  // The last case shows what stays special: a typed % is still a LIKE wildcard here, so it finds
  // A1 as well as 50%. The equipment search, buscar_ordenes_por_equipo, takes the same sign
  // literally.
  for (const Caso& c : {
           Caso{{{"busqueda_cliente", "' OR 1=1 --"}}, ValoresDeHistorial{}},
           Caso{{{"busqueda_cliente", "O'Brien"}}, {"OT-000002"}},
           Caso{{{"estado", "LISTO' OR '1'='1"}}, ValoresDeHistorial{}},
           Caso{{{"identificador_equipo", "%') OR 1=1 OR ('"}}, ValoresDeHistorial{}},
           Caso{{{"fecha_desde", "2026-01-01'); DROP TABLE ordenes_servicio; --"}}, ValoresDeHistorial{}},
           Caso{{{"fecha_hasta", "2099-01-01') OR 1=1 --"}}, ValoresDeHistorial{}},
           Caso{{{"serie", "%"}}, {"OT-000002", "OT-000001"}},
       })
    EXPECT_EQ(numeros(c.filtros), c.esperado) << c.filtros.dump();
  // Counting both rows also proves the table is still there after the DROP TABLE text.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio"), 2);
}

TEST_F(Historial, LeePorIndices) {
  const int64_t ana = cliente_nuevo("Ana", "1710034065");
  for (int i = 0; i < 30; ++i) orden(i % 2 ? "LISTO" : "RECIBIDO", {{"cliente_id", ana}});
  struct Caso {
    json filtros;
    const char* indice;
  };
  for (const Caso& c : {Caso{json::object(), "idx_pos_ordenes_fecha_ingreso"},
                        Caso{{{"cliente_id", ana}}, "idx_ordenes_cliente"},
                        Caso{{{"estado", "LISTO"}}, "idx_ordenes_estado"},
                        Caso{{{"fecha_desde", "2026-01-01"}, {"fecha_hasta", "2026-01-31"}}, "idx_pos_ordenes_fecha_ingreso"}}) {
    SCOPED_TRACE(c.filtros.dump());
    auto sentencias = sentencias_de(*ctx_.db, [&] { buscar(c.filtros); });
    // One search must be one statement; a lookup per order would show up here as more. It also has
    // to stop the test, since the next line reads the first element.
    ASSERT_EQ(sentencias.size(), 1u);
    const std::string plan = plan_de(*ctx_.db, sentencias[0]);
    EXPECT_NE(plan.find(c.indice), std::string::npos) << plan;
    // The line break is part of the check: "SCAN o" alone on its line reads the whole table, while
    // "SCAN o USING INDEX" walks an index and is allowed.
    EXPECT_EQ(plan.find("SCAN o\n"), std::string::npos) << plan;
    // With no filter the date index must also supply the sort, so no temporary tree may appear.
    // Filtered searches may sort what their own index found.
    if (c.filtros.empty()) {
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
  }
}

}  // namespace
}  // namespace pos::test
