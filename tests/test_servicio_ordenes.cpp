// Service orders: the record as the screens send and receive it, intake with
// its numbering and next-service mileage, rewriting, reading, listing,
// search and deletion.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "records/servicio_tecnico.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "support/planes_consulta.hpp"
#include "test_servicio_fixture.hpp"

namespace pos::test {
namespace {

// Mixes two ways in: orden and leer go through the commands, while orden_sql writes rows directly,
// with any number, date or state a case needs.
class Ordenes : public ServicioTest {
 protected:
  // An order row written as an older version or another prefix left it.
  void orden_sql(const std::string& numero, const std::string& columnas = "", const std::string& valores = "") {
    // Both extras are pasted into the statement, so each must begin with a comma and they must
    // match one to one, as in ", tecnico_id" with ", 7". The number goes between quotes as it is
    // and cannot contain a quote itself.
    sql("INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado" + columnas + ") VALUES ('" +
        numero + "', 'Equipo', 'Falla'" + valores + ")");
  }
  // Keeps the order of the listing, so the comparisons below check the sort too.
  std::vector<std::string> numeros(const json& lista) {
    std::vector<std::string> out;
    for (const auto& o : lista) out.push_back(o["numero"]);
    return out;
  }
  std::string numero(int64_t id) { return leer(id)["numero"]; }
};

// ---------------------------------------------------------------- the record

TEST(OrdenServicioRegistro, LecturaDeObjetosYListas) {
  struct Caso {
    const char* que;
    const char* texto;
    // A fragment to look for in the message, not the whole text.
    const char* error;  // nullptr: reads
  };
  // A field with a default may be left out but not sent as null. Whole-number fields take neither
  // 1.5, nor 820.0, nor "820", and an integer one above the 64-bit maximum is out of range. A
  // repeated key is refused, while an unknown one is ignored whatever it holds.
  const Caso casos[] = {
      {"solo lo requerido", R"({"equipo_descripcion":"A","problema_reportado":"B"})", nullptr},
      {"falta todo", "{}", "Falta el campo «equipo_descripcion»"},
      {"falta el problema", R"({"equipo_descripcion":"A"})", "Falta el campo «problema_reportado»"},
      {"tipo nulo", R"({"equipo_descripcion":"A","problema_reportado":"B","tipo_equipo":null})", " debe ser "},
      {"presupuesto nulo", R"({"equipo_descripcion":"A","problema_reportado":"B","presupuesto":null})", " debe ser "},
      {"garantía con fracción", R"({"equipo_descripcion":"A","problema_reportado":"B","garantia_dias":1.5})",
       " debe ser "},
      {"kilometraje 820.0", R"({"equipo_descripcion":"A","problema_reportado":"B","equipo_kilometraje":820.0})",
       " debe ser "},
      {"kilometraje en texto", R"({"equipo_descripcion":"A","problema_reportado":"B","equipo_kilometraje":"820"})",
       " debe ser "},
      {"entero fuera de rango",
       R"({"equipo_descripcion":"A","problema_reportado":"B","tecnico_id":9223372036854775808})", "fuera del rango admitido"},
      {"clave repetida", R"({"equipo_descripcion":"A","problema_reportado":"B","numero":"x","numero":"y"})",
       "El campo «numero» está repetido"},
      {"clave desconocida", R"({"equipo_descripcion":"A","problema_reportado":"B","cliente_identificacion":[1]})",
       nullptr},
      {"lista de 30", R"([null,null,null,null,null,"G","A",null,null,null,null,null,null,null,null,null,"B",null,null,
          null,null,null,"RECIBIDO",null,null,null,0,0,0,null])",
       "La lista enviada tiene 30 elementos"},
      {"ni objeto ni lista", "5", "Los datos enviados deben ser un objeto, no un número entero"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Parsing happens inside the try along with reading, so an error raised by either one is
    // checked against the same table.
    try {
      auto o = rec::read<OrdenServicio>(rec::parse_json(c.texto));
      EXPECT_EQ(c.error, nullptr) << "leyó lo que debía rechazar";
    } catch (const rec::ReadError& e) {
      // Has to stop the test: searching for a null fragment on the next line would be undefined
      // behaviour.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(OrdenServicioRegistro, ValoresPorDefectoYEscritura) {
  auto o = rec::read<OrdenServicio>(rec::parse_json(R"({"equipo_descripcion":"A","problema_reportado":"B",
      "presupuesto":45,"tipo_equipo":""})"));
  // A default fills only a missing field; an empty text that was sent stays empty.
  EXPECT_EQ(o.tipo_equipo, "");
  EXPECT_EQ(o.estado, "RECIBIDO");
  EXPECT_EQ(o.presupuesto, 45.0);
  EXPECT_EQ(o.monto_final, 0.0);
  EXPECT_EQ(o.garantia_dias, 0);
  EXPECT_FALSE(o.tecnico_id);
  const std::string texto = rec::write(o).dump();
  // The budget arrived as the integer 45 and must leave as a real. Empty optional fields are
  // written as null rather than left out, as the next check shows.
  EXPECT_NE(texto.find(R"("presupuesto":45.0)"), std::string::npos) << texto;
  EXPECT_NE(texto.find(R"("tecnico_id":null,"tecnico_nombre":null)"), std::string::npos) << texto;
  // The fields and what the state allows (written null: a read fills it).
  EXPECT_EQ(rec::write(o).size(), 35u);
  EXPECT_TRUE(rec::write(o)["acciones"].is_null());
  // The first key is id, not acciones, so the fields come out in the record's order and not
  // alphabetically.
  EXPECT_EQ(rec::write(o).begin().key(), "id");

  // The array form: 31 values, the catalogue ids left off.
  auto l = rec::read<OrdenServicio>(rec::parse_json(R"([null,null,null,null,null,"G","A",null,null,null,null,820,
      null,null,null,null,"B",null,null,null,null,null,"LISTO",null,null,null,10,0,0,null,null])"));
  // Values in the array form are told apart only by position: 820 is the 12th and LISTO the 23rd.
  // A field inserted in the middle of the record would shift every one after it and fail here.
  EXPECT_EQ(l.equipo_kilometraje, 820);
  EXPECT_EQ(l.estado, "LISTO");
  EXPECT_FALSE(l.modelo_id);
}

// ---------------------------------------------------------------- intake

TEST_F(Ordenes, NumeraDesdeElMayorDeLosDosPrefijos) {
  // Each case lists the numbers already in the table and the one the next order must get.
  struct Caso {
    std::vector<std::string> existentes;
    const char* siguiente;
  };
  // The next number is one above the highest under OT or OS, so 141 and 150 give 151. Only leading
  // digits count: OT-12abc is 12 and OT-ABC is nothing. Other prefixes are ignored (X-000900), the
  // letter case is not looked at (ot-205), and six digits are a minimum width, so 999999 is
  // followed by 1000000.
  const Caso casos[] = {
      {{}, "OT-000001"},
      {{"OS-000106"}, "OT-000107"},
      {{"OT-000141", "OS-000150"}, "OT-000151"},
      {{"OT-999999"}, "OT-1000000"},
      {{"OT-ABC"}, "OT-000001"},
      {{"OT-12abc"}, "OT-000013"},
      {{"X-000900", "OT-000002"}, "OT-000003"},
      {{"ot-205"}, "OT-000206"},
      {{"OS-41", "OT-37"}, "OT-000042"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.siguiente);
    // Each case must see only its own rows. It also shows that numbering depends on the rows
    // present: OT-ABC gives OT-000001 right after a case that reached OT-1000000.
    sql("DELETE FROM ordenes_servicio");
    for (const auto& n : c.existentes) orden_sql(n);
    EXPECT_EQ(numero(orden()), c.siguiente);
  }
}

TEST_F(Ordenes, CreaConLosDatosDelServidorYSuPrimerMovimiento) {
  // The name is set in the user's row and in the session alike, so the checks on the creator do
  // not depend on which of the two is read.
  sql("UPDATE usuarios SET nombre = 'Ana Técnica' WHERE id = 1");
  sesion_como(1, "Ana Técnica", "ADMIN");
  // All but the budget are values the server sets itself at intake, so whatever is sent for them
  // must be dropped; the budget is kept as sent.
  const int64_t id = orden({{"numero", "OT-999"}, {"id", 77}, {"monto_final", 90}, {"venta_id", 5},
                            {"usuario_creador", "Otro"}, {"fecha_ingreso", "2000-01-01"}, {"presupuesto", 30}});
  json o = leer(id);
  EXPECT_NE(id, 77);
  EXPECT_EQ(o["numero"], "OT-000001");
  EXPECT_EQ(o["monto_final"], 0.0);
  EXPECT_EQ(o["presupuesto"], 30.0);
  EXPECT_TRUE(o["venta_id"].is_null());
  EXPECT_EQ(o["usuario_creador"], "Ana Técnica");
  EXPECT_EQ(o["estado"], "RECIBIDO");
  EXPECT_EQ(o["tipo_equipo"], "GENERAL");
  // The real value is the moment of creation, so the test can only say it is not the date that was
  // sent.
  EXPECT_NE(o["fecha_ingreso"], "2000-01-01");
  EXPECT_EQ(o.size(), 35u);
  // A new order has nothing to charge yet: no line and no final amount.
  EXPECT_EQ(o["acciones"]["cobrar"], false);
  json h = ok("historial_movimientos_orden", {{"ordenId", id}});
  // Creation writes the first history entry itself. Its previous state is null, since the order
  // had none.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h[0]["estado_anterior"].is_null());
  EXPECT_EQ(h[0]["estado_nuevo"], "RECIBIDO");
  EXPECT_EQ(h[0]["observacion"], "Orden creada");
  EXPECT_EQ(h[0]["usuario"], "Ana Técnica");
}

TEST_F(Ordenes, RechazosDeAltaNoEscribenNada) {
  // Built by hand without orden_json, so that the required description is really missing.
  EXPECT_NE(err("crear_orden_servicio", {{"orden", {{"problema_reportado", "x"}}}}).find("equipo_descripcion"),
            std::string::npos);
  // Pairs each closed state with the label the message must show, as the refusal uses the readable
  // name and not the stored code.
  for (const auto& [cerrado, etiqueta] : {std::pair{"ENTREGADO", "Entregado"}, std::pair{"ENTREGADO_PARCIAL", "Entregado parcial"},
                                          std::pair{"CANCELADA", "Cancelada"}, std::pair{"CANCELADO", "Cancelado"}})
    EXPECT_EQ(err("crear_orden_servicio", {{"orden", orden_json({{"estado", cerrado}})}}),
              fmt::format("Una orden nueva no puede empezar en estado {}: se recibe en un estado de trabajo (por "
                          "ejemplo Recibido) y se cierra al cobrarla o cancelarla.",
                          etiqueta));
  // A catalogue id that names no row: the foreign key refuses the order and its history.
  EXPECT_FALSE(err("crear_orden_servicio", {{"orden", orden_json({{"marca_id", 999}})}}).empty());
  // Counted once after all the refusals, so one leftover row from any of them fails. The foreign
  // key case matters most: neither the order nor its first history entry may remain.
  EXPECT_EQ(contar("ordenes_servicio"), 0);
  EXPECT_EQ(contar("ordenes_servicio_movimientos"), 0);
  sin_sesion();
  EXPECT_EQ(err("crear_orden_servicio", {{"orden", orden_json()}}),
            "Debe iniciar sesión para trabajar con órdenes de servicio");
}

TEST_F(Ordenes, KilometrajeDelProximoServicio) {
  struct Caso {
    const char* que;
    json al_crear;
    json al_actualizar;  // null: not updated
    // Empty means the column must read null.
    std::optional<int64_t> proximo;
  };
  // On creation the next service is mileage plus interval, 48000 + 5000 = 53000, unless one is
  // sent: 915 wins over 820 + 50. An interval of 0 gives none, and the departure mileage is
  // ignored. On update the departure mileage becomes the base and wins even over a value sent:
  // 52000 + 5000 = 57000, not 53000. Without a departure mileage the creation rule applies again.
  const Caso casos[] = {
      {"intervalo al crear", {{"equipo_kilometraje", 48000}, {"equipo_kilometraje_intervalo", 5000}}, nullptr, 53000},
      {"próximo dado", {{"equipo_kilometraje", 820}, {"equipo_kilometraje_intervalo", 50},
                        {"equipo_kilometraje_proximo", 915}}, nullptr, 915},
      {"intervalo cero", {{"equipo_kilometraje", 820}, {"equipo_kilometraje_intervalo", 0}}, nullptr, std::nullopt},
      {"la salida no cuenta al crear", {{"equipo_kilometraje_salida", 900}, {"equipo_kilometraje_intervalo", 50}},
       nullptr, std::nullopt},
      {"salida al actualizar", {{"equipo_kilometraje", 48000}},
       {{"equipo_kilometraje", 48000}, {"equipo_kilometraje_salida", 52000}, {"equipo_kilometraje_intervalo", 5000},
        {"equipo_kilometraje_proximo", 53000}},
       57000},
      {"sin salida vuelve a la regla del alta", {{"equipo_kilometraje", 48000}},
       {{"equipo_kilometraje", 48000}, {"equipo_kilometraje_intervalo", 5000}}, 53000},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    const int64_t id = orden(c.al_crear);
    if (!c.al_actualizar.is_null()) {
      json o = orden_json(c.al_actualizar);
      // The update finds its order by the id in the record, which is known only once the order
      // exists.
      o["id"] = id;
      ok("actualizar_orden_servicio", {{"orden", o}});
    }
    json leido = leer(id)["equipo_kilometraje_proximo"];
    // Tells a missing value from a wrong one: with no expected mileage, only null passes, not 0.
    if (c.proximo)
      EXPECT_EQ(leido, *c.proximo);
    else
      EXPECT_TRUE(leido.is_null()) << leido;
  }
}

TEST_F(Ordenes, ActualizarNoTocaNumeroEstadoNiVenta) {
  const int64_t id = orden({{"tecnico_nombre", "Luis"}});
  a_estado(id, "LISTO");
  // Sends back the whole record as it was read, as an editing screen would, with some fields
  // changed.
  json o = leer(id);
  // State, sale and number are sent changed but must be ignored: an update cannot deliver an
  // order, attach a sale or renumber it.
  o["estado"] = "ENTREGADO";
  o["venta_id"] = 9;
  o["numero"] = "OT-X";
  o["diagnostico"] = "Fuente quemada";
  // Null clears the technician's name. The update writes the whole record, so an emptied field
  // does not keep its old value.
  o["tecnico_nombre"] = nullptr;
  o["monto_final"] = 35.5;
  ok("actualizar_orden_servicio", {{"orden", o}});
  json r = leer(id);
  EXPECT_EQ(r["estado"], "LISTO");
  EXPECT_TRUE(r["venta_id"].is_null());
  EXPECT_EQ(r["numero"], "OT-000001");
  EXPECT_EQ(r["diagnostico"], "Fuente quemada");
  EXPECT_TRUE(r["tecnico_nombre"].is_null());
  // The final amount, ignored at creation, is accepted by an update.
  EXPECT_EQ(r["monto_final"], 35.5);

  o.erase("id");
  EXPECT_EQ(err("actualizar_orden_servicio", {{"orden", o}}), "ID requerido");
  // An id that names no order is accepted and changes nothing; the count after it shows that no
  // order was created instead. Only a missing id is an error.
  o["id"] = 999;
  ok("actualizar_orden_servicio", {{"orden", o}});
  EXPECT_EQ(contar("ordenes_servicio"), 1);
}

TEST_F(Ordenes, LecturaDeUnaOrdenYSusColumnas) {
  EXPECT_EQ(err("obtener_orden_servicio", {{"id", 5}}), "Orden de servicio no encontrada");
  // Both columns start with valid whole numbers, so the nulls read below come from the values the
  // SQL puts in their place.
  const int64_t id = orden({{"equipo_kilometraje_intervalo", 5000}, {"equipo_kilometraje_salida", 100}});
  // The two mileage columns added later read leniently: another class is no value.
  sql(fmt::format("UPDATE ordenes_servicio SET equipo_kilometraje_intervalo = 12.5, equipo_kilometraje_salida = 'x' "
                  "WHERE id = {}",
                  id));
  json o = leer(id);
  EXPECT_TRUE(o["equipo_kilometraje_intervalo"].is_null());
  EXPECT_TRUE(o["equipo_kilometraje_salida"].is_null());
  // The others do not: a real mileage, or a NULL amount, fails the read and names the column.
  sql(fmt::format("UPDATE ordenes_servicio SET equipo_kilometraje = 12.5 WHERE id = {}", id));
  EXPECT_NE(err("obtener_orden_servicio", {{"id", id}}).find("equipo_kilometraje"), std::string::npos);
  // The mileage goes back to NULL, which is allowed for it, so the failure that follows can come
  // only from the budget.
  sql(fmt::format("UPDATE ordenes_servicio SET equipo_kilometraje = NULL, presupuesto = NULL WHERE id = {}", id));
  EXPECT_NE(err("obtener_orden_servicio", {{"id", id}}).find("presupuesto"), std::string::npos);
  sql(fmt::format("UPDATE ordenes_servicio SET presupuesto = 7 WHERE id = {}", id));
  // With a number back in the column the same order reads again, so the failures came from the
  // values alone.
  EXPECT_EQ(leer(id)["presupuesto"], 7.0);
}

// ---------------------------------------------------------------- listing and search

TEST_F(Ordenes, ListaConFiltros) {
  // Four orders over three days: two on the same day at different hours, two technicians, and one
  // order with no technician.
  orden_sql("OT-000001", ", fecha_ingreso, estado, tecnico_id", ", '2025-03-01 09:00:00', 'RECIBIDO', 7");
  orden_sql("OT-000002", ", fecha_ingreso, estado, tecnico_id", ", '2025-03-02 10:00:00', 'LISTO', 7");
  orden_sql("OT-000003", ", fecha_ingreso, estado, tecnico_id, equipo_kilometraje_intervalo",
            ", '2025-03-02 18:00:00', 'LISTO', 8, 5000");
  orden_sql("OT-000004", ", fecha_ingreso, estado", ", '2025-03-05 08:00:00', 'RECIBIDO'");
  struct Caso {
    json args;
    std::vector<std::string> numeros;
  };
  // Filters combine as AND, and null is the same as not sending one. The upper date covers its
  // whole day, so 2025-03-02 includes the order of 18:00. An unreadable date, or SQL typed as a
  // state, finds nothing.
  const Caso casos[] = {
      {json::object(), {"OT-000004", "OT-000003", "OT-000002", "OT-000001"}},
      {{{"filtroEstado", "LISTO"}}, {"OT-000003", "OT-000002"}},
      {{{"fechaDesde", "2025-03-02"}, {"fechaHasta", "2025-03-02"}}, {"OT-000003", "OT-000002"}},
      {{{"fechaDesde", "2025-03-02"}}, {"OT-000004", "OT-000003", "OT-000002"}},
      {{{"fechaHasta", "2025-03-01"}}, {"OT-000001"}},
      {{{"tecnicoId", 7}}, {"OT-000002", "OT-000001"}},
      {{{"filtroEstado", "LISTO"}, {"tecnicoId", 8}}, {"OT-000003"}},
      {{{"fechaDesde", "no es fecha"}}, {}},
      {{{"filtroEstado", "' OR 1=1 --"}}, {}},
      {{{"filtroEstado", nullptr}, {"tecnicoId", nullptr}}, {"OT-000004", "OT-000003", "OT-000002", "OT-000001"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(numeros(ok("listar_ordenes_servicio", c.args)), c.numeros);
  }
  // Listings leave the two later mileage columns out.
  json l = ok("listar_ordenes_servicio", {{"tecnicoId", 8}});
  // The row does hold 5000, so the null shows that the listing leaves the column out, not that it
  // is empty.
  EXPECT_TRUE(l[0]["equipo_kilometraje_intervalo"].is_null());
  EXPECT_EQ(contar("ordenes_servicio"), 4);
}

TEST_F(Ordenes, BuscaPorEquipoClienteYNumeroSinComodinesAjenos) {
  const int64_t cli = cliente("Maria", "0912345683");
  // The first and last rows differ in one character, SN-100% and SNX100, so a wildcard taken as
  // such would match both and be noticed.
  orden_sql("OT-000001", ", equipo_serie, fecha_ingreso", ", 'SN-100%', '2025-01-01 08:00:00'");
  orden_sql("OT-000002", ", equipo_placa, fecha_ingreso", ", 'PBA-1234', '2025-01-02 08:00:00'");
  orden_sql("OT-000003", ", cliente_id, cliente_nombre, fecha_ingreso",
            fmt::format(", {}, 'María G', '2025-01-03 08:00:00'", cli));
  orden_sql("OT-000004", ", equipo_serie, fecha_ingreso", ", 'SNX100', '2025-01-04 08:00:00'");
  struct Caso {
    const char* query;
    std::vector<std::string> numeros;
  };
  // Blanks around the text and ASCII letter case are ignored. The customer's identification is
  // found through the linked customer, as the order row does not hold it. Wildcards count as plain
  // characters: "100%" finds only the serial with a percent sign, and "SN_100" finds nothing,
  // though as a pattern it would match both serials. An empty search lists everything.
  const Caso casos[] = {
      {"  pba-1234 \t", {"OT-000002"}},
      {"0912345683", {"OT-000003"}},
      {"OT-000004", {"OT-000004"}},
      {"100%", {"OT-000001"}},
      {"SN_100", {}},
      {"%", {"OT-000001"}},
      {"'; DROP TABLE ordenes_servicio; --", {}},
      {"", {"OT-000004", "OT-000003", "OT-000002", "OT-000001"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(numeros(ok("buscar_ordenes_por_equipo", {{"query", c.query}})), c.numeros);
  }
  // All four orders must survive the DROP TABLE text.
  EXPECT_EQ(contar("ordenes_servicio"), 4);
}

TEST_F(Ordenes, LaBusquedaDevuelveLasCincuentaMasRecientes) {
  // Every row has the description "Equipo", so all 51 match and only the cap decides. Each is a
  // minute later than the last, so the one left out must be the oldest, OT-000001.
  for (int i = 1; i <= 51; ++i)
    orden_sql(fmt::format("OT-{:06d}", i), ", fecha_ingreso", fmt::format(", '2025-01-01 08:{:02d}:00'", i));
  json r = ok("buscar_ordenes_por_equipo", {{"query", "Equipo"}});
  // Must stop on a shorter list, since position 49 is read below.
  ASSERT_EQ(r.size(), 50u);
  EXPECT_EQ(r[0]["numero"], "OT-000051");
  EXPECT_EQ(r[49]["numero"], "OT-000002");
}

TEST_F(Ordenes, LasListasQueSeEsperanLeenPorIndice) {
  // Enough rows, spread over two states and seven technician values, for the filters to be
  // selective.
  for (int i = 1; i <= 300; ++i)
    orden_sql(fmt::format("OT-{:06d}", i), ", estado, tecnico_id",
              fmt::format(", '{}', {}", i % 3 ? "RECIBIDO" : "LISTO", i % 7));
  // Created through the command, so it has a history entry; it stays outside the capture, which
  // should hold only the reads.
  const int64_t id = orden();
  auto sentencias = sentencias_de(*ctx_.db, [&] {
    ok("listar_ordenes_servicio", {{"filtroEstado", "LISTO"}});
    ok("listar_ordenes_servicio", {{"tecnicoId", 3}});
    ok("listar_ordenes_servicio", {{"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
    ok("historial_movimientos_orden", {{"ordenId", id}});
    ok("listar_imagenes_orden", {{"ordenId", id}});
  });
  int revisadas = 0;
  for (const auto& s : sentencias) {
    // Skips what the commands read elsewhere, such as other tables. The history and picture tables
    // contain this name in their own, so their statements are kept.
    if (s.find("ordenes_servicio") == std::string::npos) continue;
    ++revisadas;
    const std::string plan = plan_de(*ctx_.db, s);
    // "o" is the alias of the orders table in the listing; the other two tables are looked up by
    // their full names.
    EXPECT_FALSE(recorre_entera(plan, "o")) << s << "\n" << plan;
    EXPECT_FALSE(recorre_entera(plan, "ordenes_servicio_movimientos")) << s << "\n" << plan;
    EXPECT_FALSE(recorre_entera(plan, "ordenes_servicio_imagenes")) << s << "\n" << plan;
  }
  // Without this the test would pass with nothing checked if the filter above skipped every
  // statement.
  EXPECT_GT(revisadas, 0);
}

// ---------------------------------------------------------------- deletion

TEST_F(Ordenes, EliminarRehusaConAbonosOItemsYCancelaLaVendida) {
  caja_abierta(0);
  // Advances count whatever their state, and are reported before items and
  // before the sale: one held, one applied by the charge, one handed back by
  // the cancellation.
  struct Caso {
    // The state the advance must be in once despues has run.
    const char* estado;
    // Brings the order to its case through the real commands, after the line and the advance are
    // in place.
    std::function<void(int64_t)> despues;
  };
  // An open order with an advance is cancelled instead; a closed one (its
  // advance applied by the charge, or returned by the cancellation) is no
  // longer deleted at all, and its listing offers no "Eliminar".
  const Caso casos[] = {
      {"HOLDING", [](int64_t) {}},
      {"APLICADO", [this](int64_t id) { ok("cobrar_orden_servicio", {{"ordenId", id}}); }},
      {"DEVUELTO", [this](int64_t id) { ok("st_cancelar_orden", {{"ordenId", id}}); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estado);
    const int64_t id = orden();
    // The line and the advance are both worth 5, so the advance covers the charge. Having both
    // also proves the order of the checks: the open order is refused for its advance, not for its
    // line.
    item(id, std::nullopt, "Mano de obra", 1, 5);
    abono(id, 5);
    c.despues(id);
    // Makes sure charging or cancelling really moved the advance to the state under test;
    // otherwise the refusal below would prove nothing.
    ASSERT_EQ(contar("st_abonos", fmt::format("orden_id = {} AND estado = '{}'", id, c.estado)), 1);
    // Read before the attempt, for two uses: the message names this state, and the refused
    // deletion must leave it unchanged.
    const std::string antes = estado(id);
    const bool abierta = std::string(c.estado) == "HOLDING";
    // The action offered with the record tells open from closed only: it stays true for the open
    // order, although its advance makes the deletion itself fail.
    EXPECT_EQ(leer(id)["acciones"]["eliminar"], abierta);
    EXPECT_EQ(err("eliminar_orden_servicio", {{"id", id}}),
              abierta ? "No se puede eliminar esta orden porque tiene 1 abono(s) registrado(s) en caja. Si quiere "
                        "anular la orden, use 'Cancelar orden' — eso devuelve los abonos en holding automáticamente."
                      : fmt::format("La orden ya está cerrada ({}): no se elimina; queda como registro de lo hecho.",
                                    antes));
    EXPECT_EQ(estado(id), antes);
  }
  // No advance this time, so the check on the lines is reached and its message counts them.
  const int64_t con_items = orden();
  for (int i = 0; i < 3; ++i) item(con_items, std::nullopt, "Pieza", 1, 5);
  EXPECT_EQ(err("eliminar_orden_servicio", {{"id", con_items}}),
            "No se puede eliminar esta orden porque tiene 3 ítem(s) en el detalle. Elimine los ítems primero o use "
            "'Cancelar orden' para anularla preservando la traza.");
  // The three orders of the loop and this one: no refusal deleted anything.
  EXPECT_EQ(contar("ordenes_servicio"), 4);

  // An order with a sale (charged for a spare part, with no lines or advances
  // of its own) is closed: it stays as delivered, with its history.
  const int64_t filtro = producto("Filtro", 10);
  const int64_t vendida = orden();
  // The part is sent with the charge itself, so the order is closed by a sale while it has no
  // advance.
  ok("cobrar_orden_servicio",
     {{"ordenId", vendida}, {"itemsRepuestos", {{{"producto_id", filtro}, {"cantidad", 1}, {"precio_unitario", 4}}}}});
  ASSERT_EQ(estado(vendida), "ENTREGADO");
  // Taken after the charge, to show later that the refused deletion removed none of the history.
  const auto historial = ok("historial_movimientos_orden", {{"ordenId", vendida}}).size();
  EXPECT_EQ(err("eliminar_orden_servicio", {{"id", vendida}}),
            "La orden ya está cerrada (ENTREGADO): no se elimina; queda como registro de lo hecho.");
  EXPECT_EQ(estado(vendida), "ENTREGADO");
  EXPECT_EQ(ok("historial_movimientos_orden", {{"ordenId", vendida}}).size(), historial);
  // Nor are its data changed after the delivery (a warranty set afterwards).
  json o = leer(vendida);
  // The record must say the same as the command: editing is not offered, and the update below is
  // refused.
  EXPECT_EQ(o["acciones"]["editar"], false);
  o["garantia_dias"] = 365;
  EXPECT_EQ(err("actualizar_orden_servicio", {{"orden", o}}),
            "La orden ya está cerrada (ENTREGADO): sus datos ya no se modifican.");
  EXPECT_NE(leer(vendida)["garantia_dias"], 365);

  // Any other order goes with its history and pictures.
  const int64_t libre = orden();
  // Gives the order a picture, so the deletion has rows in both dependent tables to remove.
  ok("agregar_imagen_orden", {{"ordenId", libre}, {"tipo", "ANTES"}, {"imagenBase64", "aGVsbG8="}});
  ok("eliminar_orden_servicio", {{"id", libre}});
  EXPECT_EQ(contar("ordenes_servicio", fmt::format("id = {}", libre)), 0);
  EXPECT_EQ(contar("ordenes_servicio_movimientos", fmt::format("orden_id = {}", libre)), 0);
  // Counts the whole table, which works because this test adds only one picture.
  EXPECT_EQ(contar("ordenes_servicio_imagenes"), 0);
  // Deleting an order that does not exist is not an error, unlike reading one.
  ok("eliminar_orden_servicio", {{"id", 4242}});
}

// An order given only its customer's id names the customer in every list
// that shows it (the screen's list, the phone's, the warranty report), and
// an order that names the customer keeps its own text.
TEST_F(Ordenes, UnaOrdenConSoloElClienteLoNombra) {
  sql("INSERT INTO clientes (nombre, identificacion, telefono) VALUES ('María Pérez', '0912345678', '0991234567')");
  // The row was inserted by SQL, which returns no id; the highest one is the customer just added.
  const int64_t cliente = sql_int("SELECT MAX(id) FROM clientes");
  const int64_t solo_id = orden({{"cliente_id", cliente}});
  const int64_t con_nombre = orden({{"cliente_id", cliente}, {"cliente_nombre", "Sra. María"}, {"cliente_telefono", "022"}});
  // Name and phone were not sent with this order, so both must come from the customer's row. The
  // second order sent its own, and those win.
  json o = leer(solo_id);
  EXPECT_EQ(o["cliente_nombre"], "María Pérez");
  EXPECT_EQ(o["cliente_telefono"], "0991234567");
  EXPECT_EQ(leer(con_nombre)["cliente_nombre"], "Sra. María");
  EXPECT_EQ(leer(con_nombre)["cliente_telefono"], "022");
  for (const auto& l : ok("listar_ordenes_servicio", json::object())) {
    if (l["id"] == solo_id) {
      EXPECT_EQ(l["cliente_nombre"], "María Pérez");
    }
  }
  // An update that leaves the name empty keeps the customer named.
  o["cliente_nombre"] = nullptr;
  o["diagnostico"] = "Pantalla rota";
  ok("actualizar_orden_servicio", {{"orden", o}});
  EXPECT_EQ(leer(solo_id)["cliente_nombre"], "María Pérez");
}

TEST_F(Ordenes, EliminarPideElPermisoDeGestion) {
  const int64_t id = orden();
  // Being allowed to see the service orders is not enough to delete them.
  sesion_como(2, "Mirona", "CAJERO", R"({"ver_servicio_tecnico": true})");
  EXPECT_EQ(err("eliminar_orden_servicio", {{"id", id}}), "No tiene permiso para eliminar órdenes de servicio");
  // The same user and role as before, with only the granted permission changed, so the permission
  // alone makes the difference.
  sesion_como(2, "Jefe", "CAJERO", R"({"gestionar_servicio_tecnico": true})");
  ok("eliminar_orden_servicio", {{"id", id}});
  // The role alone grants nothing: a technician holds what was granted.
  const int64_t otra = orden();
  sesion_como(3, "Tecnico", "TECNICO", "{}");
  EXPECT_EQ(err("eliminar_orden_servicio", {{"id", otra}}), "No tiene permiso para eliminar órdenes de servicio");
}

// ---------------------------------------------------------------- the phone's forms

TEST_F(Ordenes, FormasDelTelefono) {
  // The phone's form accepts a null serial number and ignores keys it does not know.
  auto req = rec::read<CrearOrdenReq>(rec::parse_json(R"({"cliente_nombre":"Rosa","cliente_identificacion":"0102",
      "tipo_equipo":"Celular","equipo_descripcion":"Moto G","problema_reportado":"Pantalla","equipo_serie":null,
      "otra":1})"));
  // Leaves out only the reported problem, so that field alone causes the refusal.
  EXPECT_THROW(rec::read<CrearOrdenReq>(rec::parse_json(R"({"cliente_nombre":"Rosa","tipo_equipo":"Celular",
      "equipo_descripcion":"Moto G"})")),
               rec::ReadError);
  // Declared outside the block because the lock ends with it: the database is released before the
  // commands below use it again.
  int64_t id = 0;
  {
    auto db = ctx_.db->lock();
    // Calls the service directly, without a command or its session, so the user and the first
    // history text are passed in. value() throws if the creation failed, which ends the test
    // there.
    id = servicio_tecnico::crear_orden(*db, servicio_tecnico::orden_desde_app(req), "Técnico App",
                                       "Creada desde app móvil")
             .value();
  }
  json h = ok("historial_movimientos_orden", {{"ordenId", id}});
  EXPECT_EQ(h[0]["observacion"], "Creada desde app móvil");
  EXPECT_EQ(h[0]["estado_nuevo"], "RECIBIDO");
  ok("agregar_imagen_orden", {{"ordenId", id}, {"tipo", "ANTES"}, {"imagenBase64", "QUFB"}});
  OrdenAppDetalle d;
  {
    auto db = ctx_.db->lock();
    d = servicio_tecnico::detalle_app(*db, id);
  }
  json j = rec::write(d);
  // Fixes the number of fields the phone receives; the shorter summary further down has 17.
  EXPECT_EQ(j.size(), 23u);
  EXPECT_EQ(j["cliente_nombre"], "Rosa");
  EXPECT_EQ(j["presupuesto"], 0.0);
  // The id is generated, so it is copied from the answer itself. The comparison then checks the
  // other three fields and that the picture has no more than these.
  EXPECT_EQ(j["imagenes"][0], json({{"id", j["imagenes"][0]["id"]}, {"tipo", "ANTES"}, {"imagen_base64", "QUFB"},
                                    {"descripcion", nullptr}}));
  // The temporary lock lives until the end of the whole statement, so the database stays held
  // while the order is read and its summary is built.
  json r = rec::write(servicio_tecnico::resumen_app(servicio_tecnico::leer_orden(*ctx_.db->lock(), id)));
  EXPECT_EQ(r.size(), 17u);
  EXPECT_EQ(r.begin().key(), "id");
}

}  // namespace
}  // namespace pos::test
