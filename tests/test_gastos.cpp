// Expenses: recorded against the open cash session (refused when its drawer
// cannot cover them), deleted only while that session is open, listed by day
// and by range with filters, and summed by category, day and user.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include <algorithm>
#include <optional>

#include "huella_db.hpp"
#include "support/planes_consulta.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

// Drives the expense commands by name and checks the reply, the stored rows and the drawer's
// expected cash. Rows reach the table by two routes: crear goes through crear_gasto, so the
// session, cash check and cent rounding apply, while gasto_sql inserts directly and so can fix the
// date, category and user that the listing and summary tests need. Tests of refusals and forced
// failures compare the database or its row counts afterwards, so a partial write shows. The paging
// test also captures the SQL a command runs and inspects its query plan.
class Gastos : public VentasTest {
 protected:
  static json gasto(const std::string& descripcion, double monto) {
    return json{{"descripcion", descripcion}, {"monto", monto}};
  }
  // Hands back the Result unopened, so one helper serves the tests that expect a row and those
  // that expect the refusal text.
  Result<json> crear(const json& g) { return invoke("crear_gasto", {{"gasto", g}}); }

  // An expense row as stored, with its own date.
  void gasto_sql(const std::string& descripcion, double monto, const std::string& fecha, const std::string& categoria,
                 const std::string& usuario = "NULL", const std::string& extra_col = "", const std::string& extra_val = "") {
    // The description, date and category get their quotes here, so they must hold no single quote
    // themselves. The user and the extra value go in as raw SQL: a text needs its own quotes, as
    // in "'pago del 10 de marzo'". The category "NULL" becomes a SQL null, while "" is stored as
    // an empty text, a difference the summary test relies on.
    sql(fmt::format("INSERT INTO gastos (descripcion, monto, fecha, categoria, usuario_id{}) VALUES ('{}', {}, '{}', {}, {}{})",
                    extra_col.empty() ? "" : ", " + extra_col, descripcion, num(monto), fecha,
                    categoria == "NULL" ? "NULL" : "'" + categoria + "'", usuario,
                    extra_val.empty() ? "" : ", " + extra_val));
  }
  std::vector<std::string> descripciones(const json& lista) {
    std::vector<std::string> out;
    // Keeps the order of the reply, so comparing the result checks the sorting as well as the
    // contents.
    for (const auto& g : lista) out.push_back(g["descripcion"]);
    return out;
  }
};

// ---------------------------------------------------------------- recording

TEST_F(Gastos, SinCajaAbiertaSeGuardaSinCajaNiControl) {
  // With no drawer open there is no cash to compare against, so 1000 is accepted and both drawer
  // fields come back null.
  auto r = crear(gasto("Luz", 1000));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE((*r)["caja_id"].is_null());
  EXPECT_TRUE((*r)["caja_estado"].is_null());
  EXPECT_EQ((*r)["es_recurrente"], false);
  EXPECT_TRUE((*r)["categoria"].is_null());
  EXPECT_EQ((*r)["usuario_id"], 1);
  EXPECT_EQ((*r)["usuario_nombre"], "ADMINISTRADOR");
  // Pins the number of fields in the reply, so one added or dropped is noticed even if no other
  // line names it.
  EXPECT_EQ((*r).size(), 11u);
}

TEST_F(Gastos, ConCajaAbiertaElEfectivoDisponibleDebeCubrirlo) {
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 50}}));
  // Taken after the drawer is opened, so the comparison below covers just what the refused expense
  // might have written.
  auto antes = huella_db(*ctx_.db);
  EXPECT_EQ(crear(gasto("Fundas", 50.02)).error(),
            "No hay efectivo suficiente en caja. Disponible: $50.00. No puede registrar un gasto de $50.02.");
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
  // The check lets one cent through: 50.01 against 50.00 is accepted where 50.02 was refused, and
  // the drawer ends at 50 - 50.01 = -0.01.
  auto r = crear(gasto("Fundas", 50.01));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["caja_estado"], "ABIERTA");
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), -0.01);
  // A drawer below zero still answers with its real balance, the sign written before the currency
  // mark.
  EXPECT_EQ(crear(gasto("Otro", 1)).error(),
            "No hay efectivo suficiente en caja. Disponible: -$0.01. No puede registrar un gasto de $1.00.");
}

TEST_F(Gastos, LoQueLlegaEnLaPeticionNoDecideUsuarioCajaNiFecha) {
  const int64_t caja = caja_abierta(100);
  const int64_t ana = usuario_nuevo("CAJERA ANA", "4321");
  sesion_como(ana, "CAJERA ANA", "CAJERO", R"({"gestionar_gastos":true})");
  json g = gasto("Taxi", 5);
  // From here the request carries values that must lose to the server's own: the id, date, drawer,
  // user, user name and drawer state. The recurrence flag, category and note belong to the caller;
  // the first two are checked to come back as sent.
  g["id"] = 99;
  g["fecha"] = "2001-01-01 00:00:00";
  g["caja_id"] = 42;
  g["usuario_id"] = 1;
  g["usuario_nombre"] = "ADMINISTRADOR";
  g["caja_estado"] = "CERRADA";
  g["es_recurrente"] = true;
  g["categoria"] = "";
  g["observacion"] = "ida y vuelta";
  auto r = ok("crear_gasto", {{"gasto", g}});
  EXPECT_EQ(r["id"], 1);
  EXPECT_NE(r["fecha"], "2001-01-01 00:00:00");
  EXPECT_EQ(r["caja_id"], caja);
  EXPECT_EQ(r["usuario_id"], ana);
  EXPECT_EQ(r["usuario_nombre"], "CAJERA ANA");
  EXPECT_EQ(r["caja_estado"], "ABIERTA");
  EXPECT_EQ(r["es_recurrente"], true);
  // An empty category stays an empty text. Leaving the field out gives null, as the first test
  // shows.
  EXPECT_EQ(r["categoria"], "");
  // The name kept at recording stays when the user is renamed.
  sesion_admin();
  ok("actualizar_usuario", {{"id", ana}, {"nombre", "ANA R"}});
  // The day comes from the reply's own timestamp, so the lookup does not depend on the date at
  // which this line runs.
  EXPECT_EQ(ok("listar_gastos_dia", {{"fecha", r["fecha"]}})[0]["usuario_nombre"], "CAJERA ANA");
}

TEST_F(Gastos, UnGastoDebeSerPositivoYTenerQuienLoRegistre) {
  // Zero is the boundary: the amount must be strictly greater than it.
  for (double monto : {0.0, -5.0}) {
    SCOPED_TRACE(monto);
    EXPECT_EQ(crear(gasto("Ajuste", monto)).error(), "El monto del gasto debe ser mayor a 0");
  }
  sin_sesion();
  EXPECT_EQ(crear(gasto("Ajuste", 5)).error(), "Debe iniciar sesión");
  // No expense with id 1 exists, yet the answer is about the session: that check comes before the
  // lookup, so a signed-out caller learns nothing about which ids exist.
  EXPECT_EQ(err("eliminar_gasto", {{"id", 1}}), "Debe iniciar sesión");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos"), 0);
  // A record without its amount never reaches the command.
  sesion_admin();
  // Looks just for the field's name in the error, which leaves the rest of the wording free.
  EXPECT_NE(err("crear_gasto", {{"gasto", {{"descripcion", "x"}}}}).find("monto"), std::string::npos);
}

// Money leaves the drawer in cents, and the drawer's running expected cash
// stays a cent amount however many sales and expenses go through it.
TEST_F(Gastos, ElMontoSeGuardaEnCentavosYLaCajaTambien) {
  caja_abierta(0.1);
  const int64_t p = producto("Chicle", 100, 0.05);
  // The three sales add 12.65 to the opening 0.10, so the drawer holds 12.75 and covers each of
  // the expenses below.
  for (double precio : {0.2, 0.1, 12.35}) vender_id(pedido(json::array({linea(p, 1, precio)})));
  struct Caso {
    double tecleado;
    double guardado;
  };
  // Half a cent rounds up: 12.345 is stored as 12.35 and 0.105 as 0.11, while 0.1 is already whole
  // cents and stays as typed.
  for (const Caso& c : {Caso{12.345, 12.35}, Caso{0.105, 0.11}, Caso{0.1, 0.1}}) {
    SCOPED_TRACE(c.tecleado);
    auto r = crear(gasto("Fundas", c.tecleado));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["monto"].get<double>(), c.guardado);
  }
  // The amount is judged after rounding: 0.004 is above zero as typed but becomes 0.00, so it is
  // refused like a zero.
  EXPECT_EQ(crear(gasto("Ajuste", 0.004)).error(), "El monto del gasto debe ser mayor a 0");
  // 0.1 + 0.2 + 0.1 + 12.35 - 12.35 - 0.11 - 0.1: the cent amount itself, not
  // a neighbour of it that a running sum drifts to.
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].dump(), "0.19");
  // Sales are 0.2 + 0.1 + 12.35 = 12.65; neither the opening cash nor the expenses enter this
  // figure. Comparing the printed number exposes a drift that an approximate comparison would
  // accept.
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_ventas"].dump(), "12.65");
}

// ---------------------------------------------------------------- deletion

TEST_F(Gastos, BorrarDevuelveElMontoSoloMientrasLaCajaSigueAbierta) {
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 100}}));
  const int64_t id = ok("crear_gasto", {{"gasto", gasto("Fundas", 30)}})["id"];
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 70);
  // A deletion answers null; its effect is read from the drawer, which goes from 70 back to 100.
  EXPECT_TRUE(ok("eliminar_gasto", {{"id", id}}).is_null());
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 100);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 100);
  // The second deletion finds no row, so the 30 cannot be returned to the drawer twice.
  EXPECT_EQ(err("eliminar_gasto", {{"id", id}}), "Gasto no encontrado");

  // An expense of a session closed since: the next session cannot take it back.
  const int64_t viejo = ok("crear_gasto", {{"gasto", gasto("Viejo", 5)}})["id"];
  // Read while the session is still open, because the refusal further down names this id.
  const int64_t cerrada = ok("obtener_caja_abierta")["id"];
  // The count matches 100 - 5 = 95, and the next session opens with the same 95.
  cerrar(95);
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 95}}));
  EXPECT_EQ(err("eliminar_gasto", {{"id", viejo}}),
            "No se puede eliminar este gasto: pertenece a la caja #" + std::to_string(cerrada) +
                ", que ya fue cerrada. Para corregir un gasto de una caja cerrada, registre en la caja abierta "
                "un ingreso manual o un gasto que lo compense.");
  // The refused expense is still stored; it is the one row left, since the first was deleted.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos"), 1);
  // An imported invoice's expense belongs to no session and goes without touching one.
  ok("eliminar_gasto", {{"id", gasto_de_factura_importada("Factura", 8, "123")}});
  // An expense of 8 was removed and the expected cash is still 95, not 103.
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 95);
}

TEST_F(Gastos, UnFalloAMitadDeComandoNoDejaNadaEscrito) {
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 100}}));
  // Recorded before the triggers exist, so that there is a row whose deletion can fail.
  const int64_t id = ok("crear_gasto", {{"gasto", gasto("Fundas", 30)}})["id"];
  // RAISE(ABORT) makes the insert fail inside SQLite, and its text comes back as the command's
  // error, which proves where the failure happened.
  sql("CREATE TRIGGER falla_al_crear BEFORE INSERT ON gastos BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
  sql("CREATE TRIGGER falla_al_borrar BEFORE DELETE ON gastos BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
  auto antes = huella_db(*ctx_.db);
  // The drawer holds 70, so an expense of 5 passes the cash check and reaches the insert that
  // fails.
  EXPECT_EQ(crear(gasto("Taxi", 5)).error(), "fallo provocado");
  EXPECT_EQ(err("eliminar_gasto", {{"id", id}}), "fallo provocado");
  // A drawer amount changed around the failing statement would show here, not just a leftover
  // expense row.
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
}

// ---------------------------------------------------------------- listings

TEST_F(Gastos, ListaDelDiaPorFechaConOSinHora) {
  // The rows sit on the first and last second of the day and on the first second of the next, so
  // an error of one second at either edge changes the list.
  gasto_sql("Temprano", 1, "2026-03-07 00:00:00", "NULL");
  gasto_sql("Tarde", 2, "2026-03-07 23:59:59", "NULL");
  gasto_sql("Otro dia", 3, "2026-03-08 00:00:00", "NULL");
  for (const char* fecha : {"2026-03-07", "2026-03-07 15:00:00"})
    EXPECT_EQ(descripciones(ok("listar_gastos_dia", {{"fecha", fecha}})), (std::vector<std::string>{"Tarde", "Temprano"}))
        << fecha;
  EXPECT_EQ(ok("listar_gastos_dia", {{"fecha", "2026-03-09"}}), json::array());
  // A date not written year first matches nothing and gives an empty list, not an error.
  EXPECT_EQ(ok("listar_gastos_dia", {{"fecha", "07/03/2026"}}), json::array());
}

TEST_F(Gastos, ListaDelRangoConSusFiltros) {
  const std::string ana = std::to_string(usuario_nuevo("ANA", "4321"));
  gasto_sql("ARRIENDO local", 500, "2026-03-01 09:00:00", "Arriendo", "1", "es_recurrente", "1");
  gasto_sql("Fundas 10% extra", 10, "2026-03-02 09:00:00", "Insumos", ana);
  gasto_sql("Taxi", 5, "2026-03-03 09:00:00", "insumos", ana);
  // On the last second of the range, with no category and no user, so a filter on either must
  // leave it out while the unfiltered list keeps it. The extra value carries its own quotes.
  gasto_sql("Almuerzo", 8, "2026-03-31 23:59:59", "NULL", "NULL", "observacion", "'pago del 10 de marzo'");
  gasto_sql("Abril", 1, "2026-04-01 00:00:00", "Insumos");
  struct Caso {
    const char* nombre;
    json filtros;
    std::vector<std::string> esperados;
  };
  // The category matches exactly, so "Insumos" leaves out the row stored as "insumos", and a
  // leading space matches nothing; a blank one is no filter. The search ignores case and also
  // reads the note. Its percent sign is a wildcard, so "10%" finds "pago del 10 de marzo" too.
  const Caso casos[] = {
      {"sin filtros, el último día entero", json::object(), {"Almuerzo", "Taxi", "Fundas 10% extra", "ARRIENDO local"}},
      {"categoría exacta", {{"categoria", "Insumos"}}, {"Fundas 10% extra"}},
      {"categoría en blanco no filtra", {{"categoria", "   "}}, {"Almuerzo", "Taxi", "Fundas 10% extra", "ARRIENDO local"}},
      {"categoría con espacio delante", {{"categoria", " Insumos"}}, {}},
      {"usuario", {{"usuarioId", std::stoll(ana)}}, {"Taxi", "Fundas 10% extra"}},
      {"solo recurrentes", {{"soloRecurrentes", true}}, {"ARRIENDO local"}},
      {"recurrentes nulo no filtra", {{"soloRecurrentes", nullptr}}, {"Almuerzo", "Taxi", "Fundas 10% extra", "ARRIENDO local"}},
      {"búsqueda sin mayúsculas", {{"busqueda", "arriendo"}}, {"ARRIENDO local"}},
      {"búsqueda en la observación", {{"busqueda", "marzo"}}, {"Almuerzo"}},
      {"el porcentaje es comodín", {{"busqueda", "10%"}}, {"Almuerzo", "Fundas 10% extra"}},
      {"los cuatro filtros", {{"categoria", "Insumos"}, {"usuarioId", std::stoll(ana)}, {"soloRecurrentes", false}, {"busqueda", "fundas"}}, {"Fundas 10% extra"}},
      {"solo búsqueda con la categoría en blanco", {{"categoria", ""}, {"busqueda", "taxi"}}, {"Taxi"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json args = c.filtros;
    args["fechaDesde"] = "2026-03-01";
    args["fechaHasta"] = "2026-03-31";
    const json lista = ok("listar_gastos_rango", args);
    EXPECT_EQ(descripciones(lista), c.esperados);
    // The screen's count and total are the back end's, under the same filters.
    double suma = 0;
    for (const auto& g : lista) suma += g["monto"].get<double>();
    // Holds for an empty list as well, with a count and total of zero. The amounts are whole
    // numbers, so the sum made here is exact.
    EXPECT_EQ(ok("totales_gastos_rango", args), (json{{"gastos", c.esperados.size()}, {"total", suma}}));
  }
  EXPECT_EQ(ok("listar_gastos_rango", {{"fechaDesde", "2026-03-31"}, {"fechaHasta", "2026-03-01"}}), json::array());
}

TEST_F(Gastos, ResumenPorCategoriaDiaYUsuario) {
  const std::string ana = std::to_string(usuario_nuevo("ANA", "4321"));
  gasto_sql("a", 10, "2026-03-02 09:00:00", "Insumos", ana);
  gasto_sql("b", 5, "2026-03-01 09:00:00", "Insumos", ana);
  gasto_sql("c", 5, "2026-03-02 18:00:00", "NULL", ana);
  gasto_sql("fuera", 99, "2026-04-02 18:00:00", "NULL", ana);
  auto r = ok("resumen_gastos_rango", {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  // 10 + 5 + 5; the 99 dated in April falls outside the range.
  EXPECT_EQ(r["total"], 20.0);
  EXPECT_EQ(r["count"], 3);
  // The average is left unrounded: 6.666..., not 6.67.
  EXPECT_DOUBLE_EQ(r["promedio"].get<double>(), 20.0 / 3);
  EXPECT_EQ(r["por_categoria"].dump(),
            R"([{"categoria":"Insumos","total":15.0,"count":2},{"categoria":"Sin categoria","total":5.0,"count":1}])");
  // Days come in ascending order although a row of the 2nd was inserted first. That day adds 10 +
  // 5 = 15.
  EXPECT_EQ(r["por_dia"].dump(),
            R"([{"dia":"2026-03-01","total":5.0,"count":1},{"dia":"2026-03-02","total":15.0,"count":2}])");
  EXPECT_EQ(r["por_usuario"].dump(), R"([{"usuario":"ANA","total":20.0,"count":3}])");

  // Expenses of nobody are grouped apart; an empty range sums nothing.
  gasto_sql("d", 1, "2026-03-03 09:00:00", "", "NULL");
  auto r2 = ok("resumen_gastos_rango", {{"fechaDesde", "2026-03-03"}, {"fechaHasta", "2026-03-03"}});
  EXPECT_EQ(r2["por_usuario"].dump(), R"([{"usuario":"Sin usuario","total":1.0,"count":1}])");
  // An empty category keeps its empty name; the label "Sin categoria" is for rows whose category
  // is null.
  EXPECT_EQ(r2["por_categoria"][0]["categoria"], "");
  EXPECT_EQ(ok("resumen_gastos_rango", {{"fechaDesde", "2026-03-31"}, {"fechaHasta", "2026-03-01"}}).dump(),
            R"({"total":0.0,"count":0,"promedio":0.0,"por_categoria":[],"por_dia":[],"por_usuario":[]})");
}

// A long range's expenses, and a busy day's, come a page at a time, newest
// first: walking the pages, each after the last expense of the one before,
// gives every expense once, in order, whatever the page size asked (many
// share one instant, the id cuts the tie); a caller that names no size gets
// a page; the count and total are the whole set's, added in cents; and each
// page reads a range of the date index in its order, without sorting.
TEST_F(Gastos, ListasPorPaginasConTotalesDeTodoElRango) {
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300)
         INSERT INTO gastos (descripcion, monto, categoria, fecha)
         SELECT 'G' || i, 0.1 + (i % 7) * 0.01, CASE WHEN i % 2 = 0 THEN 'Insumos' ELSE 'Varios' END,
                CASE WHEN i % 3 = 0 THEN '2026-05-10 09:00:00'
                     ELSE '2026-05-' || printf('%02d', 1 + i % 31) || ' ' || printf('%02d', 8 + i % 5) || ':00:00' END
           FROM n)");
  gasto_sql("Junio", 1, "2026-06-01 00:00:00", "Insumos");
  // The expected order is read straight from the table, by date and then id, both descending, so
  // it does not depend on the commands under test. The connection taken here is released on
  // return, before a command runs.
  auto ids_de = [&](const std::string& donde) {
    std::vector<int64_t> out;
    auto c = ctx_.db->lock();
    auto st = c->prepare("SELECT id FROM gastos WHERE " + donde + " ORDER BY fecha DESC, id DESC");
    while (st.step()) out.push_back(st.i64(0));
    return out;
  };
  struct Lista {
    const char* comando;
    json args;
    std::vector<int64_t> esperado;
  };
  const std::vector<Lista> listas = {
      {"listar_gastos_rango", {{"fechaDesde", "2026-05-01"}, {"fechaHasta", "2026-05-31"}},
       ids_de("fecha >= '2026-05-01' AND fecha < '2026-06-01'")},
      {"listar_gastos_rango", {{"fechaDesde", "2026-05-01"}, {"fechaHasta", "2026-05-31"}, {"categoria", "Insumos"}},
       ids_de("fecha >= '2026-05-01' AND fecha < '2026-06-01' AND categoria = 'Insumos'")},
      {"listar_gastos_dia", {{"fecha", "2026-05-10"}}, ids_de("date(fecha) = '2026-05-10'")},
  };
  struct Caso {
    std::optional<int64_t> limite;
    size_t por_pagina;
  };
  for (const auto& l : listas) {
    SCOPED_TRACE(l.comando + l.args.dump());
    // Every third of the 1300 rows shares one instant, 433 in all, so even the single day spans
    // several pages at the default size.
    ASSERT_GT(l.esperado.size(), 400u);
    // No size gives pages of 100, 7 is honoured, and both 100000 and -1 end up at 500.
    for (const auto& c : {Caso{std::nullopt, 100}, Caso{7, 7}, Caso{100000, 500}, Caso{-1, 500}}) {
      SCOPED_TRACE(c.limite ? std::to_string(*c.limite) : "sin límite");
      std::vector<int64_t> leidos;
      json args = l.args;
      if (c.limite) args["limite"] = *c.limite;
      // The bound just stops a walk that never advances. The longest one here, 1300 rows by 7,
      // takes 186 pages.
      for (int vuelta = 0; vuelta < 500; ++vuelta) {
        const json pagina = ok(l.comando, args);
        ASSERT_LE(pagina.size(), c.por_pagina);
        for (const auto& g : pagina) leidos.push_back(g["id"].get<int64_t>());
        // A short page is the last. When the rows divide evenly, as 1300 by 100 does, one more
        // page is read and comes back empty.
        if (pagina.size() < c.por_pagina) break;
        // The date and the id travel together: with 433 rows on one instant, the date alone could
        // not say where the last page stopped.
        args["despuesFecha"] = pagina.back()["fecha"];
        args["despuesId"] = pagina.back()["id"];
      }
      EXPECT_EQ(leidos, l.esperado);
    }
    // The first page and one deep in the list read through the date index.
    json honda = l.args;
    const int64_t id = l.esperado[l.esperado.size() - 20];
    honda["despuesFecha"] = sql_text("SELECT fecha FROM gastos WHERE id = " + std::to_string(id));
    honda["despuesId"] = id;
    for (const auto& args : {l.args, honda}) {
      const auto sentencias = sentencias_de(*ctx_.db, [&] { ok(l.comando, args); });
      const auto it = std::find_if(sentencias.begin(), sentencias.end(),
                                   [](const std::string& s) { return s.find("ORDER BY g.fecha DESC") != std::string::npos; });
      // Must stop the test here, because the iterator is dereferenced next.
      ASSERT_NE(it, sentencias.end());
      const std::string plan = plan_de(*ctx_.db, *it);
      EXPECT_FALSE(recorre_entera(plan, "g")) << plan;
      EXPECT_NE(plan.find("idx_pos_gastos_fecha"), std::string::npos) << plan;
      // SQLite names a temporary B-tree in the plan when it has to sort; its absence means the
      // index already delivers the rows in order.
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
  }
  // The whole month's count and total, in cents: 0.1 + 0.01 × (i mod 7) each.
  const json mes = {{"fechaDesde", "2026-05-01"}, {"fechaHasta", "2026-05-31"}};
  const auto t = ok("totales_gastos_rango", mes);
  EXPECT_EQ(t["gastos"], 1300);
  // Each row is 10 cents plus i mod 7, which over 1300 rows makes 13000 + 3900 cents, or 169.00.
  // The comparison is exact, so a total added up in fractions would fail.
  EXPECT_EQ(t["total"].get<double>(), sql_num("SELECT SUM(ROUND(monto * 100)) / 100.0 FROM gastos WHERE fecha < '2026-06-01'"));
  const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("totales_gastos_rango", mes); });
  ASSERT_FALSE(sentencias.empty());
  EXPECT_NE(plan_de(*ctx_.db, sentencias.back()).find("idx_pos_gastos_fecha"), std::string::npos);
}

TEST_F(Gastos, LasListasLeenPorIndice) {
  const char* consultas[] = {
      "SELECT * FROM gastos g WHERE g.fecha >= date('2026-03-01') AND g.fecha < date('2026-03-31', '+1 day')",
      "SELECT COALESCE(SUM(monto), 0) FROM gastos WHERE caja_id = 3",
  };
  for (const char* q : consultas) {
    auto db = ctx_.db->lock();
    // The fourth column of SQLite's plan holds the description of each step, which starts with
    // SCAN when a table is read whole and with SEARCH when an index narrows it.
    auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + q);
    while (st.step()) EXPECT_FALSE(st.text(3).starts_with("SCAN")) << q << "\n" << st.text(3);
  }
}

}  // namespace
}  // namespace pos::test
