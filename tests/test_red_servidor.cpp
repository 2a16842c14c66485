// The LAN server as a terminal sees it: refusals before the token, the token
// check, the network's list of commands, a session per terminal, replays by
// idempotency key, settings over the network and the sign-in limit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <chrono>
#include <thread>
#include <vector>

#include "app/ajustes.hpp"
#include "movil/api.hpp"
#include "movil/dispositivos.hpp"
#include "movil/rutas.hpp"
#include "red/servidor_lan.hpp"
#include "support/red_propia.hpp"
#include "support/socket_crudo.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda.hpp"
#include "usuarios/usuarios.hpp"
#include "util/credencial.hpp"
#include "util/http_client.hpp"

namespace pos {
namespace {

constexpr const char* kTokenServidor = "tok-secreto-123";
constexpr const char* kTerminalA = "terminal-aaaaaaaaaaaaaaaa";
constexpr const char* kTerminalB = "terminal-bbbbbbbbbbbbbbbb";

class RedServidorTest : public test::TiendaTest {
 protected:
  void SetUp() override {
    ctx_.servicio<LimitesInicioSesion>().usar_reloj([this] { return ahora_; });
    ServidorLan::Opciones op;
    op.limite_cuerpo = 64 * 1024;
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kTokenServidor), op);
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    puerto_ = *p;
    hilo_ = std::thread([this] { servidor_->servir(); });
  }
  void TearDown() override {
    servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
  }

  std::string url(const std::string& ruta) const { return "http://127.0.0.1:" + std::to_string(puerto_) + ruta; }

  HttpRespuesta pedir(const std::string& metodo, const std::string& ruta, const std::string& cuerpo,
                      std::vector<std::pair<std::string, std::string>> cabeceras) {
    HttpPeticion p;
    p.metodo = metodo;
    p.url = url(ruta);
    p.cuerpo = cuerpo;
    p.cabeceras = std::move(cabeceras);
    p.timeout_ms = 10000;
    return pedir_como_caja(p);
  }

  // A request as a till's back end makes it: a call naming a terminal
  // carries the secret that terminal's sign-in was handed (unless the test
  // gives one), and a new one handed is kept.
  HttpRespuesta pedir_como_caja(HttpPeticion p) {
    std::string terminal;
    bool con_secreto = false;
    for (const auto& [k, v] : p.cabeceras) {
      if (k == kCabeceraTerminal) terminal = v;
      if (k == kCabeceraSesion) con_secreto = true;
    }
    if (!terminal.empty() && !con_secreto)
      if (auto s = secretos_.find(terminal); s != secretos_.end()) p.cabeceras.emplace_back(kCabeceraSesion, s->second);
    auto r = http_request(p);
    if (auto s = r.cabeceras.find("x-pos-sesion"); s != r.cabeceras.end() && !terminal.empty()) secretos_[terminal] = s->second;
    return r;
  }
  std::map<std::string, std::string> secretos_;  // by terminal

  // A call as a terminal makes it, with its HTTP status; `clave` is the
  // idempotency key, if any.
  HttpRespuesta llamar_http(const std::string& comando, const json& args, const std::string& terminal,
                            const std::string& clave) {
    std::vector<std::pair<std::string, std::string>> h{{"Content-Type", "application/json"},
                                                       {"Authorization", std::string("Bearer ") + kTokenServidor},
                                                       {"X-Pos-Terminal", terminal}};
    if (!clave.empty()) h.emplace_back("Idempotency-Key", clave);
    auto r = pedir("POST", "/api/v1/invoke", json{{"command", comando}, {"args", args}}.dump(), h);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  json llamar(const std::string& comando, const json& args = json::object(), const std::string& terminal = kTerminalA,
              const std::string& clave = "") {
    auto r = llamar_http(comando, args, terminal, clave);
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    return json::parse(r.cuerpo);
  }

  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  int puerto_ = 0;
  std::chrono::steady_clock::time_point ahora_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

TEST_F(RedServidorTest, ElPingNombraAlServidorSinToken) {
  auto r = pedir("GET", "/api/v1/ping", "", {});
  EXPECT_EQ(r.estado, 200);
  EXPECT_EQ(r.cuerpo, "zarquentovila-pos-server");
  EXPECT_EQ(r.cabeceras["access-control-allow-origin"], "*");
}

// Each malformed call is refused for what it is before the token is looked at.
TEST_F(RedServidorTest, LosRechazosDelCuerpoVanAntesQueElToken) {
  const std::string malo = "Bearer otro";
  const std::string bueno = std::string("Bearer ") + kTokenServidor;
  struct Caso {
    const char* nombre;
    std::string tipo;
    std::string cuerpo;
    std::string autorizacion;
    int estado;
    std::string empieza;
  };
  const std::vector<Caso> casos = {
      {"tipo no JSON", "text/plain", R"({"command":"obtener_sesion_actual"})", malo, 415,
       R"x({"ok":false,"error":"El cuerpo de la petición debe enviarse como JSON (Content-Type: application/json)")x"},
      {"sin tipo", "", R"({"command":"obtener_sesion_actual"})", bueno, 415, R"({"ok":false,"error":"El cuerpo)"},
      {"JSON roto", "application/json", "{no es json", malo, 400,
       R"x({"ok":false,"error":"JSON inválido: el texto no se puede leer como JSON (línea 1, columna 3)")x"},
      {"sin command", "application/json", R"({"args":{}})", malo, 400, R"({"ok":false,"error":"Falta el campo «command»")"},
      {"command no texto", "application/json", R"({"command":5})", malo, 400,
       R"({"ok":false,"error":"El campo «command» debe ser un texto, no un número entero")"},
      {"cuerpo enorme", "application/json", std::string(100 * 1024, ' '), malo, 413, ""},
      {"cuerpo enorme y sin tipo JSON", "text/plain", std::string(100 * 1024, 'x'), malo, 413, ""},
      {"tipo con sufijo +json y token malo", "application/vnd.pos+json; charset=utf-8",
       R"({"command":"obtener_sesion_actual"})", malo, 401, R"({"ok":false,"error":"Token inválido")"},
  };
  for (const auto& c : casos) {
    std::vector<std::pair<std::string, std::string>> h{{"Authorization", c.autorizacion}};
    if (!c.tipo.empty()) h.emplace_back("Content-Type", c.tipo);
    auto r = pedir("POST", "/api/v1/invoke", c.cuerpo, h);
    EXPECT_EQ(r.estado, c.estado) << c.nombre << ": " << r.cuerpo;
    EXPECT_TRUE(r.cuerpo.starts_with(c.empieza)) << c.nombre << ": " << r.cuerpo;
  }
}

TEST_F(RedServidorTest, SoloBearerExactoConElTokenPasa) {
  const std::string cuerpo = R"({"command":"obtener_sesion_actual"})";
  for (std::string a : {std::string("bearer ") + kTokenServidor, std::string("Bearer  ") + kTokenServidor,
                        std::string("Bearer ") + kTokenServidor + "x", std::string(kTokenServidor), std::string("Basic ") + kTokenServidor,
                        std::string("")}) {
    auto r = pedir("POST", "/api/v1/invoke", cuerpo, {{"Content-Type", "application/json"}, {"Authorization", a}});
    EXPECT_EQ(r.estado, 401) << "'" << a << "'";
    EXPECT_EQ(json::parse(r.cuerpo), (json{{"ok", false}, {"error", "Token inválido"}})) << a;
  }
  auto r = pedir("POST", "/api/v1/invoke", cuerpo,
                 {{"Content-Type", "application/json"}, {"Authorization", std::string("Bearer ") + kTokenServidor}});
  EXPECT_EQ(r.estado, 200);
  EXPECT_EQ(json::parse(r.cuerpo), (json{{"ok", true}, {"data", nullptr}}));
}

TEST_F(RedServidorTest, RutasMetodosYPreflight) {
  EXPECT_EQ(pedir("GET", "/api/v1/invoke", "", {}).estado, 405);
  EXPECT_EQ(pedir("GET", "/no/existe", "", {}).estado, 404);
  auto pre = pedir("OPTIONS", "/api/v1/invoke", "",
                   {{"Access-Control-Request-Method", "POST"}, {"Origin", "http://otro:1420"}});
  EXPECT_EQ(pre.estado, 204);
  EXPECT_EQ(pre.cabeceras["access-control-allow-origin"], "*");
  EXPECT_NE(pre.cabeceras["access-control-allow-headers"].find("Authorization"), std::string::npos);
}

TEST_F(RedServidorTest, SinTokenNoHayRutaDeComandos) {
  ServidorLan sin_token(ctx_, reg_, TokenRed{});
  auto p = sin_token.escuchar("127.0.0.1", 0);
  ASSERT_TRUE(p);
  std::thread h([&] { sin_token.servir(); });
  HttpPeticion q;
  q.metodo = "POST";
  q.url = "http://127.0.0.1:" + std::to_string(*p) + "/api/v1/invoke";
  q.cuerpo = R"({"command":"obtener_sesion_actual"})";
  q.cabeceras = {{"Content-Type", "application/json"}, {"Authorization", "Bearer "}};
  EXPECT_EQ(http_request(q).estado, 404);
  sin_token.detener();
  h.join();
}

// Only what is declared for the network answers; any other name, existing or
// not, gets the same refusal with the name as sent.
TEST_F(RedServidorTest, ComandosFueraDeLaRedSeRechazanConSuNombre) {
  for (std::string n : {"crear_cuenta_banco", "resetear_base_datos", "no_existe", "Obtener_config", "obtener_config "}) {
    auto r = llamar(n);
    EXPECT_EQ(r["ok"], false) << n;
    EXPECT_EQ(r["error"], "Comando '" + n + "' no disponible en modo red") << n;
  }
  for (std::string n : {"iniciar_sesion", "cerrar_sesion", "obtener_sesion_actual", "obtener_config",
                        "guardar_config", "abrir_caja", "obtener_caja_abierta", "listar_establecimientos",
                        "listar_puntos_emision", "reservar_secuenciales", "emitir_factura_sri", "buscar_clientes",
                        "listar_clientes", "buscar_productos", "listar_productos", "listar_categorias",
                        "resolver_precio_producto", "registrar_venta", "listar_ventas_dia"})
    EXPECT_TRUE(reg_.de_red(n)) << n;
}

TEST_F(RedServidorTest, CadaTerminalTieneSuPropiaSesion) {
  sesion_admin();  // the window's user
  auto antes = ctx_.sesion->get();
  auto r = llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA);
  ASSERT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["usuario_id"], 1);
  EXPECT_TRUE(llamar("obtener_sesion_actual", json::object(), kTerminalB)["data"].is_null());
  // The terminal's sign-out leaves the window signed in.
  EXPECT_EQ(llamar("cerrar_sesion", json::object(), kTerminalA)["ok"], true);
  EXPECT_TRUE(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"].is_null());
  ASSERT_TRUE(ctx_.sesion->get());
  EXPECT_EQ(ctx_.sesion->get()->usuario_id, antes->usuario_id);
}

// A restart of the server keeps each terminal signed in as it was (a till
// replaying its queue after the restart sells as its user).
TEST_F(RedServidorTest, LaSesionDeCadaTerminalSobreviveAlReinicioDelServidor) {
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA)["ok"], true);
  auto reiniciar_servidor = [&] {
    TearDown();
    SetUp();
  };
  reiniciar_servidor();
  EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["usuario_id"], 1);
  EXPECT_TRUE(llamar("obtener_sesion_actual", json::object(), kTerminalB)["data"].is_null());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_sesiones_red WHERE terminal LIKE '%aaaa%'"), 0);
  ASSERT_EQ(llamar("cerrar_sesion", json::object(), kTerminalA)["ok"], true);
  reiniciar_servidor();
  EXPECT_TRUE(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"].is_null());
}

// A till is who its secret says, not its header: after till A signs in,
// another machine with the network's token and A's terminal header (or a
// caller named by its address alone) is nobody signed in, whatever secret it
// makes up or borrows: it reads no user, changes no setting, opens no drawer
// and signs nobody out, also after a restart of the server. The server keeps
// only the secret's hash. A PIN typed elsewhere signs in anew: the old secret
// then opens nothing. Before, the header alone was A's administrator.
TEST_F(RedServidorTest, UnaCajaEsQuienDiceSuSecretoNoSuCabecera) {
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalB)["ok"], true);
  const std::string de_a = secretos_.at(kTerminalA);
  ASSERT_EQ(de_a.size(), 64u);
  EXPECT_NE(secretos_.at(kTerminalB), de_a);

  // A call of another machine: the token, a terminal header (or none) and
  // the secret it has, if any; never the one this fixture keeps.
  auto intruso = [&](const std::string& comando, const json& args, const std::optional<std::string>& terminal,
                     const std::optional<std::string>& secreto) {
    HttpPeticion p;
    p.metodo = "POST";
    p.url = url("/api/v1/invoke");
    p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
    p.cabeceras = {{"Content-Type", "application/json"}, {"Authorization", std::string("Bearer ") + kTokenServidor}};
    if (terminal) p.cabeceras.emplace_back(kCabeceraTerminal, *terminal);
    if (secreto) p.cabeceras.emplace_back(kCabeceraSesion, *secreto);
    p.timeout_ms = 10000;
    auto r = http_request(p);
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    if (comando != "iniciar_sesion") {
      EXPECT_EQ(r.cabeceras.count("x-pos-sesion"), 0u) << comando;
    }
    return json::parse(r.cuerpo, nullptr, false);
  };
  struct Caso {
    const char* que;
    std::optional<std::string> secreto;
  };
  const std::vector<Caso> casos = {
      {"sin secreto", std::nullopt},
      {"secreto vacío", ""},
      {"secreto inventado", std::string(64, '0')},
      {"el de otra caja", secretos_.at(kTerminalB)},
      {"el de la caja con un carácter de más", de_a + "0"},
      {"el de la caja sin su último carácter", de_a.substr(0, 63)},
  };
  auto probar = [&](const std::optional<std::string>& terminal) {
    for (const auto& c : casos) {
      SCOPED_TRACE(c.que);
      EXPECT_TRUE(intruso("obtener_sesion_actual", json::object(), terminal, c.secreto)["data"].is_null());
      for (const auto& [comando, args] : std::vector<std::pair<std::string, json>>{
               {"guardar_config", {{"configs", {{"nombre_negocio", "Intruso"}}}}},
               {"abrir_caja", {{"montoInicial", 1}}},
               {"reservar_secuenciales",
                {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", "NOTA_VENTA"}, {"cantidad", 5}}},
           }) {
        auto r = intruso(comando, args, terminal, c.secreto);
        EXPECT_EQ(r["ok"], false) << comando << r.dump();
        EXPECT_EQ(r["tipo"], "sin_sesion") << comando << r.dump();
      }
      EXPECT_EQ(intruso("cerrar_sesion", json::object(), terminal, c.secreto)["ok"], true);
      EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["usuario_id"], 1);
    }
  };
  probar(std::string(kTerminalA));
  // Named by its address alone: the callers behind one address share no session either.
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, "corto")["ok"], true);
  probar(std::nullopt);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_bloques_de_numeros"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE value = 'Intruso'"), 0);
  // Kept as its hash, never in clear.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_sesiones_red WHERE huella_secreto = '" + sha256_hex(de_a) + "'"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_sesiones_red WHERE instr(huella_secreto || terminal, '" + de_a + "') > 0"), 0);

  TearDown();
  SetUp();
  EXPECT_TRUE(intruso("obtener_sesion_actual", json::object(), std::string(kTerminalA), std::nullopt)["data"].is_null());
  EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["usuario_id"], 1);

  // A PIN typed at another machine is a sign-in: the till's old secret opens nothing after it.
  EXPECT_EQ(intruso("iniciar_sesion", {{"pin", "8526"}}, std::string(kTerminalA), std::nullopt)["ok"], true);
  EXPECT_TRUE(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"].is_null());
}

// A call of another machine that holds the network's token and knows a
// till's terminal id (it travels in clear), but not the till's secret.
json llamada_sin_secreto(int puerto, const std::string& comando, const json& args, const std::string& terminal,
                         const std::string& clave = "") {
  HttpPeticion p;
  p.metodo = "POST";
  p.url = "http://127.0.0.1:" + std::to_string(puerto) + "/api/v1/invoke";
  p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
  p.cabeceras = {{"Content-Type", "application/json"},
                 {"Authorization", std::string("Bearer ") + kTokenServidor},
                 {kCabeceraTerminal, terminal}};
  if (!clave.empty()) p.cabeceras.emplace_back(kCabeceraIdempotencia, clave);
  p.timeout_ms = 10000;
  auto r = http_request(p);
  EXPECT_EQ(r.estado, 200) << r.cuerpo;
  json j = json::parse(r.cuerpo, nullptr, false);
  // Only a sign-in that went through hands out a secret.
  EXPECT_EQ(r.cabeceras.count("x-pos-sesion"), comando == "iniciar_sesion" && j.value("ok", false) ? 1u : 0u)
      << comando << r.cuerpo;
  return j;
}

// A sign-in over another till's terminal id, without its secret, with any
// cashier's PIN, takes nothing from that till: it gets no secret, and the
// till's session and secret go on as they were, also after a restart of
// the server. An administrator signing in there takes the terminal over;
// the till's own sign-out ends its session. Before, the caller got a new
// secret and the till's next call read no session.
TEST_F(RedServidorTest, UnInicioDeSesionSobreOtraCajaNoLeQuitaSuSesion) {
  sesion_admin();
  usuario_nuevo("Cajera A", "4242", "CAJERO");
  usuario_nuevo("Cajero Intruso", "1111", "CAJERO");
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "4242"}}, kTerminalA)["ok"], true);
  const std::string de_a = secretos_.at(kTerminalA);
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    SCOPED_TRACE(vuelta == 0 ? "servidor en marcha" : "tras reiniciar el servidor");
    auto r = llamada_sin_secreto(puerto_, "iniciar_sesion", {{"pin", "1111"}}, kTerminalA);
    EXPECT_EQ(r["ok"], false) << r.dump();
    EXPECT_EQ(r["error"], kTextoTerminalOcupado);
    EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["nombre"], "Cajera A");
    EXPECT_EQ(secretos_.at(kTerminalA), de_a);
    TearDown();
    SetUp();
  }
  // The same PIN on a terminal of its own signs in: the refusal is the terminal's.
  EXPECT_EQ(llamada_sin_secreto(puerto_, "iniciar_sesion", {{"pin", "1111"}}, kTerminalB)["ok"], true);
  // An administrator takes a terminal over.
  EXPECT_EQ(llamada_sin_secreto(puerto_, "iniciar_sesion", {{"pin", "8526"}}, kTerminalB)["ok"], true);
  // After the till's own sign-out its terminal is anyone's to sign in at.
  ASSERT_EQ(llamar("cerrar_sesion", json::object(), kTerminalA)["ok"], true);
  EXPECT_EQ(llamada_sin_secreto(puerto_, "iniciar_sesion", {{"pin", "1111"}}, kTerminalA)["ok"], true);
}

// A reused operation key gives the stored reply only to the session that
// made it: a caller with till A's terminal id, the same body and A's key but
// no secret (or a made-up one) is told to sign in, and nothing is sold.
// Before, it got A's stored sale reply.
TEST_F(RedServidorTest, UnaClaveRepetidaSinSecretoNoDaLaRespuestaGuardada) {
  int64_t p = producto_nuevo("Arroz", 10, 50);
  json venta = pedido(json::array({linea(p, 1, 10)}));
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 20}}, kTerminalA)["ok"], true);
  auto primera = llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-de-la-caja-a-01");
  ASSERT_EQ(primera["ok"], true) << primera.dump();
  auto ajena = llamada_sin_secreto(puerto_, "registrar_venta", {{"venta", venta}}, kTerminalA, "clave-de-la-caja-a-01");
  EXPECT_EQ(ajena["ok"], false) << ajena.dump();
  EXPECT_EQ(ajena["tipo"], "sin_sesion") << ajena.dump();
  EXPECT_EQ(ajena["error"], "Debe iniciar sesión para registrar ventas");
  EXPECT_FALSE(ajena.contains("data"));
  // The till itself still gets its reply back.
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-de-la-caja-a-01"), primera);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
}

// A sale over the network: the user is the terminal's, the tax rate the
// catalogue's; a lost reply replayed with its key is recorded once and gets
// the first reply; a business refusal is an answer, not a missing server.
TEST_F(RedServidorTest, VentaPorRedUnaSolaVezPorClave) {
  int64_t p = producto_nuevo("Arroz", 10, 50);
  sql("UPDATE productos SET iva_porcentaje = 15 WHERE id = " + std::to_string(p));
  json venta = pedido(json::array({linea(p, 2, 10, 15)}));
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-venta-0001")["error"],
            "Debe iniciar sesión para registrar ventas");
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 20}}, kTerminalA)["ok"], true);

  auto primera = llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-venta-0001");
  ASSERT_EQ(primera["ok"], true) << primera.dump();
  EXPECT_DOUBLE_EQ(primera["data"]["venta"]["iva"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(primera["data"]["venta"]["total"].get<double>(), 23.0);
  auto repetida = llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-venta-0001");
  EXPECT_EQ(repetida, primera);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)), 48);
  EXPECT_EQ(sql_int("SELECT usuario_id FROM ventas"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario WHERE referencia_id = (SELECT MAX(id) FROM ventas)"), 1);
  // Only the cash part counts in the drawer: a sale on credit adds nothing.
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 43);
  json fiada = venta;
  fiada["es_fiado"] = true;
  fiada["forma_pago"] = "CREDITO";
  fiada["cliente_id"] = cliente_con_credito("Cliente fiado");
  ASSERT_EQ(llamar("registrar_venta", {{"venta", fiada}}, kTerminalA, "clave-venta-fiada")["ok"], true);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 43);

  // A refused sale stores no key: once mended, the same key goes through.
  json negativa = pedido(json::array({linea(p, -1, 10, 15)}));
  auto rechazo = llamar("registrar_venta", {{"venta", negativa}}, kTerminalA, "clave-venta-0002");
  EXPECT_EQ(rechazo["ok"], false);
  EXPECT_NE(rechazo["error"].get<std::string>().find("cantidad debe ser mayor a 0"), std::string::npos);
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-venta-0002")["ok"], true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 3);

  // A key out of its format (8 to 128 letters, digits, '-' or '_') is refused
  // before anything is sold; one within it is taken.
  const std::string malas[] = {"corta", "clave con espacio", "clave;venta-0003", "clave-ñandú-0003",
                               "clave/venta/0003", "clave.venta.0003", std::string(129, 'k')};
  for (const auto& clave : malas) {
    SCOPED_TRACE(clave);
    auto mala = llamar("registrar_venta", {{"venta", venta}}, kTerminalA, clave);
    EXPECT_EQ(mala, (json{{"ok", false}, {"error", "La clave de la operación no es válida"}})) << clave;
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 3) << clave;
  }
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "Clave_Venta_0003")["ok"], true);
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}}, kTerminalA, std::string(128, 'k'))["ok"], true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 5);
}

// Each till has a drawer of its own, and the window its own: a till opens,
// sells into and closes its drawer; its sales and closing figures are its own.
TEST_F(RedServidorTest, CadaTerminalTieneSuPropiaCaja) {
  int64_t p = producto_nuevo("Sal", 1, 100);
  sesion_admin();
  caja_abierta(10);  // the window's drawer
  vender(pedido(json::array({linea(p, 1, 1)})));
  for (auto t : {kTerminalA, kTerminalB}) ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, t)["ok"], true);

  // No drawer of its own yet: the window's does not serve a till.
  EXPECT_TRUE(llamar("obtener_caja_abierta", json::object(), kTerminalA)["data"].is_null());
  EXPECT_EQ(llamar("registrar_venta", {{"venta", pedido(json::array({linea(p, 1, 1)}))}}, kTerminalA)["error"],
            "Debe abrir la caja antes de realizar ventas");
  auto a = llamar("abrir_caja", {{"montoInicial", 20}}, kTerminalA);
  ASSERT_EQ(a["ok"], true) << a.dump();
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 30}}, kTerminalB)["ok"], true);
  EXPECT_EQ(llamar("abrir_caja", {{"montoInicial", 5}}, kTerminalA)["ok"], false);
  const int64_t caja_a = a["data"]["id"].get<int64_t>();

  ASSERT_EQ(llamar("registrar_venta", {{"venta", pedido(json::array({linea(p, 2, 1)}))}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("registrar_venta", {{"venta", pedido(json::array({linea(p, 3, 1)}))}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("registrar_venta", {{"venta", pedido(json::array({linea(p, 7, 1)}))}}, kTerminalB)["ok"], true);
  json fiada = pedido(json::array({linea(p, 4, 1)}), "CREDITO");
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = cliente_con_credito("Cliente fiado");
  ASSERT_EQ(llamar("registrar_venta", {{"venta", fiada}}, kTerminalB)["ok"], true);

  EXPECT_DOUBLE_EQ(llamar("obtener_caja_abierta", json::object(), kTerminalA)["data"]["monto_esperado"].get<double>(), 25);
  EXPECT_DOUBLE_EQ(llamar("obtener_caja_abierta", json::object(), kTerminalB)["data"]["monto_esperado"].get<double>(), 37);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 11);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE caja_id = " + std::to_string(caja_a)), 2);

  // The window closes its own drawer; the tills' stay open with their figures.
  auto cierre = ok("cerrar_caja", {{"montoReal", 11}});
  EXPECT_DOUBLE_EQ(cierre["caja"]["monto_esperado"].get<double>(), 11);
  EXPECT_DOUBLE_EQ(llamar("obtener_caja_abierta", json::object(), kTerminalA)["data"]["monto_esperado"].get<double>(), 25);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"), 2);
  // A till closes its own drawer, with its own figures.
  auto cierre_a = llamar("cerrar_caja", {{"montoReal", 25}}, kTerminalA);
  ASSERT_EQ(cierre_a["ok"], true) << cierre_a.dump();
  EXPECT_DOUBLE_EQ(cierre_a["data"]["caja"]["monto_esperado"].get<double>(), 25);
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + std::to_string(caja_a)), "CERRADA");
  EXPECT_DOUBLE_EQ(llamar("obtener_caja_abierta", json::object(), kTerminalB)["data"]["monto_esperado"].get<double>(), 37);
  // The window's next drawer follows on from the window's own closing (11),
  // not from the till's that closed after it.
  caja_abierta(11);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 11);
}

// A key belongs to the till that sent it and to the command it came with:
// another till, another command or a key a phone used is refused with 422
// before anything runs, and nothing is recorded; the same till retrying the
// same operation gets its first reply.
TEST_F(RedServidorTest, UnaClaveEsDeSuCajaYDeSuComando) {
  int64_t p = producto_nuevo("Fideo", 1, 100);
  for (auto t : {kTerminalA, kTerminalB}) {
    ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, t)["ok"], true);
    ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 0}}, t)["ok"], true);
  }
  const json una = pedido(json::array({linea(p, 1, 1)}));
  const json siete = pedido(json::array({linea(p, 7, 1)}));
  auto primera = llamar("registrar_venta", {{"venta", una}}, kTerminalA, "clave-de-la-caja-a");
  ASSERT_EQ(primera["ok"], true) << primera.dump();
  // A key a phone used for a purchase.
  sql("INSERT INTO pos_idempotencia (clave, origen, comando, respuesta) "
      "VALUES ('clave-del-telefono', 'movil', 'registrar_compra', '{}')");
  auto contar = [&] {
    return sql_text("SELECT (SELECT COUNT(*) FROM ventas) || '/' || (SELECT COUNT(*) FROM caja) || '/' || "
                    "(SELECT COUNT(*) FROM pos_idempotencia) || '/' || (SELECT stock_actual FROM productos WHERE id = " +
                    std::to_string(p) + ")");
  };
  const std::string antes = contar();
  struct Caso {
    const char* que;
    const char* comando;
    json args;
    const char* terminal;
    const char* clave;
  };
  const std::vector<Caso> casos = {
      {"otra caja, otra venta", "registrar_venta", {{"venta", siete}}, kTerminalB, "clave-de-la-caja-a"},
      {"otra caja, la misma venta", "registrar_venta", {{"venta", una}}, kTerminalB, "clave-de-la-caja-a"},
      {"otro comando", "abrir_caja", {{"montoInicial", 5}}, kTerminalA, "clave-de-la-caja-a"},
      {"otro comando sin efecto", "obtener_caja_abierta", json::object(), kTerminalA, "clave-de-la-caja-a"},
      {"la clave de un teléfono", "registrar_venta", {{"venta", una}}, kTerminalA, "clave-del-telefono"},
      {"la misma caja, otra venta", "registrar_venta", {{"venta", siete}}, kTerminalA, "clave-de-la-caja-a"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = llamar_http(c.comando, c.args, c.terminal, c.clave);
    EXPECT_EQ(r.estado, 422) << r.cuerpo;
    auto cuerpo = json::parse(r.cuerpo);
    EXPECT_EQ(cuerpo["ok"], false);
    EXPECT_EQ(cuerpo["tipo"], "conflicto");
    EXPECT_EQ(contar(), antes);
  }
  EXPECT_EQ(llamar("registrar_venta", {{"venta", una}}, kTerminalA, "clave-de-la-caja-a"), primera);
  EXPECT_EQ(contar(), antes);
  // An opening retried by its till answers the first opening.
  ASSERT_EQ(llamar("cerrar_caja", {{"montoReal", 1}}, kTerminalA)["ok"], true);
  auto apertura = llamar("abrir_caja", {{"montoInicial", 1}}, kTerminalA, "clave-apertura-a");
  ASSERT_EQ(apertura["ok"], true) << apertura.dump();
  EXPECT_EQ(llamar("abrir_caja", {{"montoInicial", 1}}, kTerminalA, "clave-apertura-a"), apertura);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"), 2);
}

// Stored replies are kept as long as a till may still retry (a week), then
// let go as new keys are recorded, by an indexed look at their age.
TEST_F(RedServidorTest, LasRespuestasGuardadasSeSueltanPasadaSuRetencion) {
  sql("INSERT INTO pos_idempotencia (clave, origen, comando, respuesta, created_at) VALUES "
      "('clave-vieja-0001', 'terminal:x', 'registrar_venta', '{}', datetime('now', 'localtime', '-8 days')), "
      "('clave-reciente-1', 'terminal:x', 'registrar_venta', '{}', datetime('now', 'localtime', '-6 days'))");
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  auto sentencias = test::sentencias_de(*ctx_.db, [&] {
    ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 0}}, kTerminalA, "clave-apertura-1")["ok"], true);
  });
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_idempotencia WHERE clave = 'clave-vieja-0001'"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_idempotencia WHERE clave = 'clave-reciente-1'"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_idempotencia WHERE clave = 'clave-apertura-1'"), 1);
  int borrados = 0;
  for (const auto& s : sentencias)
    if (s.starts_with("DELETE FROM pos_idempotencia")) {
      ++borrados;
      EXPECT_NE(test::plan_de(*ctx_.db, s).find("idx_pos_idempotencia_created_at"), std::string::npos) << s;
    }
  EXPECT_EQ(borrados, 1);
}

// Each till numbers on its own establishment and emission point, the one its
// settings give it and it names with each call, with its own sequence; its
// invoice too, whoever emits it: a document keeps the point it was numbered
// on. A till that names no point numbers on the server's, as a phone does.
TEST_F(RedServidorTest, CadaCajaNumeraEnSuPropioPuntoDeEmision) {
  for (const auto& [clave, valor] : std::vector<std::pair<std::string, std::string>>{
           {"terminal_establecimiento", "001"}, {"terminal_punto_emision", "001"}, {"demo_activo", "1"},
           {"ruc", "1790012344001"}})
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + clave + "', '" + valor + "')");
  const int64_t p = producto_nuevo("Sal", 1, 100);
  // A call of the till at 001-002 (kTerminalA); kTerminalB names no point.
  auto en_002 = [&](const std::string& comando, const json& args, const std::string& pto = "002") {
    auto r = pedir("POST", "/api/v1/invoke", json{{"command", comando}, {"args", args}}.dump(),
                   {{"Content-Type", "application/json"},
                    {"Authorization", std::string("Bearer ") + kTokenServidor},
                    {"X-Pos-Terminal", kTerminalA},
                    {"X-Pos-Establecimiento", "001"},
                    {"X-Pos-Punto-Emision", pto}});
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    return json::parse(r.cuerpo);
  };
  ASSERT_EQ(en_002("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalB)["ok"], true);
  ASSERT_EQ(en_002("abrir_caja", {{"montoInicial", 0}})["ok"], true);
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 0}}, kTerminalB)["ok"], true);
  json factura = pedido(json::array({linea(p, 1, 1)}), "EFECTIVO", 1);
  factura["tipo_documento"] = "FACTURA";

  auto de_a = en_002("registrar_venta", {{"venta", factura}});
  ASSERT_EQ(de_a["ok"], true) << de_a.dump();
  auto de_b = llamar("registrar_venta", {{"venta", factura}}, kTerminalB);
  ASSERT_EQ(de_b["ok"], true) << de_b.dump();
  const int64_t id_a = de_a["data"]["venta"]["id"], id_b = de_b["data"]["venta"]["id"];
  auto punto_de = [&](int64_t id) {
    return sql_text("SELECT establecimiento || '-' || punto_emision FROM ventas WHERE id = " + std::to_string(id));
  };
  EXPECT_EQ(punto_de(id_a), "001-002");
  EXPECT_EQ(punto_de(id_b), "001-001");
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE punto_emision_codigo = '002' AND tipo_documento = "
                    "'NOTA_VENTA'"),
            sql_int("SELECT CAST(SUBSTR(numero, 4) AS INTEGER) FROM ventas WHERE id = " + std::to_string(id_a)) + 1);

  // Each invoice on the point of its sale, whichever till emits it.
  auto emitida_b = llamar("emitir_factura_sri", {{"ventaId", id_a}}, kTerminalB);
  ASSERT_EQ(emitida_b["ok"], true) << emitida_b.dump();
  EXPECT_EQ(emitida_b["data"]["numero_factura"], "001-002-000000001");
  auto emitida_a = en_002("emitir_factura_sri", {{"ventaId", id_b}});
  ASSERT_EQ(emitida_a["ok"], true) << emitida_a.dump();
  EXPECT_EQ(emitida_a["data"]["numero_factura"], "001-001-000000001");
  // The till's next invoice follows its own sequence.
  auto otra = en_002("registrar_venta", {{"venta", factura}});
  ASSERT_EQ(otra["ok"], true);
  auto tercera = en_002("emitir_factura_sri", {{"ventaId", otra["data"]["venta"]["id"]}});
  EXPECT_EQ(tercera["data"]["numero_factura"], "001-002-000000002");
  EXPECT_EQ(sql_text("SELECT group_concat(punto_emision_codigo || ':' || secuencial, ' ') FROM "
                     "(SELECT * FROM secuenciales WHERE tipo_documento = 'FACTURA_PRUEBAS' ORDER BY punto_emision_codigo)"),
            "001:2 002:3");

  // A point that is not two codes of three digits numbers nothing.
  const int64_t ventas = sql_int("SELECT COUNT(*) FROM ventas");
  for (const char* malo : {"2", "0002", "A02"}) {
    SCOPED_TRACE(malo);
    auto r = en_002("registrar_venta", {{"venta", factura}}, malo);
    EXPECT_EQ(r["ok"], false);
    EXPECT_NE(r["error"].get<std::string>().find("tres dígitos"), std::string::npos) << r.dump();
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), ventas);
}

// A table order or a service order charged at a till is the till's sale, as
// one rung up at its sale screen is: numbered on the till's point and from
// the till's block of sales-note numbers, its cash in the till's drawer, not
// in the server's.
TEST_F(RedServidorTest, UnCobroDeMesaODeOrdenEnUnaCajaEsDeSuPuntoYSuCajon) {
  for (const auto& [clave, valor] : std::vector<std::pair<std::string, std::string>>{
           {"terminal_establecimiento", "001"}, {"terminal_punto_emision", "001"}, {"modulo_servicio_tecnico", "1"}})
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + clave + "', '" + valor + "')");
  auto en_002 = [&](const std::string& comando, const json& args) {
    auto r = pedir("POST", "/api/v1/invoke", json{{"command", comando}, {"args", args}}.dump(),
                   {{"Content-Type", "application/json"},
                    {"Authorization", std::string("Bearer ") + kTokenServidor},
                    {"X-Pos-Terminal", kTerminalA},
                    {"X-Pos-Establecimiento", "001"},
                    {"X-Pos-Punto-Emision", "002"}});
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    return json::parse(r.cuerpo);
  };
  sesion_admin();
  const int64_t caja_servidor = ok("abrir_caja", {{"montoInicial", 0}})["id"].get<int64_t>();
  ASSERT_EQ(en_002("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  auto apertura = en_002("abrir_caja", {{"montoInicial", 0}});
  ASSERT_EQ(apertura["ok"], true) << apertura.dump();
  const int64_t caja_de_la_caja = apertura["data"]["id"].get<int64_t>();
  ASSERT_NE(caja_de_la_caja, caja_servidor);
  // The till's block of sales-note numbers, which its charges take.
  auto bloque = en_002("reservar_secuenciales",
                       {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", "NOTA_VENTA"}, {"cantidad", 50}});
  ASSERT_EQ(bloque["data"], (json{{"desde", 1}, {"hasta", 50}})) << bloque.dump();

  const int64_t sopa = producto_nuevo("Sopa", 4, 100);
  // The window numbers past the till's block meanwhile.
  EXPECT_EQ(ok("registrar_venta", {{"venta", test::TiendaTest::pedido(json::array({linea(sopa, 1, 4)}), "EFECTIVO", 4)}})
                ["venta"]["numero"],
            "NV-000000051");
  const int64_t mesa = ok("rest_crear_mesa", {{"mesa", {{"nombre", "Mesa 1"}, {"capacidad", 4}, {"orden", 0}}}}).get<int64_t>();
  const int64_t pedido =
      ok("rest_abrir_pedido", {{"mesaId", mesa}, {"meseroNombre", "Ana"}, {"comensales", 2}}).get<int64_t>();
  ok("rest_agregar_item", {{"pedidoId", pedido}, {"productoId", sopa}, {"cantidad", 1}});
  const int64_t orden = ok("crear_orden_servicio",
                           {{"orden", {{"equipo_descripcion", "Laptop Dell"}, {"problema_reportado", "No enciende"}}}})
                            .get<int64_t>();
  ok("st_agregar_item_orden", {{"ordenId", orden}, {"descripcion", "Mano de obra"}, {"cantidad", 1},
                               {"precioUnitario", 10}, {"ivaPorcentaje", 0}, {"esServicio", true}});
  ok("cambiar_estado_orden", {{"ordenId", orden}, {"nuevoEstado", "LISTO"}});

  struct Cobro {
    const char* que;
    std::string comando;
    json args;
    const char* numero;
  };
  for (const Cobro& c : std::vector<Cobro>{
           {"mesa", "rest_cerrar_pedido", {{"pedidoId", pedido}, {"formaPago", "EFECTIVO"}}, "NV-000000001"},
           {"orden", "cobrar_orden_servicio", {{"ordenId", orden}, {"formaPago", "EFECTIVO"}, {"monto", 10}},
            "NV-000000002"}}) {
    SCOPED_TRACE(c.que);
    const int64_t antes = sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas");
    auto r = en_002(c.comando, c.args);
    ASSERT_EQ(r["ok"], true) << r.dump();
    const std::string venta = "(SELECT MAX(id) FROM ventas WHERE id > " + std::to_string(antes) + ")";
    EXPECT_EQ(sql_text("SELECT establecimiento || '-' || punto_emision FROM ventas WHERE id = " + venta), "001-002");
    EXPECT_EQ(sql_int("SELECT caja_id FROM ventas WHERE id = " + venta), caja_de_la_caja);
    EXPECT_EQ(sql_text("SELECT numero FROM ventas WHERE id = " + venta), c.numero);
  }
}

TEST_F(RedServidorTest, LaMismaClaveAlMismoTiempoHaceUnaSolaVenta) {
  int64_t p = producto_nuevo("Azucar", 2, 500);
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}}, kTerminalA)["ok"], true);
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 0}}, kTerminalA)["ok"], true);
  json venta = pedido(json::array({linea(p, 1, 2)}));
  std::vector<std::thread> hilos;
  std::vector<json> respuestas(8);
  for (size_t i = 0; i < respuestas.size(); ++i)
    hilos.emplace_back([&, i] { respuestas[i] = llamar("registrar_venta", {{"venta", venta}}, kTerminalA, "clave-concurrente-1"); });
  for (auto& h : hilos) h.join();
  for (const auto& r : respuestas) EXPECT_EQ(r, respuestas[0]) << r.dump();
  EXPECT_EQ(respuestas[0]["ok"], true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
}

TEST_F(RedServidorTest, ConfiguracionPorRedSoloAdministradorYSinClavesProtegidas) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_token_hash', 'sal$hash')");
  EXPECT_EQ(llamar("guardar_config", {{"configs", {{"nombre_negocio", "X"}}}})["ok"], false);
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  EXPECT_EQ(llamar("guardar_config", {{"configs", {{"nombre_negocio", "Tienda Red"}}}})["ok"], true);
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'nombre_negocio'"), "Tienda Red");
  for (std::string k : {"servidor_token", "servidor_token_hash", "sri_ambiente", "demo_activo", "email_service_url",
                        "modo_login"}) {
    auto r = llamar("guardar_config", {{"configs", {{k, "x"}, {"nombre_negocio", "Otra"}}}});
    EXPECT_EQ(r["ok"], false) << k;
    EXPECT_NE(r["error"].get<std::string>().find(k), std::string::npos) << k;
  }
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'nombre_negocio'"), "Tienda Red");
  auto leida = llamar("obtener_config")["data"];
  EXPECT_FALSE(leida["valores"].dump().find("servidor_token") != std::string::npos) << leida.dump();
}

// A terminal header the caller picks, new for each call.
std::string terminal_nuevo(int i) { return "inventado-" + std::to_string(1000000 + i) + "-aaaaaaaa"; }

// Failed sign-ins of an address make it wait longer each time, whatever
// terminal header each call carries; time is moved by the test's clock.
TEST_F(RedServidorTest, InicioDeSesionConLimiteDeIntentos) {
  for (int i = 0; i < LimiteIntentos::kLibres; ++i)
    EXPECT_EQ(llamar("iniciar_sesion", {{"pin", "0000"}}, terminal_nuevo(i))["error"], "PIN incorrecto") << i;
  // A PIN names nobody: an id sent with it does not make it another user's count.
  for (std::string t : {std::string(kTerminalA), std::string(kTerminalB), terminal_nuevo(99)}) {
    auto espera = llamar("iniciar_sesion", {{"pin", "8526"}, {"usuarioId", 77}}, t);
    EXPECT_EQ(espera["ok"], false) << t;
    EXPECT_NE(espera["error"].get<std::string>().find("Espere 1 segundo"), std::string::npos) << espera.dump();
  }
  ahora_ += std::chrono::seconds(1);
  EXPECT_EQ(llamar("iniciar_sesion", {{"pin", "0000"}})["error"], "PIN incorrecto");
  EXPECT_NE(llamar("iniciar_sesion", {{"pin", "8526"}})["error"].get<std::string>().find("Espere 2 segundos"),
            std::string::npos);
  ahora_ += std::chrono::seconds(2);
  EXPECT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
}

// A cashier's price change approved at the till: the till's PIN dialog and
// the sale that carries the PIN are both checked here; the sale replayed with
// its key is recorded once; a till's wrong PINs, in the dialog or in a sale,
// make it wait longer each time, and no accepted PIN clears that.
TEST_F(RedServidorTest, ElPinDeAdministradorDeUnaCajaSeVerificaEnElServidor) {
  int64_t p = producto_nuevo("Pila", 2.5, 50);
  sesion_admin();
  usuario_nuevo("Cajera Red", "4242", "CAJERO");
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "4242"}})["ok"], true);
  ASSERT_EQ(llamar("abrir_caja", {{"montoInicial", 0}})["ok"], true);
  const json venta = pedido(json::array({linea(p, 2, 2.2)}));
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}})["ok"], false);

  auto pin = llamar("verificar_pin_admin", {{"pin", "8526"}});
  ASSERT_EQ(pin["ok"], true) << pin.dump();
  auto primera = llamar("registrar_venta", {{"venta", venta}, {"pinSupervisor", "8526"}}, kTerminalA, "clave-pin-0001");
  ASSERT_EQ(primera["ok"], true) << primera.dump();
  EXPECT_EQ(llamar("registrar_venta", {{"venta", venta}, {"pinSupervisor", "8526"}}, kTerminalA, "clave-pin-0001"),
            primera);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
  EXPECT_DOUBLE_EQ(sql_num("SELECT precio_unitario FROM venta_detalles"), 2.2);
  EXPECT_EQ(sql_text("SELECT usuario FROM ventas"), "Cajera Red");

  for (int i = 0; i < LimiteIntentos::kLibres - 1; ++i)
    EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "0000"}})["error"], "PIN de administrador incorrecto") << i;
  auto mala = llamar("registrar_venta", {{"venta", venta}, {"pinSupervisor", "4242"}});
  EXPECT_EQ(mala["tipo"], "requiere_pin_supervisor") << mala.dump();
  auto espera = llamar("verificar_pin_admin", {{"pin", "8526"}});
  EXPECT_NE(espera["error"].get<std::string>().find("Espere 1 segundo"), std::string::npos) << espera.dump();
  EXPECT_EQ(espera["tipo"], "conflicto");
  espera = llamar("registrar_venta", {{"venta", venta}, {"pinSupervisor", "8526"}});
  EXPECT_NE(espera["error"].get<std::string>().find("Espere 1 segundo"), std::string::npos) << espera.dump();
  // A terminal header nobody signed in with tries no PIN at all; its sign-in
  // from the same address waits as well.
  EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "8526"}}, kTerminalB)["tipo"], "sin_sesion");
  EXPECT_NE(llamar("iniciar_sesion", {{"pin", "4242"}}, kTerminalB)["error"].get<std::string>().find("Espere 1 segundo"),
            std::string::npos);
  ahora_ += std::chrono::seconds(1);
  // A sale that went through carrying its PIN does not clear the count.
  ASSERT_EQ(llamar("registrar_venta", {{"venta", venta}, {"pinSupervisor", "8526"}})["ok"], true);
  EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "1111"}})["ok"], false);
  EXPECT_NE(llamar("verificar_pin_admin", {{"pin", "8526"}})["error"].get<std::string>().find("Espere 2 segundos"),
            std::string::npos);
  ahora_ += std::chrono::seconds(2);
  EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "8526"}})["ok"], true);
  EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "2222"}})["ok"], false);
  EXPECT_NE(llamar("verificar_pin_admin", {{"pin", "8526"}})["error"].get<std::string>().find("Espere 4 segundos"),
            std::string::npos);
  ahora_ += std::chrono::seconds(4);
  EXPECT_EQ(llamar("verificar_pin_admin", {{"pin", "8526"}})["ok"], true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
}

// One reply, from the window or from a till: whether it went through, and
// its refusal.
struct Respuesta {
  bool ok = false;
  std::string error;
};

// Every command that checks a PIN, from the window and from a till: wrong
// PINs until the caller must wait; then the right PIN gets the very refusal a
// wrong one gets, so nothing tells them apart; once the wait is over, the
// right PIN is accepted. Each case starts with fresh limits.
TEST_F(RedServidorTest, CadaComandoQueVerificaUnPinPasaPorElLimite) {
  int64_t p = producto_nuevo("Pila", 2.5, 50);
  sesion_admin();
  int64_t cajera = usuario_nuevo("Cajera Red", "4242", "CAJERO");
  int64_t cierra = usuario_nuevo("Cajera Cierra", "5353", "CAJERO", R"({"cerrar_caja":true})");
  ok("guardar_config", {{"configs", {{"caja_forzar_cuadre_cajero", "1"}, {"caja_requiere_pin_descuadre", "1"}}}});
  const json venta = pedido(json::array({linea(p, 2, 2.2)}));
  int64_t guia = 0;

  enum class Via { Ventana, Caja };
  auto como = [&](Via via, int64_t id, const std::string& nombre, const std::string& pin, const std::string& permisos) {
    if (via == Via::Ventana) sesion_como(id, nombre, "CAJERO", permisos);
    else ASSERT_EQ(llamar("iniciar_sesion", {{"pin", pin}})["ok"], true);
  };
  auto enviar = [&](Via via, const std::string& comando, const json& args) {
    if (via == Via::Ventana) {
      auto r = invoke(comando, args);
      return r ? Respuesta{true, ""} : Respuesta{false, r.error().texto()};
    }
    auto r = llamar(comando, args);
    return Respuesta{r["ok"] == true, r.value("error", "")};
  };
  struct Caso {
    const char* nombre;
    std::vector<Via> vias;
    std::function<void(Via)> preparar;
    std::function<json(const std::string& pin)> args;
    std::string comando;
    std::string correcto;      // the right PIN
    std::string texto_errado;  // the refusal of a wrong PIN (a part of it)
    std::string texto_espera;  // the refusal while the caller waits
  };
  const std::vector<Caso> casos = {
      {"inicio de sesión", {Via::Ventana, Via::Caja}, [&](Via) { sin_sesion(); },
       [](const std::string& pin) { return json{{"pin", pin}}; }, "iniciar_sesion", "4242", "PIN incorrecto",
       texto_espera_intentos(1)},
      {"PIN de administrador", {Via::Ventana, Via::Caja},
       [&](Via v) { como(v, cajera, "Cajera Red", "4242", "{}"); },
       [](const std::string& pin) { return json{{"pin", pin}}; }, "verificar_pin_admin", "8526",
       "PIN de administrador incorrecto", texto_espera_pin(1)},
      // With no drawer open: the right PIN would only learn there is none.
      {"cierre sin permiso, sin caja abierta", {Via::Ventana, Via::Caja},
       [&](Via v) { como(v, cajera, "Cajera Red", "4242", "{}"); },
       [](const std::string& pin) { return json{{"montoReal", 0}, {"pinSupervisor", pin}}; }, "cerrar_caja", "8526",
       "PIN de supervisor incorrecto.", texto_espera_pin(1)},
      {"cierre con descuadre", {Via::Ventana, Via::Caja},
       [&](Via v) {
         como(v, cierra, "Cajera Cierra", "5353", R"({"cerrar_caja":true})");
         auto abierta = enviar(v, "abrir_caja", {{"montoInicial", 100}});
         ASSERT_TRUE(abierta.ok) << abierta.error;
       },
       [](const std::string& pin) {
         return json{{"montoReal", 0}, {"motivoDescuadre", "faltante sin explicar"}, {"pinSupervisor", pin}};
       },
       "cerrar_caja", "8526", "PIN de supervisor incorrecto para autorizar descuadre.", texto_espera_pin(1)},
      // Only a till's sale carries a PIN that approves a price.
      {"venta con precio autorizado", {Via::Caja},
       [&](Via v) {
         como(v, cajera, "Cajera Red", "4242", "{}");
         auto abierta = enviar(v, "abrir_caja", {{"montoInicial", 0}});
         ASSERT_TRUE(abierta.ok) << abierta.error;
       },
       [&](const std::string& pin) { return json{{"venta", venta}, {"pinSupervisor", pin}}; }, "registrar_venta",
       "8526", "no es el de un administrador activo", texto_espera_pin(1)},
      // A delivery note charged at a price the cashier may not give alone.
      {"nota de entrega facturada con precio autorizado", {Via::Ventana},
       [&](Via v) {
         sesion_admin();
         json nota = pedido(json::array({linea(p, 2, 2.5)}));
         nota["cliente_id"] = cliente_nuevo("Ferreteria Red");
         guia = ok("guardar_guia_remision", {{"venta", nota}})["venta"]["id"].get<int64_t>();
         como(v, cajera, "Cajera Red", "4242", "{}");
         (void)enviar(v, "abrir_caja", {{"montoInicial", 0}});
       },
       [&](const std::string& pin) {
         return json{{"guiaId", guia},
                     {"formaPago", "EFECTIVO"},
                     {"montoRecibido", 0},
                     {"itemsOverride", json::array({{{"producto_id", p}, {"precio_unitario", 2.2}, {"descuento", 0}}})},
                     {"pinAdministrador", pin}};
       },
       "convertir_guia_a_venta", "8526", "no es el de un administrador activo", texto_espera_pin(1)},
  };
  std::set<std::string> probados;
  for (const auto& c : casos)
    for (Via via : c.vias) {
      SCOPED_TRACE(std::string(c.nombre) + (via == Via::Ventana ? " (ventana)" : " (caja)"));
      probados.insert(c.comando);
      c.preparar(via);
      ctx_.servicio<LimitesInicioSesion>().usar_reloj([this] { return ahora_; });
      for (int i = 0; i < LimiteIntentos::kLibres; ++i) {
        auto r = enviar(via, c.comando, c.args("0000"));
        EXPECT_FALSE(r.ok) << i;
        EXPECT_NE(r.error.find(c.texto_errado), std::string::npos) << i << ": " << r.error;
      }
      auto errado = enviar(via, c.comando, c.args("0000"));
      auto correcto = enviar(via, c.comando, c.args(c.correcto));
      EXPECT_FALSE(correcto.ok);
      EXPECT_EQ(correcto.error, c.texto_espera);
      EXPECT_EQ(errado.error, correcto.error);
      ahora_ += std::chrono::seconds(1);
      auto aceptado = enviar(via, c.comando, c.args(c.correcto));
      EXPECT_EQ(aceptado.error.find(c.texto_errado), std::string::npos) << aceptado.error;
      EXPECT_EQ(aceptado.error.find("Espere"), std::string::npos) << aceptado.error;
    }
  // The table covers every command declared to check a PIN.
  std::set<std::string> declarados;
  for (const auto& n : reg_.names())
    if (reg_.rasgos(n).verifica_pin) declarados.insert(n);
  EXPECT_EQ(probados, declarados);
}

// A caller of another machine at the command boundary: a terminal at the
// address `ip`, in a session of its own (signed in as `usuario`, if any).
Context llamante_en(const Context& base, const std::string& ip, std::optional<SesionActiva> usuario = std::nullopt) {
  Context c = base;
  c.llamante = Llamante::Terminal;
  c.terminal = "t:otra-maquina-" + ip;
  c.direccion = ip;
  c.sesion = std::make_shared<SesionState>();
  if (usuario) c.sesion->set(*usuario);
  return c;
}

// A reply at the command boundary as its text: "ok" or the refusal.
std::string texto_de(const Result<json>& r) { return r ? std::string("ok") : r.error().texto(); }

// 100 wrong PINs from the shop's network, from a hundred addresses, put the
// shop's ceiling on; a real till at an address that has not guessed still
// signs in with its right PIN, while a guesser is held by the ceiling even
// with a right PIN. Before, the till's sign-in answered "Espere 1 segundo".
TEST_F(RedServidorTest, ElTechoDeLaTiendaNoDejaFueraAUnaCajaQueNoSeEquivoco) {
  sesion_admin();
  // Other machines sign in only once the factory PIN is gone.
  ok("actualizar_usuario", {{"id", 1}, {"pin", "1357"}});
  usuario_nuevo("Cajera Red", "4242", "CAJERO");
  for (int i = 0; i < 100; ++i) {
    const std::string ip = "10.9." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
    Context intruso = llamante_en(ctx_, ip);
    EXPECT_EQ(texto_de(reg_.invoke(intruso, "iniciar_sesion", {{"pin", std::to_string(1000 + i)}})), "PIN incorrecto")
        << ip;
  }
  Context repite = llamante_en(ctx_, "10.9.0.1");
  EXPECT_EQ(texto_de(reg_.invoke(repite, "iniciar_sesion", {{"pin", "4242"}})).find("Demasiados intentos"), 0u);
  auto r = llamar("iniciar_sesion", {{"pin", "4242"}}, kTerminalA);
  EXPECT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(llamar("obtener_sesion_actual", json::object(), kTerminalA)["data"]["nombre"], "Cajera Red");
}

// Every door that checks a PIN, walked from its declaration (the commands
// declared to check one and the phones' routes declared to): wrong guesses
// at the administrator's PIN through it count on the administrator's own
// ladder, so a caller that has not guessed is then held at any other door
// (the administrator's approval); and every wrong guess from another machine
// counts on the shop's ladder, which then holds up a caller that guessed.
// A door added without a case here, or whose guesses miss a ladder, fails.
// Before, the phone's sign-in, the administrators' approval and the sign-in
// counted on ladders of their own, and the shop's counted only sign-ins
// naming no user.
TEST_F(RedServidorTest, CadaPuertaQueVerificaUnPinCuentaEnLaEscaleraDelDuenoYEnLaDeLaTienda) {
  // The phones' routes on the same listener.
  TearDown();
  {
    ServidorLan::Opciones op;
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kTokenServidor), op);
    servidor_->montar(movil::crear_rutas_movil(*servidor_));
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    puerto_ = *p;
    hilo_ = std::thread([this] { servidor_->servir(); });
  }
  int64_t p = producto_nuevo("Pila", 2.5, 50);
  sesion_admin();
  int64_t cajera = usuario_nuevo("Cajera Red", "4242", "CAJERO");
  // Other machines sign in and approve only once the factory PIN is gone.
  ok("actualizar_usuario", {{"id", 1}, {"pin", "1357"}});
  const json venta = pedido(json::array({linea(p, 2, 2.2)}));
  const SesionActiva de_la_cajera{cajera, "Cajera Red", "CAJERO", "{}"};
  int64_t guia = 0;
  auto telefono = [&](const std::string& ruta, const json& cuerpo) {
    HttpPeticion q;
    q.metodo = "POST";
    q.url = url(ruta);
    q.cuerpo = cuerpo.dump();
    q.cabeceras = {{"Content-Type", "application/json"}};
    q.timeout_ms = 10000;
    auto r = http_request(q);
    return json::parse(r.cuerpo, nullptr, false).value("error", std::string("ok"));
  };
  auto en_caja = [&](const std::string& comando, const json& args) {
    auto r = llamar(comando, args);
    return r["ok"] == true ? std::string("ok") : r.value("error", "");
  };
  auto cajera_en_caja = [&] {
    if (llamar("obtener_sesion_actual")["data"].is_null()) {
      EXPECT_EQ(en_caja("iniciar_sesion", {{"pin", "4242"}}), "ok");
    }
  };
  struct Puerta {
    std::string nombre;  // the command, or "METHOD path" of a route
    bool nombra_al_dueno;  // the guess is at the administrator's PIN, not at whoever holds it
    bool desde_otra_maquina;
    std::function<void()> preparar;
    std::function<std::string(const std::string& pin)> probar;  // one wrong guess; its refusal
  };
  const std::vector<Puerta> puertas = {
      {"iniciar_sesion", false, true, [] {}, [&](const std::string& pin) { return en_caja("iniciar_sesion", {{"pin", pin}}); }},
      {"verificar_pin_admin", true, true, cajera_en_caja,
       [&](const std::string& pin) { return en_caja("verificar_pin_admin", {{"pin", pin}}); }},
      {"cerrar_caja", true, true, cajera_en_caja,
       [&](const std::string& pin) { return en_caja("cerrar_caja", {{"montoReal", 0}, {"pinSupervisor", pin}}); }},
      {"registrar_venta", true, true,
       [&] {
         cajera_en_caja();
         (void)en_caja("abrir_caja", {{"montoInicial", 0}});
       },
       [&](const std::string& pin) { return en_caja("registrar_venta", {{"venta", venta}, {"pinSupervisor", pin}}); }},
      {"convertir_guia_a_venta", true, false,
       [&] {
         sesion_admin();
         json nota = pedido(json::array({linea(p, 2, 2.5)}));
         nota["cliente_id"] = cliente_nuevo("Ferreteria Red");
         guia = ok("guardar_guia_remision", {{"venta", nota}})["venta"]["id"].get<int64_t>();
         sesion_como(cajera, "Cajera Red", "CAJERO", "{}");
         (void)invoke("abrir_caja", {{"montoInicial", 0}});
       },
       [&](const std::string& pin) {
         return texto_de(invoke("convertir_guia_a_venta",
                                {{"guiaId", guia},
                                 {"formaPago", "EFECTIVO"},
                                 {"montoRecibido", 0},
                                 {"itemsOverride", json::array({{{"producto_id", p}, {"precio_unitario", 2.2}, {"descuento", 0}}})},
                                 {"pinAdministrador", pin}}));
       }},
      {"POST /api/v1/app/auth/pin", true, true, [] {},
       [&](const std::string& pin) { return telefono("/api/v1/app/auth/pin", {{"usuario", movil::referencia_de_usuario(1)}, {"pin", pin}}); }},
      {"POST /api/v1/app/auth/password", true, true, [] {},
       [&](const std::string& pin) { return telefono("/api/v1/app/auth/password", {{"usuario", movil::referencia_de_usuario(1)}, {"password", pin}}); }},
  };
  std::set<std::string> probadas, declaradas;
  for (const auto& n : reg_.names())
    if (reg_.rasgos(n).verifica_pin) declaradas.insert(n);
  for (const auto& [metodo, ruta] : movil::rutas_movil_que_verifican_pin()) declaradas.insert(metodo + " " + ruta);
  int vuelta = 0;
  for (const auto& puerta : puertas) {
    SCOPED_TRACE(puerta.nombre);
    probadas.insert(puerta.nombre);
    ctx_.servicio<LimitesInicioSesion>().usar_reloj([this] { return ahora_; });
    puerta.preparar();
    for (int i = 0; i < LimiteIntentos::kLibres; ++i) {
      auto r = puerta.probar("0000");
      EXPECT_NE(r, "ok") << i;
      EXPECT_EQ(r.find("Espere"), std::string::npos) << i << ": " << r;
    }
    const std::string base_ip = "10.30." + std::to_string(++vuelta) + ".";
    // The administrator's ladder: a caller that never guessed is held at
    // the administrator's approval.
    Context limpio = llamante_en(ctx_, base_ip + "250", de_la_cajera);
    const std::string aprobacion = texto_de(reg_.invoke(limpio, "verificar_pin_admin", {{"pin", "1357"}}));
    if (puerta.nombra_al_dueno) EXPECT_EQ(aprobacion, texto_espera_pin(1));
    else EXPECT_EQ(aprobacion, "ok");
    // The shop's ladder: with the door's guesses, this many more from
    // addresses that each guess once reach its ceiling.
    for (int i = 0; i < LimitesInicioSesion::kLibresTienda - LimiteIntentos::kLibres; ++i) {
      Context otro = llamante_en(ctx_, base_ip + std::to_string(i + 1));
      EXPECT_EQ(texto_de(reg_.invoke(otro, "iniciar_sesion", {{"pin", "0001"}})), "PIN incorrecto") << i;
    }
    Context ya_probo = llamante_en(ctx_, base_ip + "1");
    const std::string tras = texto_de(reg_.invoke(ya_probo, "iniciar_sesion", {{"pin", "4242"}}));
    if (puerta.desde_otra_maquina) EXPECT_EQ(tras, texto_espera_intentos(1));
    else EXPECT_EQ(tras, "ok");
    sesion_admin();
  }
  EXPECT_EQ(probadas, declaradas);
}

// Typing one's own PIN between guesses of the administrator's clears only
// one's own count: the caller's address keeps counting, at the window and at
// a till alike.
TEST_F(RedServidorTest, EntrarConElPinPropioNoBorraLosIntentosDeLaDireccion) {
  sesion_admin();
  usuario_nuevo("Cajera Red", "4242", "CAJERO");
  for (bool desde_caja : {false, true}) {
    SCOPED_TRACE(desde_caja ? "caja" : "ventana");
    auto enviar = [&](const std::string& comando, const json& args) -> std::string {
      if (desde_caja) {
        auto r = llamar(comando, args);
        return r["ok"] == true ? "ok" : r.value("error", "");
      }
      auto r = invoke(comando, args);
      return r ? "ok" : r.error().texto();
    };
    // Signed in as herself, with fresh limits.
    ASSERT_EQ(enviar("iniciar_sesion", {{"pin", "4242"}}), "ok");
    ctx_.servicio<LimitesInicioSesion>().usar_reloj([this] { return ahora_; });
    for (int i = 0; i < LimiteIntentos::kLibres - 1; ++i)
      EXPECT_EQ(enviar("verificar_pin_admin", {{"pin", std::to_string(1000 + i)}}), "PIN de administrador incorrecto");
    EXPECT_EQ(enviar("iniciar_sesion", {{"pin", "4242"}}), "ok");
    EXPECT_EQ(enviar("verificar_pin_admin", {{"pin", "2000"}}), "PIN de administrador incorrecto");
    // The right PIN now waits like any other, and so does her own sign-in.
    EXPECT_EQ(enviar("verificar_pin_admin", {{"pin", "8526"}}), texto_espera_pin(1));
    EXPECT_EQ(enviar("iniciar_sesion", {{"pin", "4242"}}), texto_espera_intentos(1));
    ahora_ += LimitesInicioSesion::kOlvido;
  }
}

// Network requests as a caller on the shop's network may send them: the
// route, what the body holds and the status each gets; none of the refused
// ones runs a command.
TEST_F(RedServidorTest, TablaDePeticionesDeRed) {
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  const std::string bueno = std::string("Bearer ") + kTokenServidor;
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    int estado;
    std::string contiene;
  };
  const std::vector<Caso> casos = {
      {"dos command", R"({"command":"obtener_sesion_actual","command":"cerrar_sesion"})", 400,
       "El campo «command» está repetido"},
      {"dos args", R"({"command":"cerrar_sesion","args":{},"args":{}})", 400, "El campo «args» está repetido"},
      // A key given twice inside the arguments, as for the envelope.
      {"un argumento dos veces", R"({"command":"verificar_pin_admin","args":{"pin":"0000","pin":"8526"}})", 400,
       "El campo «args.pin» está repetido"},
      {"una clave desconocida dos veces", R"({"command":"cerrar_sesion","args":{"x":1,"x":2}})", 400, "El campo «args.x» está repetido"},
      {"una llamada", R"({"command":"obtener_sesion_actual"})", 200, R"("ok":true)"},
      {"args nulos", R"({"command":"obtener_sesion_actual","args":null})", 200, R"("ok":true)"},
  };
  for (const auto& c : casos) {
    auto r = pedir("POST", "/api/v1/invoke", c.cuerpo,
                   {{"Content-Type", "application/json"}, {"Authorization", bueno}, {"X-Pos-Terminal", kTerminalA}});
    EXPECT_EQ(r.estado, c.estado) << c.nombre << ": " << r.cuerpo;
    EXPECT_NE(r.cuerpo.find(c.contiene), std::string::npos) << c.nombre << ": " << r.cuerpo;
  }
  // The till is still signed in: the second command of a doubled key never ran.
  EXPECT_EQ(llamar("obtener_sesion_actual")["data"]["nombre"], "ADMINISTRADOR");
}

// A body over the limit is refused with 413 that the caller reads whole after
// sending all it meant to: the connection is not reset under it.
TEST_F(RedServidorTest, UnCuerpoDeNueveMegasRecibe413) {
  ServidorLan normal(ctx_, reg_, TokenRed::de_texto(kTokenServidor));
  auto p = normal.escuchar("127.0.0.1", 0);
  ASSERT_TRUE(p) << p.error().texto();
  std::thread hilo([&] { normal.servir(); });
  const std::string cuerpo(9 * 1024 * 1024, 'a');
  const std::string cabecera = "POST /api/v1/invoke HTTP/1.1\r\nHost: caja\r\nContent-Type: application/json\r\n"
                               "Authorization: Bearer " + std::string(kTokenServidor) +
                               "\r\nContent-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n";
  for (int i = 0; i < 3; ++i) {
    test::SocketCrudo s(*p);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(s.enviar(cabecera + cuerpo)) << i;
    auto r = s.respuesta();
    ASSERT_TRUE(r) << i << ": " << s.recibido();
    EXPECT_TRUE(r->starts_with("HTTP/1.1 413 ")) << i << ": " << *r;
  }
  normal.detener();
  hilo.join();
}

// Another machine reads the settings only with a user signed in, and never a
// secret, not even encrypted.
TEST_F(RedServidorTest, LaConfiguracionPorRedPideSesionYNoLlevaSecretos) {
  sesion_admin();
  ok("guardar_config", {{"configs", {{"email_service_api_key", "clave-del-correo"}, {"respaldo_codigo", "RC-1"}}}});
  auto fuera = llamar("obtener_config");
  EXPECT_EQ(fuera["ok"], false) << fuera.dump();
  EXPECT_EQ(fuera["tipo"], "sin_sesion") << fuera.dump();
  usuario_nuevo("Cajera Red", "4242", "CAJERO");
  ASSERT_EQ(llamar("iniciar_sesion", {{"pin", "4242"}})["ok"], true);
  auto leida = llamar("obtener_config");
  ASSERT_EQ(leida["ok"], true) << leida.dump();
  EXPECT_TRUE(leida["data"].contains("nombre_negocio")) << leida.dump();
  for (const auto& d : ajustes::tabla())
    if (d.secreto) { EXPECT_FALSE(leida["data"].contains(std::string(d.clave))) << d.clave; }
  // Nor does this machine's window, in any form.
  auto propia = ok("obtener_config");
  EXPECT_FALSE(propia.contains("email_service_api_key"));
  EXPECT_EQ(propia.dump().find("enc:v1:"), std::string::npos);
}

// Sign-ins from another machine while the first administrator keeps the
// installation's default PIN are refused with a text that says to change it;
// this machine itself still signs in. A till that kept its session is not let
// approve with that PIN either. Wrong attempts count per address: a different
// address is not held up by them. Another machine is the second address of
// the network namespace the outer test makes (RedServidorTest.
// ElPinDeFabricaNoAbreDesdeOtroEquipo), the server listening on every address.
TEST_F(RedServidorTest, DISABLED_ElPinDeFabricaNoAbreDesdeOtroEquipoEnRedPropia) {
  const char* otra = std::getenv(test::kVariableOtraDireccion);
  ASSERT_NE(otra, nullptr) << "se corre desde ElPinDeFabricaNoAbreDesdeOtroEquipo";
  const std::string ip = otra;
  ServidorLan abierto(ctx_, reg_, TokenRed::de_texto(kTokenServidor));
  abierto.montar(movil::crear_rutas_movil(abierto));
  auto p = abierto.escuchar("0.0.0.0", 0);
  ASSERT_TRUE(p) << p.error().texto();
  std::thread hilo([&] { abierto.servir(); });
  auto llamar_desde = [&](const std::string& host, const std::string& comando, const json& args) {
    HttpPeticion q;
    q.metodo = "POST";
    q.url = "http://" + host + ":" + std::to_string(*p) + "/api/v1/invoke";
    q.cuerpo = json{{"command", comando}, {"args", args}}.dump();
    q.cabeceras = {{"Content-Type", "application/json"},
                   {"Authorization", std::string("Bearer ") + kTokenServidor},
                   {"X-Pos-Terminal", kTerminalA}};
    q.timeout_ms = 10000;
    auto r = pedir_como_caja(q);
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    return json::parse(r.cuerpo, nullptr, false);
  };
  auto pin_movil = [&](const std::string& host, const std::string& pin) {
    HttpPeticion q;
    q.metodo = "POST";
    q.url = "http://" + host + ":" + std::to_string(*p) + "/api/v1/app/auth/pin";
    q.cuerpo = json{{"usuario", movil::referencia_de_usuario(1)}, {"pin", pin}}.dump();
    q.cabeceras = {{"Content-Type", "application/json"}};
    q.timeout_ms = 10000;
    return http_request(q);
  };

  auto r = llamar_desde(ip, "iniciar_sesion", {{"pin", "8526"}});
  EXPECT_EQ(r["ok"], false) << r.dump();
  EXPECT_EQ(r["error"], std::string(kTextoPinDeFabrica));
  EXPECT_EQ(r["tipo"], "prohibido");
  auto m = pin_movil(ip, "8526");
  EXPECT_EQ(m.estado, 403) << m.cuerpo;
  EXPECT_EQ(json::parse(m.cuerpo)["error"], std::string(kTextoPinDeFabrica));
  EXPECT_EQ(llamar_desde("127.0.0.1", "iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  EXPECT_EQ(pin_movil("127.0.0.1", "8526").estado, 200);
  // The till signed in on this machine keeps its session from the other
  // address; the factory PIN approves nothing from there.
  auto aprobar = llamar_desde(ip, "verificar_pin_admin", {{"pin", "8526"}});
  EXPECT_EQ(aprobar["ok"], false) << aprobar.dump();
  EXPECT_EQ(aprobar["error"], std::string(kTextoPinDeFabricaAprobar));
  EXPECT_EQ(aprobar["tipo"], "prohibido");
  EXPECT_EQ(llamar_desde("127.0.0.1", "verificar_pin_admin", {{"pin", "8526"}})["ok"], true);

  sesion_admin();
  ok("actualizar_usuario", {{"id", 1}, {"pin", "1357"}});
  EXPECT_EQ(llamar_desde(ip, "verificar_pin_admin", {{"pin", "1357"}})["ok"], true);
  for (int i = 0; i < LimiteIntentos::kLibres; ++i)
    EXPECT_EQ(llamar_desde("127.0.0.1", "iniciar_sesion", {{"pin", "0000"}})["error"], "PIN incorrecto");
  EXPECT_EQ(llamar_desde("127.0.0.1", "iniciar_sesion", {{"pin", "1357"}})["ok"], false);
  EXPECT_EQ(llamar_desde(ip, "iniciar_sesion", {{"pin", "1357"}})["ok"], true);
  EXPECT_EQ(pin_movil(ip, "1357").estado, 200);
  abierto.detener();
  hilo.join();
}

// Runs the test above where another machine exists on any machine: in a
// network namespace of its own, or, where this machine cannot make one, from
// this machine's own network address.
TEST(RedServidor, ElPinDeFabricaNoAbreDesdeOtroEquipo) {
  const std::string prueba = "RedServidorTest.DISABLED_ElPinDeFabricaNoAbreDesdeOtroEquipoEnRedPropia";
  auto r = test::correr_en_red_propia(prueba);
  if (!r) {
    auto ip = movil::ip_lan();
    ASSERT_TRUE(ip) << "este equipo no puede crear un espacio de red propio y no tiene otra dirección";
    ::setenv(test::kVariableOtraDireccion, ip->c_str(), 1);
    r = test::ejecutar({"/proc/self/exe", "--gtest_filter=" + prueba, "--gtest_also_run_disabled_tests"});
  }
  EXPECT_EQ(r->codigo, 0) << r->salida;
  EXPECT_NE(r->salida.find("[  PASSED  ] 1 test"), std::string::npos) << r->salida;
}

TEST(LimiteIntentos, LaEsperaCreceYSeBorraConUnExito) {
  auto t = std::chrono::steady_clock::time_point{};
  LimiteIntentos l([&] { return t; });
  for (int i = 0; i < LimiteIntentos::kLibres - 1; ++i) l.fallo("u:1");
  EXPECT_EQ(l.espera("u:1"), 0);
  std::vector<int64_t> esperas;
  for (int i = 0; i < 4; ++i) {
    l.fallo("u:1");
    esperas.push_back(l.espera("u:1"));
    t += std::chrono::seconds(esperas.back());
  }
  EXPECT_EQ(esperas, (std::vector<int64_t>{1, 2, 4, 8}));
  for (int i = 0; i < 30; ++i) l.fallo("u:1");
  EXPECT_EQ(l.espera("u:1"), 15 * 60);
  l.exito("u:1");
  EXPECT_EQ(l.espera("u:1"), 0);
}

TEST(TokenRed, SeGuardaConSalYSoloCoincideElMismo) {
  auto t = TokenRed::de_texto("abc123");
  EXPECT_NE(t.hash, "abc123");
  EXPECT_TRUE(t.coincide("abc123"));
  EXPECT_FALSE(t.coincide("abc1234"));
  auto g = TokenRed::de_guardado(t.guardado());
  EXPECT_TRUE(g.coincide("abc123"));
  EXPECT_TRUE(TokenRed::de_guardado("sin-separador").vacio());
  EXPECT_FALSE(TokenRed{}.coincide(""));
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

class TokenServidorTest : public test::PosTest {};

// The token is shown once; the installation keeps only its salted hash.
TEST_F(TokenServidorTest, SeGeneraAlAzarYSeGuardaSoloSuHuella) {
  std::string a = ok("generar_token_servidor");
  std::string b = ok("generar_token_servidor");
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'servidor_token' AND value != ''"), 0);
  auto guardado = sql_text("SELECT value FROM config WHERE key = 'servidor_token_hash'");
  EXPECT_EQ(guardado.find(b), std::string::npos);
  auto t = TokenRed::de_guardado(guardado);
  EXPECT_TRUE(t.coincide(b));
  EXPECT_FALSE(t.coincide(a));
}

}  // namespace
}  // namespace pos
