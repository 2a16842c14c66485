// The accounting settings through the command boundary: a fresh record, a
// save of every field, the clearing of what a save leaves out, and the
// withholding-agent values the emitters read from the same row.
#include <gtest/gtest.h>

#include "contabilidad/config_contable.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Drives the settings commands and compares the JSON that comes back with whole literal records.
// Each test starts from the administrator session opened in the constructor and from completa(), a
// reference record that tests save as it is or copy and alter. State lives in the
// contabilidad_config table: tests change it by the save command or by raw SQL, then read it back
// by the read command, by SQL or by leer_config_agente_retencion.
class ConfigContable : public PosTest {
 protected:
  ConfigContable() { sesion_admin(); }

  // Every value here differs from the default record, so a field the save dropped would show up as
  // null or false. The blanks around observacion must come back untouched.
  json completa() {
    return json{{"es_agente_retencion", true},
                {"resolucion_designacion", "NAC-2024-001"},
                {"fecha_designacion", "2024-01-15"},
                {"tipo_contribuyente", "SOCIEDAD"},
                {"obligado_contabilidad", true},
                {"codigo_retencion_renta_default", "312"},
                {"codigo_retencion_iva_default", "725"},
                {"contador_ruc", "1712345678001"},
                {"contador_nombre", "Ana Pérez"},
                {"observacion", "  con blancos  "}};
  }
};

TEST_F(ConfigContable, BaseNuevaDevuelveElRegistroPorDefecto) {
  json r = ok("contabilidad_obtener_config");
  json esperado = {{"es_agente_retencion", false},
                   {"resolucion_designacion", nullptr},
                   {"fecha_designacion", nullptr},
                   {"tipo_contribuyente", nullptr},
                   {"obligado_contabilidad", false},
                   {"codigo_retencion_renta_default", nullptr},
                   {"codigo_retencion_iva_default", nullptr},
                   {"contador_ruc", nullptr},
                   {"contador_nombre", nullptr},
                   {"observacion", nullptr}};
  EXPECT_EQ(r, esperado);
  // The keys keep the record's order.
  std::vector<std::string> claves;
  // Only the two ends are checked, yet that is enough to catch alphabetical order, which would
  // begin with codigo_retencion_iva_default and end with tipo_contribuyente.
  for (auto it = r.begin(); it != r.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves.front(), "es_agente_retencion");
  EXPECT_EQ(claves.back(), "observacion");
}

TEST_F(ConfigContable, GuardaTodoTalCualYLoOmitidoQuedaNulo) {
  // Backdating the stamp lets the test see that the save moved it, without waiting for the clock.
  sql("UPDATE contabilidad_config SET updated_at = '2000-01-01 00:00:00'");
  EXPECT_TRUE(ok("contabilidad_guardar_config", {{"config", completa()}}).is_null());
  EXPECT_EQ(ok("contabilidad_obtener_config"), completa());
  EXPECT_NE(sql_text("SELECT updated_at FROM contabilidad_config WHERE id = 1"), "2000-01-01 00:00:00");

  // An empty contador_nombre is a value and stays "", while a key left out, such as observacion,
  // overwrites the earlier value with null.
  json parcial = {{"es_agente_retencion", false}, {"obligado_contabilidad", true}, {"contador_nombre", ""}};
  ok("contabilidad_guardar_config", {{"config", parcial}});
  json r = ok("contabilidad_obtener_config");
  EXPECT_EQ(r["es_agente_retencion"], false);
  EXPECT_EQ(r["obligado_contabilidad"], true);
  EXPECT_TRUE(r["observacion"].is_null());
  EXPECT_TRUE(r["resolucion_designacion"].is_null());
  EXPECT_EQ(r["contador_nombre"], "");
}

TEST_F(ConfigContable, SinUnaBanderaSeRechazaYNadaCambia) {
  ok("contabilidad_guardar_config", {{"config", completa()}});
  for (const char* falta : {"es_agente_retencion", "obligado_contabilidad"}) {
    SCOPED_TRACE(falta);
    json c = completa();
    c.erase(falta);
    // Had the save written anything before refusing, the next read would show "otra".
    c["observacion"] = "otra";
    std::string e = err("contabilidad_guardar_config", {{"config", c}});
    EXPECT_NE(e.find(falta), std::string::npos) << e;
    EXPECT_EQ(ok("contabilidad_obtener_config"), completa());
  }
}

TEST_F(ConfigContable, SinFilaLeeElDefectoYGuardarNoLaCrea) {
  ok("contabilidad_guardar_config", {{"config", completa()}});
  sql("DELETE FROM contabilidad_config");
  EXPECT_EQ(ok("contabilidad_obtener_config")["es_agente_retencion"], false);
  // The save only updates an existing row: without one it still answers null and the count stays
  // 0.
  EXPECT_TRUE(ok("contabilidad_guardar_config", {{"config", completa()}}).is_null());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM contabilidad_config"), 0);
}

TEST_F(ConfigContable, ResolucionEnBlancoNoCuentaParaLosEmisores) {
  json c = completa();
  c["resolucion_designacion"] = "  ";
  ok("contabilidad_guardar_config", {{"config", c}});
  EXPECT_EQ(sql_text("SELECT resolucion_designacion FROM contabilidad_config"), "  ");
  auto db = ctx_.db->lock();
  ConfigAgenteRetencion a = leer_config_agente_retencion(*db);
  EXPECT_TRUE(a.es_agente_retencion);
  EXPECT_TRUE(a.obligado_contabilidad);
  EXPECT_FALSE(a.resolucion_designacion.has_value());
  db->run("UPDATE contabilidad_config SET resolucion_designacion = ' 123 '");
  // Trimming belongs to this reader: ' 123 ' comes out as "123" and blanks alone as no value,
  // while the column keeps what was typed.
  EXPECT_EQ(leer_config_agente_retencion(*db).resolucion_designacion, "123");
  db->run("DELETE FROM contabilidad_config");
  EXPECT_FALSE(leer_config_agente_retencion(*db).es_agente_retencion);
}

}  // namespace
}  // namespace pos::test
