// The table of settings: typed reading with one default per key, secrets
// never shown in clear, keys the table does not know kept as the page wrote
// them, and no code outside the store speaking SQL to the settings table.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "comprobantes/emision_sri.hpp"
#include "platform/secretos.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

class Ajustes : public PosTest {};

// ---------------------------------------------------------------- the table

// Each default is of its key's type (a default that is not would be read as
// 0 without a word), a switch's default is "1" or "0", and no key is declared
// twice.
TEST(TablaDeAjustes, CadaDefectoEsDeSuTipo) {
  std::set<std::string_view> vistas;
  for (const auto& d : ajustes::tabla()) {
    SCOPED_TRACE(std::string(d.clave));
    EXPECT_TRUE(vistas.insert(d.clave).second) << "clave repetida";
    switch (d.tipo) {
      case ajustes::Tipo::Entero: EXPECT_TRUE(ajustes::leer_entero(d.defecto)); break;
      case ajustes::Tipo::Decimal: EXPECT_TRUE(ajustes::leer_decimal(d.defecto)); break;
      case ajustes::Tipo::Booleano: EXPECT_TRUE(d.defecto == "0" || d.defecto == "1"); break;
      case ajustes::Tipo::Json: EXPECT_TRUE(d.defecto.empty() || ajustes::leer_json(d.defecto)); break;
      case ajustes::Tipo::Texto: break;
    }
  }
  EXPECT_TRUE(ajustes::es_secreto("email_service_api_key"));
  EXPECT_FALSE(ajustes::es_secreto("servidor_token"));  // client terminals need it in clear
  EXPECT_FALSE(ajustes::es_secreto("clave_que_no_existe"));
}

// The switch that opens the phones' API to the shop's network is a setting
// like any other: declared in the table, off until the owner turns it on,
// and on only when exactly "1" (the start reads it so).
TEST(TablaDeAjustes, ElInterruptorDeLaAppMovilEstaDeclarado) {
  const ajustes::Definicion* d = ajustes::buscar("app_movil_activo");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->tipo, ajustes::Tipo::Booleano);
  EXPECT_EQ(d->defecto, "0");
  EXPECT_FALSE(d->secreto);
  EXPECT_EQ(ajustes::app_movil_activo.clave, "app_movil_activo");
  EXPECT_TRUE(ajustes::app_movil_activo.interpretar("1"));
  EXPECT_FALSE(ajustes::app_movil_activo.interpretar("true"));
}

TEST(TablaDeAjustes, LecturaDeTextosGuardados) {
  struct Caso {
    std::string texto;
    std::optional<int64_t> entero;
    std::optional<double> decimal;
  };
  const Caso casos[] = {
      {"7", 7, 7.0},
      {"+7", 7, 7.0},
      {"-3", -3, -3.0},
      {"2.5", std::nullopt, 2.5},
      {"", std::nullopt, std::nullopt},
      {"++7", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},
      {"7 días", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, 9223372036854775808.0},
      {"inf", std::nullopt, std::nullopt},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.texto);
    EXPECT_EQ(ajustes::leer_entero(k.texto), k.entero);
    EXPECT_EQ(ajustes::leer_decimal(k.texto), k.decimal);
  }
  // A switch is on only when exactly "1".
  for (const char* t : {"1"}) EXPECT_TRUE(ajustes::modulo_caducidad.interpretar(t));
  for (const char* t : {"0", "", "true", " 1", "01", "2"}) EXPECT_FALSE(ajustes::modulo_caducidad.interpretar(t)) << t;
  // A number that is not one reads as the key's default.
  EXPECT_EQ(ajustes::caducidad_dias_alerta.interpretar("pronto"), 7);
  EXPECT_EQ(ajustes::caja_descuadre_umbral_pct.interpretar(""), 2.0);
  EXPECT_EQ(ajustes::sesion_activa.interpretar("{roto"), json());
}

// With no row at all, every setting reads as its default, typed; written and
// read back, each type keeps its value.
TEST_F(Ajustes, SinFilasCadaAjusteDaSuDefecto) {
  sql("DELETE FROM config");
  {
  auto guarda = ctx_.db->lock();
  Conn& con = *guarda;
#define AJUSTE(nombre, tipo, defecto)                                           \
  EXPECT_EQ(ajustes::nombre(con), ajustes::nombre.interpretar(defecto)) << #nombre; \
  EXPECT_EQ(ajustes::nombre.texto(con), defecto) << #nombre;
#define SECRETO(nombre, defecto)
#include "app/ajustes.def"
#undef AJUSTE
#undef SECRETO
  EXPECT_EQ(ajustes::terminal_establecimiento(con), "001");
  EXPECT_EQ(ajustes::servidor_puerto(con), 8847);
  EXPECT_EQ(ajustes::caja_descuadre_umbral_pct(con), 2.0);
  EXPECT_TRUE(ajustes::auto_imprimir(con));
  EXPECT_FALSE(ajustes::demo_activo(con));

  ajustes::caducidad_dias_alerta.poner(con, 30);
  ajustes::caja_descuadre_umbral_pct.poner(con, 2.5);
  ajustes::modulo_caducidad.poner(con, true);
  ajustes::sesion_activa.poner(con, json{{"usuario_id", 1}});
  ajustes::nombre_negocio.poner(con, "");
  EXPECT_EQ(ajustes::caducidad_dias_alerta(con), 30);
  EXPECT_EQ(ajustes::caja_descuadre_umbral_pct(con), 2.5);
  EXPECT_TRUE(ajustes::modulo_caducidad(con));
  EXPECT_EQ(ajustes::sesion_activa(con), (json{{"usuario_id", 1}}));
  EXPECT_EQ(ajustes::nombre_negocio(con), "");  // an empty text is a value, not a missing row
  EXPECT_EQ(ajustes::nombre_negocio.no_vacio(con), "Mi Negocio");
  }
  EXPECT_EQ(sql_text("SELECT group_concat(key || '=' || value, ';') FROM (SELECT * FROM config ORDER BY key)"),
            "caducidad_dias_alerta=30;caja_descuadre_umbral_pct=2.5;modulo_caducidad=1;nombre_negocio=;"
            "sesion_activa={\"usuario_id\":1}");

  // Only an existing row is changed by cambiar; restablecer puts the default back.
  auto guarda = ctx_.db->lock();
  Conn& otra = *guarda;
  EXPECT_FALSE(ajustes::ruc.cambiar(otra, "1790016919001"));
  EXPECT_FALSE(ajustes::ruc.guardado(otra));
  EXPECT_TRUE(ajustes::modulo_caducidad.restablecer(otra));
  EXPECT_FALSE(ajustes::modulo_caducidad(otra));
}

// A new database holds each seeded setting with the table's default.
TEST_F(Ajustes, LaBaseNuevaGuardaLosDefectosDeLaTabla) {
  int sembrados = 0;
  for (const auto& d : ajustes::tabla()) {
    if (d.clave.starts_with("migracion_")) continue;  // markers: written "1" once their fix is done
    auto n = sql_int("SELECT COUNT(*) FROM config WHERE key = '" + std::string(d.clave) + "'");
    if (!n) continue;
    ++sembrados;
    EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = '" + std::string(d.clave) + "'"), d.defecto) << d.clave;
  }
  EXPECT_GT(sembrados, 0);
}

// ---------------------------------------------------------------- secrets

// No secret leaves through the settings, in clear or protected, to anyone: not
// to the window signed out, nor to its administrator, nor to another machine.
// The relay's key, seeded in clear, is protected in place on the first read.
TEST_F(Ajustes, NingunSecretoSaleConLaConfiguracion) {
  const std::string claro = std::string(ajustes::email_service_api_key.defecto);
  ASSERT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), claro);
  ok("guardar_config", {{"configs",
                         {{"gdrive_refresh_token", "token-de-drive"},
                          {"servicio_admin_api_key", "clave-admin"},
                          {"respaldo_codigo", "codigo de respaldo"},
                          {"servidor_token", "abc123"}}}});
  std::vector<std::string> secretos;
  for (const auto& d : ajustes::tabla())
    if (d.secreto) secretos.emplace_back(d.clave);
  ASSERT_GE(secretos.size(), 4u);
  const auto revisar = [&](const json& config, const std::string& quien) {
    SCOPED_TRACE(quien);
    for (const auto& k : secretos) EXPECT_FALSE(config.contains(k)) << k;
    const std::string texto = config.dump();
    for (const char* nada : {"enc:v1:", "token-de-drive", "clave-admin", "codigo de respaldo", "abc123"})
      EXPECT_EQ(texto.find(nada), std::string::npos) << nada;
    EXPECT_EQ(texto.find(claro), std::string::npos);
  };
  revisar(ok("obtener_config"), "administrador en la ventana");
  sin_sesion();
  auto sin = ok("obtener_config");
  revisar(sin, "nadie en la ventana");
  // Nor the network token, which stays in the back end that sends the calls on.
  EXPECT_FALSE(sin.contains("servidor_token"));
  EXPECT_EQ(sin["modo_red"].is_string(), true);  // what is no secret is answered
  sesion_admin();
  ctx_.llamante = Llamante::Terminal;
  revisar(ok("obtener_config"), "administrador desde otro equipo");
  ctx_.llamante = Llamante::Ventana;
  // At rest every one of them is protected.
  EXPECT_TRUE(SecretProtector::es_protegido(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'")));
  EXPECT_TRUE(SecretProtector::es_protegido(sql_text("SELECT value FROM config WHERE key = 'gdrive_refresh_token'")));
  // The backup screen learns only whether each is set.
  auto estado = ok("estado_backup_cloud");
  EXPECT_EQ(estado["codigo_configurado"], true);
  EXPECT_EQ(estado["servicio_clave_guardada"], true);
  EXPECT_EQ(estado["servicio_codigo_guardado"], false);
}

// When the secret cannot be protected (the key file cannot be made) it is
// left out of the reply, never answered in clear; the rest is answered.
TEST_F(Ajustes, SecretoQueNoSePuedeProtegerSeOmite) {
  std::ofstream(dir_.path() / "un_archivo") << "x";
  ctx_.data_dir = dir_.path() / "un_archivo" / "datos";
  auto config = ok("obtener_config");
  EXPECT_FALSE(config.contains("email_service_api_key"));
  EXPECT_EQ(config["modo_login"], "pin");
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"),
            ajustes::email_service_api_key.defecto);
}

// ---------------------------------------------------------------- keys of the page

// The page's own settings are declared in the table like any other: each
// declared key is saved, answered and kept across a restart as it was
// written. A key the table does not know is refused, and the batch that
// names it is not saved at all: it would be kept in clear and handed out.
TEST_F(Ajustes, SoloSeGuardanLasClavesDeclaradas) {
  const std::string valor = "[\"codigo\",\"nombre\"] — ñ";
  // Keys with a refusal of their own (the kept session, the demo) are not this rule's.
  for (const auto& d : ajustes::tabla()) {
    if (d.secreto || d.clave == ajustes::demo_activo.clave || d.clave == ajustes::sesion_activa.clave) continue;
    SCOPED_TRACE(std::string(d.clave));
    ok("guardar_config", {{"configs", {{std::string(d.clave), std::string(d.defecto)}}}});
    EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = '" + std::string(d.clave) + "'"), d.defecto);
  }
  ok("guardar_config", {{"configs", {{"email_negocio", valor}, {"pagina_web", valor}}}});
  reiniciar();
  EXPECT_EQ(ok("obtener_config")["email_negocio"], valor);
  sesion_admin();

  // The payment-method discount is a share of what the customer pays, so
  // the choice of what it was taken on is no setting any more.
  for (const char* ajena :
       {"smtp_password", "pantalla_orden_columnas", "", "EMAIL_NEGOCIO", "descuento_forma_pago_aplicar_sobre"}) {
    SCOPED_TRACE(ajena);
    EXPECT_EQ(err("guardar_config", {{"configs", {{"pagina_web", "otra"}, {ajena, "SECRET-SMTP"}}}}),
              fmt::format("El ajuste '{}' no existe. No se guardó ningún cambio.", ajena));
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = '" + std::string(ajena) + "'"), 0);
    EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'pagina_web'"), valor);
  }
  // A shop whose database still holds that withdrawn setting opens and
  // works as before.
  sql("INSERT INTO config (key, value) VALUES ('descuento_forma_pago_aplicar_sobre', 'TOTAL_CON_IVA')");
  reiniciar();
  sesion_admin();
  ok("guardar_config", {{"configs", {{"pagina_web", "tienda.ec"}}}});
  EXPECT_EQ(ok("obtener_config")["pagina_web"], "tienda.ec");
  sql("DELETE FROM config WHERE key = 'descuento_forma_pago_aplicar_sobre'");
  sin_sesion();
  EXPECT_EQ(ok("obtener_config").dump().find("SECRET-SMTP"), std::string::npos);
}

// ---------------------------------------------------------------- one reader

// The terminal's establishment has one default, wherever it is read: a
// missing row is "001" for the sale and for the electronic documents alike,
// not the business's own code.
TEST(TablaDeAjustes, ElEstablecimientoDelTerminalTieneUnDefecto) {
  const ConfiguracionSri sin_terminal = {{"establecimiento", "002"}, {"punto_emision", "003"}};
  auto s = emision::serie_de_config(sin_terminal, "FACTURA");
  EXPECT_EQ(s.establecimiento, "001");
  EXPECT_EQ(s.punto_emision, "001");
  // A row present but empty still gives way to the business's code.
  const ConfiguracionSri vacio = {{"terminal_establecimiento", ""}, {"establecimiento", "002"},
                                  {"terminal_punto_emision", ""}, {"punto_emision", "003"}};
  s = emision::serie_de_config(vacio, "FACTURA");
  EXPECT_EQ(s.establecimiento, "002");
  EXPECT_EQ(s.punto_emision, "003");
}

// Settings keys are named in the table alone, and only the store speaks SQL
// to the settings table: a second reader with its own default cannot creep in.
TEST(TablaDeAjustes, SoloElAlmacenHablaConLaTablaDeAjustes) {
  const std::filesystem::path src = std::filesystem::path(POS_SOURCE_DIR) / "src";
  const std::regex sql_config(R"((FROM|INTO|UPDATE|JOIN)\s+config\b)", std::regex::icase);
  const std::set<std::string> almacen = {"app/config_store.cpp", "db/filas_config.hpp"};
  int revisados = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".inc") continue;
    const std::string rel = std::filesystem::relative(e.path(), src).generic_string();
    std::ifstream f(e.path());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string texto = ss.str();
    ++revisados;
    if (!almacen.contains(rel)) {
      EXPECT_FALSE(std::regex_search(texto, sql_config)) << rel;
    }
    for (const char* clave : {"\"terminal_establecimiento\"", "\"terminal_punto_emision\"", "\"multi_almacen_activo\""})
      EXPECT_EQ(texto.find(clave), std::string::npos) << rel << ": " << clave;
  }
  EXPECT_GT(revisados, 100);
}

}  // namespace
}  // namespace pos::test
