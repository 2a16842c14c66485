// A client terminal's offline database: its queue, its product cache and its
// reserved numbers; and the server's reservation of number blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "red/offline_db.hpp"
#include "ventas/ventas.hpp"
#include "red/servidor_lan.hpp"
#include "platform/secretos.hpp"
#include "support/caja_de_red.hpp"
#include "support/tienda.hpp"
#include "util/http_client.hpp"

namespace pos {
namespace {

constexpr const char* kTokenOffline = "tok-offline-123";
constexpr const char* kTerminalOffline = "0123456789abcdef0123456789abcdef";

class RedOfflineTest : public test::TiendaTest {
 protected:
  void SetUp() override { abrir(); }
  void TearDown() override { apagar_servidor(); }
  void abrir() { ctx_.offline = abrir_offline_db_en(dir_.path() / "offline.db"); }

  // The server this till is a client of (here on the same database), with
  // the till's address and token in its settings.
  void servidor() {
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kTokenOffline));
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    hilo_ = std::thread([this] { servidor_->servir(); });
    url_ = "http://127.0.0.1:" + std::to_string(*p);
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_url', '" + url_ + "')");
    sql(std::string("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_token', '") + kTokenOffline + "')");
  }
  void apagar_servidor() {
    if (servidor_) servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
    servidor_.reset();
  }
  // Signs the till's user in on the server, as the till's screen does: the
  // page through this till's back end, which keeps the session's secret. A
  // `terminal` this till does not name itself by is another till's sign-in,
  // whose secret stays with that till.
  void entrar(const std::string& pin, const std::string& terminal = kTerminalOffline) {
    const std::string esta_caja =
        ctx_.offline->lock()->scalar_text("SELECT value FROM cache_config WHERE key = 'terminal_id'").value_or(kTerminalOffline);
    if (terminal == esta_caja) {
      auto r = ok("enviar_al_servidor", {{"comando", "iniciar_sesion"}, {"args", {{"pin", pin}}}, {"terminal", terminal}});
      ASSERT_EQ(r["recibido"], true) << r.dump();
      ASSERT_EQ(r["cuerpo"]["ok"], true) << r.dump();
      return;
    }
    HttpPeticion p;
    p.metodo = "POST";
    p.url = url_ + "/api/v1/invoke";
    p.cabeceras = {{"Content-Type", "application/json"},
                   {"Authorization", std::string("Bearer ") + kTokenOffline},
                   {"X-Pos-Terminal", terminal}};
    p.cuerpo = json{{"command", "iniciar_sesion"}, {"args", {{"pin", pin}}}}.dump();
    auto r = http_request(p);
    ASSERT_EQ(json::parse(r.cuerpo)["ok"], true) << r.cuerpo;
  }
  json decision(int64_t id) { return {{"id", id}, {"terminal", kTerminalOffline}}; }
  // A user of the shop, made at the server's window (here the same
  // database): the till's own window refuses what is done at the server.
  void usuario_del_servidor(const std::string& nombre, const std::string& pin) {
    auto offline = std::exchange(ctx_.offline, nullptr);
    usuario_nuevo(nombre, pin, "CAJERO", "{}");
    ctx_.offline = std::move(offline);
  }

  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  std::string url_;
};

TEST_F(RedOfflineTest, SinBaseOfflineCadaComandoLoDice) {
  ctx_.offline.reset();
  for (auto [n, a] : std::vector<std::pair<std::string, json>>{
           {"contar_cola_offline", json::object()},
           {"listar_cola_offline", json::object()},
           {"encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", "{}"}}},
           {"buscar_productos_offline", {{"termino", ""}}},
           {"obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}},
           {"sincronizar_cache_productos", {{"productosJson", "[]"}}}})
    EXPECT_EQ(err(n, a), "Base de datos offline no disponible") << n;
}

// A queued operation the till was told is kept survives a power cut: the
// queue's connection syncs every commit (FULL), not only at checkpoints.
TEST_F(RedOfflineTest, LaColaSincronizaCadaEscrituraConElDisco) {
  auto c = ctx_.offline->lock();
  EXPECT_EQ(c->scalar_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(c->scalar_i64("PRAGMA synchronous"), 2);
}

TEST_F(RedOfflineTest, LaColaGuardaLaClaveYMuestraLosRechazos) {
  servidor();
  entrar("8526");
  EXPECT_EQ(ok("contar_cola_offline"), 0);
  int64_t a = ok("encolar_operacion", {{"comando", "registrar_venta"},
                                       {"paramsJson", json{{"venta", pedido(json::array())}}.dump()},
                                       {"clave", "clave-primer-intento"}});
  int64_t b = ok("encolar_operacion", {{"comando", "abrir_caja"}, {"paramsJson", R"({"montoInicial":5})"}});
  EXPECT_LT(a, b);
  auto lista = ok("listar_cola_offline");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["clave"], "clave-primer-intento");
  EXPECT_EQ(lista[0]["estado"], "PENDIENTE");
  EXPECT_EQ(lista[0]["intentos"], 0);
  EXPECT_TRUE(lista[0]["ultimo_error"].is_null());
  // A key is made for an operation queued without one, and kept.
  EXPECT_EQ(lista[1]["clave"].get<std::string>().size(), 32u);

  // Refused: still listed and counted, with the server's reason, never sent.
  ok("marcar_operacion_error", {{"id", a}, {"error", "Debe abrir la caja antes de realizar ventas"}});
  lista = ok("listar_cola_offline");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["estado"], "ERROR");
  EXPECT_EQ(lista[0]["intentos"], 1);
  EXPECT_EQ(lista[0]["ultimo_error"], "Debe abrir la caja antes de realizar ventas");
  EXPECT_EQ(ok("contar_cola_offline"), 2);

  // Retried with the same key, or discarded.
  ok("reintentar_operacion_offline", decision(a));
  lista = ok("listar_cola_offline");
  EXPECT_EQ(lista[0]["estado"], "PENDIENTE");
  EXPECT_EQ(lista[0]["clave"], "clave-primer-intento");
  EXPECT_NE(err("reintentar_operacion_offline", decision(a)), "");
  EXPECT_NE(err("descartar_operacion_offline", decision(a)), "");
  ok("marcar_operacion_error", {{"id", a}, {"error", "otra vez"}});
  ok("descartar_operacion_offline", decision(a));
  ok("marcar_operacion_enviada", {{"id", b}});
  EXPECT_EQ(ok("contar_cola_offline"), 0);
  EXPECT_TRUE(ok("listar_cola_offline").empty());
  ok("marcar_operacion_enviada", {{"id", 999}});
}

// A sale queued with the PIN an administrator typed to approve a change keeps
// that PIN encrypted on the till's disk; the queue hands it back in clear for
// the replay, and leaves it out when it can no longer be read.
TEST_F(RedOfflineTest, ElPinQueAproboUnaVentaEnColaNoQuedaEnClaro) {
  const std::string params = json{{"venta", pedido(json::array())}, {"pinSupervisor", "8526"}}.dump();
  ok("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", params}});
  const std::string guardado =
      ctx_.offline->lock()->scalar_text("SELECT params_json FROM cola_operaciones").value_or("");
  EXPECT_EQ(guardado.find("8526"), std::string::npos) << guardado;
  EXPECT_NE(guardado.find("enc:v1:"), std::string::npos) << guardado;
  EXPECT_EQ(json::parse(ok("listar_cola_offline")[0]["params_json"].get<std::string>()), json::parse(params));

  // Without a PIN, the arguments are kept as they came.
  ok("encolar_operacion", {{"comando", "abrir_caja"}, {"paramsJson", R"({"montoInicial":5})"}});
  EXPECT_EQ(ok("listar_cola_offline")[1]["params_json"], R"({"montoInicial":5})");

  // The installation's key is gone: the sale goes without the PIN.
  std::filesystem::remove(SecretProtector(ctx_.data_dir).archivo_clave());
  EXPECT_EQ(json::parse(ok("listar_cola_offline")[0]["params_json"].get<std::string>()),
            (json{{"venta", pedido(json::array())}}));
}

// Retrying or discarding a refused operation is decided where the command
// runs: the till's back end asks the server who is signed in at the till, and
// only a supervisor decides; without the server nothing is decided.
TEST_F(RedOfflineTest, SoloUnSupervisorReintentaODescartaUnRechazo) {
  int64_t a = ok("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", json{{"venta", pedido(json::array())}}.dump()}});
  ok("marcar_operacion_error", {{"id", a}, {"error", "Debe abrir la caja antes de realizar ventas"}});
  auto sigue_rechazada = [&] { EXPECT_EQ(ok("listar_cola_offline")[0]["estado"], "ERROR"); };

  // No server configured, then one that does not answer.
  for (const char* accion : {"reintentar_operacion_offline", "descartar_operacion_offline"})
    EXPECT_NE(err(accion, decision(a)).find("no tiene servidor configurado"), std::string::npos) << accion;
  servidor();
  apagar_servidor();
  for (const char* accion : {"reintentar_operacion_offline", "descartar_operacion_offline"})
    EXPECT_NE(err(accion, decision(a)).find("se necesita el servidor"), std::string::npos) << accion;
  sigue_rechazada();

  servidor();
  // Nobody signed in at the till, then a cashier.
  EXPECT_NE(err("descartar_operacion_offline", decision(a)).find("Inicie sesión como supervisor"), std::string::npos);
  sesion_admin();
  usuario_del_servidor("Caja Uno", "4321");
  entrar("4321");
  for (const char* accion : {"reintentar_operacion_offline", "descartar_operacion_offline"}) {
    auto r = invoke(accion, decision(a));
    ASSERT_FALSE(r.has_value()) << accion;
    EXPECT_NE(r.error().texto().find("Solo un supervisor"), std::string::npos) << accion;
    // A missing permission is "forbidden", as the registry's own refusals are.
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido) << accion;
  }
  sigue_rechazada();
  // Another till's administrator session is not this till's.
  entrar("8526");
  EXPECT_NE(err("descartar_operacion_offline", {{"id", a}, {"terminal", "fedcba9876543210fedcba9876543210"}})
                .find("Inicie sesión como supervisor"),
            std::string::npos);
  ok("descartar_operacion_offline", decision(a));
  EXPECT_TRUE(ok("listar_cola_offline").empty());
}

// Once the till keeps its own id, a refused operation is decided by who is
// signed in under that id on the server, whatever id the page names.
TEST_F(RedOfflineTest, ElRechazoLoDecideLaSesionDeEstaCajaEnElServidor) {
  servidor();
  const std::string propio = "abcdef0123456789abcdef0123456789";
  ASSERT_EQ(ok("obtener_id_terminal", {{"propuesto", propio}}), propio);
  int64_t a = ok("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", json{{"venta", pedido(json::array())}}.dump()}});
  ok("marcar_operacion_error", {{"id", a}, {"error", "Debe abrir la caja antes de realizar ventas"}});
  // An administrator signed in under the id the page names, not this till's.
  entrar("8526");
  EXPECT_NE(err("descartar_operacion_offline", decision(a)).find("Inicie sesión como supervisor"), std::string::npos);
  entrar("8526", propio);
  ok("descartar_operacion_offline", decision(a));
  EXPECT_TRUE(ok("listar_cola_offline").empty());
}

// At a client till the user signs in on the server, so the till's own back
// end holds no session: the commands the till runs itself are admitted for
// the user the server names at this till (under the id the till keeps).
TEST_F(RedOfflineTest, LaVentanaDeLaCajaObraComoQuienEntroEnElServidor) {
  servidor();
  const std::string propio = "abcdef0123456789abcdef0123456789";
  ASSERT_EQ(ok("obtener_id_terminal", {{"propuesto", propio}}), propio);
  usuario_del_servidor("Caja Uno", "4321");
  sin_sesion();
  // An administrator's command of the till's own (its network settings).
  auto tipo = [&] {
    auto r = invoke("estado_tokens_red");
    return r ? std::optional<TipoError>() : std::optional(r.error().tipo);
  };
  EXPECT_EQ(tipo(), TipoError::SinSesion);
  // Another till's administrator is not this till's.
  entrar("8526");
  EXPECT_EQ(tipo(), TipoError::SinSesion);
  entrar("4321", propio);
  EXPECT_EQ(tipo(), TipoError::Prohibido);
  entrar("8526", propio);
  EXPECT_EQ(tipo(), std::nullopt);
  // Only this machine's window: another machine's call with nobody signed in
  // is still refused.
  Context fuera = ctx_;
  fuera.llamante = Llamante::Terminal;
  fuera.sesion = std::make_shared<SesionState>();
  EXPECT_FALSE(reg_.invoke(fuera, "estado_tokens_red", json::object()).has_value());
}

// A command the till runs itself is admitted for the user the server names
// at this till, while the till's own session stays empty. The till's drawer
// and its drafts are its server's: neither a withdrawal nor a draft is ever
// made in the till's own database.
TEST_F(RedOfflineTest, ElComandoDeLaCajaLeeElUsuarioConElQueFueAdmitido) {
  servidor();
  const std::string propio = "abcdef0123456789abcdef0123456789";
  ASSERT_EQ(ok("obtener_id_terminal", {{"propuesto", propio}}), propio);
  caja_abierta(100);
  sin_sesion();
  entrar("8526", propio);
  const int64_t ventas = sql_int("SELECT COUNT(*) FROM ventas");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(invoke("estado_tokens_red").has_value());
    EXPECT_EQ(err("guardar_borrador", {{"venta", pedido(json::array())}}), kTextoEnLaCajaPrincipal);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), ventas);
  EXPECT_EQ(err("registrar_retiro", {{"monto", 2.5}, {"motivo", "Fundas"}}), kTextoSoloServidor);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja"), 0);
  EXPECT_FALSE(ctx_.sesion->get().has_value());
}

// The network token never leaves the machine that holds it: the settings as
// the window reads them, signed out or as the administrator, carry neither
// the token a client till keeps nor the hash a server keeps, under any key;
// the settings screen is told only whether each is set, and saving the
// network's settings with the token's field left empty keeps the token.
// Before, a signed-out caller of a till's window read the token in clear.
TEST_F(RedOfflineTest, LaConfiguracionNoEntregaElTokenDeRed) {
  servidor();
  const TokenRed propio = TokenRed::de_texto("token-del-servidor-propio");
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_token_hash', '" + propio.guardado() + "')");
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "administrador" : "sin sesión");
    if (admin) sesion_admin();
    else sin_sesion();
    auto r = invoke("obtener_config");
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string texto = r->dump();
    for (const std::string& secreto : {std::string(kTokenOffline), propio.hash, propio.salt})
      EXPECT_EQ(texto.find(secreto), std::string::npos) << texto;
  }
  sesion_admin();
  EXPECT_EQ(ok("estado_tokens_red"), json({{"token_de_cliente", true}, {"token_de_servidor", true}}));
  ok("guardar_config", {{"configs", {{"modo_red", "cliente"}, {"servidor_token", ""}}}});
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'servidor_token'"), kTokenOffline);
  ok("guardar_config", {{"configs", {{"servidor_token", "otro-token"}}}});
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'servidor_token'"), "otro-token");
}

// The page of a client till reaches its server only through the till's own
// back end, which sends each call on with the network token and the secret
// the server handed this till at its sign-in: the page reads the server's
// answer and never the secret, which the till keeps protected, not in
// clear. Another machine with the token and this till's id is nobody there.
// Without its server the back end says nothing came.
TEST_F(RedOfflineTest, LaCajaEnviaLasLlamadasDeSuPaginaConElTokenYSuSecreto) {
  servidor();
  const std::string propio = "abcdef0123456789abcdef0123456789";
  ASSERT_EQ(ok("obtener_id_terminal", {{"propuesto", propio}}), propio);
  sin_sesion();
  auto enviar = [&](const std::string& comando, const json& args) {
    return ok("enviar_al_servidor", {{"comando", comando}, {"args", args}, {"terminal", kTerminalOffline}});
  };
  const json entrada = enviar("iniciar_sesion", {{"pin", "8526"}});
  ASSERT_EQ(entrada["recibido"], true) << entrada.dump();
  ASSERT_EQ(entrada["cuerpo"]["ok"], true) << entrada.dump();
  EXPECT_EQ(enviar("obtener_sesion_actual", json::object())["cuerpo"]["data"]["usuario_id"], 1);

  const std::string guardado = ctx_.offline->lock()
                                   ->scalar_text("SELECT value FROM cache_config WHERE key = 'sesion_servidor'")
                                   .value_or("");
  ASSERT_TRUE(SecretProtector::es_protegido(guardado)) << guardado;
  auto secreto = SecretProtector(ctx_.data_dir).revelar(guardado);
  ASSERT_TRUE(secreto.has_value());
  EXPECT_EQ(secreto->size(), 64u);
  EXPECT_EQ(entrada.dump().find(*secreto), std::string::npos);

  // The same id and token from another machine, without the secret.
  HttpPeticion p;
  p.metodo = "POST";
  p.url = url_ + "/api/v1/invoke";
  p.cabeceras = {{"Content-Type", "application/json"},
                 {"Authorization", std::string("Bearer ") + kTokenOffline},
                 {kCabeceraTerminal, propio}};
  p.cuerpo = json{{"command", "obtener_sesion_actual"}, {"args", json::object()}}.dump();
  EXPECT_TRUE(json::parse(http_request(p).cuerpo)["data"].is_null());
  // With it, that machine would be the till: it is what the till keeps to itself.
  p.cabeceras.emplace_back(kCabeceraSesion, *secreto);
  EXPECT_EQ(json::parse(http_request(p).cuerpo)["data"]["usuario_id"], 1);

  // What the page sends becomes a header only in its own form.
  EXPECT_EQ(err("enviar_al_servidor", {{"comando", "registrar_venta"}, {"args", json::object()},
                                       {"clave", "clave-buena-0000\r\nX-Pos-Sesion: otra"}}),
            "La clave de la operación no es válida");

  apagar_servidor();
  EXPECT_EQ(enviar("obtener_sesion_actual", json::object()), json({{"recibido", false}, {"cuerpo", nullptr}}));
}

// A client till's own back end signs nobody in: its user signs in on the
// server, whose session decides what the till's own commands may do. A
// sign-in at the till's window with its own factory administrator's PIN is
// refused and leaves nobody signed in there, so an administrator's command
// of the till stays refused. Before, it signed in the till's built-in
// administrator.
TEST_F(RedOfflineTest, LaCajaNoIniciaSesionConSusPropiosUsuarios) {
  servidor();
  const std::string propio = "abcdef0123456789abcdef0123456789";
  ASSERT_EQ(ok("obtener_id_terminal", {{"propuesto", propio}}), propio);
  sin_sesion();
  for (const json& args : {json{{"pin", "8526"}}, json{{"pin", ""}, {"password", "admin"}, {"usuarioId", 1}}}) {
    SCOPED_TRACE(args.dump());
    auto r = invoke("iniciar_sesion", args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_FALSE(ctx_.sesion->get().has_value());
    auto ruta = invoke("estado_tokens_red");
    ASSERT_FALSE(ruta.has_value());
    EXPECT_EQ(ruta.error().tipo, TipoError::SinSesion);
  }
  // Nor is a session kept from when the till worked alone restored.
  sql(R"(INSERT OR REPLACE INTO config (key, value) VALUES ('sesion_persistente', '1'),
         ('sesion_activa', '{"usuario_id":1,"nombre":"ADMINISTRADOR","rol":"ADMIN","permisos":"{}"}'))");
  EXPECT_TRUE(ok("obtener_sesion_actual").is_null());
  EXPECT_EQ(invoke("estado_tokens_red").error().tipo, TipoError::SinSesion);
  // Signed in on the server as this till, its administrator's commands run.
  entrar("8526", propio);
  EXPECT_TRUE(invoke("estado_tokens_red").has_value());
}

// What the server cannot replay is never queued.
TEST_F(RedOfflineTest, LoQueElServidorNoRepiteNoSeEncola) {
  for (std::string n : {"crear_gasto", "registrar_pago_cuenta", "cerrar_caja", "anular_venta"}) {
    auto e = err("encolar_operacion", {{"comando", n}, {"paramsJson", "{}"}});
    EXPECT_NE(e.find("necesita conexión con el servidor"), std::string::npos) << n << ": " << e;
  }
  EXPECT_NE(err("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", "[1]"}}), "");
  EXPECT_EQ(ok("contar_cola_offline"), 0);
}

// A till without its server keeps for later only what its server cannot
// refuse when the queue reaches it: a sale on credit, whole or in part,
// waits for the server (the customer's record and what they owe are there),
// and the cashier is told at once; so does a sale of units told by serial
// (another till may sell the same serial meanwhile), with its serials or
// without (the till's copy of the products tells it is sold by serial), and a
// sale whose arguments the server could not read. Every other sale waits in
// the queue.
TEST_F(RedOfflineTest, UnaVentaACreditoNoSeEncola) {
  const json lineas = json::array({linea(1, 21, 2.50, 15)});
  json con_series = linea(2, 1, 5, 0);
  con_series["series"] = {"IMEI-1"};
  ok("sincronizar_cache_productos",
     {{"productosJson", json::array({{{"id", 1}, {"nombre", "Arroz"}, {"precio_venta", 2.5}, {"requiere_serie", false}},
                                     {{"id", 3}, {"nombre", "Celular A1"}, {"precio_venta", 100}, {"requiere_serie", true}}})
                            .dump()}});
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", "Celular"}})[0]["requiere_serie"], true);
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", "Arroz"}})[0]["requiere_serie"], false);
  auto fiada = [&](json v) {
    v["es_fiado"] = true;
    v["cliente_id"] = 2;
    return v;
  };
  struct Caso {
    const char* nombre;
    json args;
    std::string texto;  // empty: queued
  };
  const Caso casos[] = {
      {"a crédito", {{"venta", fiada(pedido(lineas, "CREDITO"))}}, kVentaACreditoSinServidor},
      {"a crédito con la forma elegida en pantalla", {{"venta", fiada(pedido(lineas, "EFECTIVO"))}}, kVentaACreditoSinServidor},
      {"forma CREDITO sin la marca", {{"venta", pedido(lineas, "CREDITO")}}, kVentaACreditoSinServidor},
      {"forma FIADO sin la marca", {{"venta", pedido(lineas, "FIADO")}}, kVentaACreditoSinServidor},
      {"parte a crédito", {{"venta", pedido_mixto(lineas, {{"EFECTIVO", 20}, {"credito", 40.38}})}}, kVentaACreditoSinServidor},
      {"con números de serie", {{"venta", pedido(json::array({linea(1, 1, 2.50, 15), con_series}), "EFECTIVO", 10)}},
       kVentaConSeriesSinServidor},
      {"de un producto que se vende por serie, sin sus series",
       {{"venta", pedido(json::array({linea(1, 1, 2.50, 15), linea(3, 1, 100, 0)}), "EFECTIVO", 110)}},
       "Sin conexión con el servidor: 'Celular A1' se vende por número de serie y solo el servidor sabe qué series "
       "siguen disponibles. Quítelo de esta venta o espere a que vuelva la conexión."},
      {"ilegible", {{"venta", {{"items", lineas}}}}, "?"},
      {"en efectivo", {{"venta", pedido(lineas, "EFECTIVO", 70)}}, ""},
      {"mixta sin crédito", {{"venta", pedido_mixto(lineas, {{"EFECTIVO", 20}, {"TARJETA", 40.38}})}}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t antes = ok("contar_cola_offline");
    auto r = reg_.invoke(ctx_, "encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", c.args.dump()}});
    if (c.texto.empty()) {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(ok("contar_cola_offline"), antes + 1);
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
    if (c.texto != "?") EXPECT_EQ(r.error().texto(), c.texto);
    else EXPECT_NE(r.error().texto(), kVentaACreditoSinServidor);
    EXPECT_EQ(ok("contar_cola_offline"), antes);
  }
}

// Every sale the server refuses for its serials is refused by a till without
// its server when it would queue it, with the copy of the products the till
// takes from its server's own listing: a product told by serial on its own
// line, or as a component of a fixed combo or one chosen in a flexible combo,
// whatever serials the line brings. Before, a combo's components were unknown
// to the copy, so such a combo was queued, its goods handed over, and refused
// at replay. A sale that takes out no unit told by serial still waits in the
// queue, and its server makes it.
TEST_F(RedOfflineTest, CadaVentaQueElServidorRechazaPorSusSeriesSeRechazaAlEncolar) {
  // The shop's catalogue is made at the server's window (here the same
  // database): a till's own window refuses what is done at the server.
  auto offline = std::exchange(ctx_.offline, nullptr);
  caja_abierta();
  const int64_t celular = producto_nuevo("Celular A1", 100, 0, 60, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", celular}, {"seriales", {"K-1", "K-2", "K-3", "K-4"}}});
  const int64_t chip = producto_nuevo("Chip", 5, 0, 1, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", chip}, {"seriales", {"CH-1"}}});
  const int64_t funda = producto_nuevo("Funda", 5, 10);
  const int64_t fijo = producto_nuevo("Kit celular", 120, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente_nuevo(fijo, funda, 1);
  componente_nuevo(fijo, celular, 1);
  const int64_t sin_serie = producto_nuevo("Kit fundas", 9, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente_nuevo(sin_serie, funda, 2);
  const int64_t flexible = producto_nuevo("Arme su kit", 110, 0, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  componente_nuevo(flexible, celular, 1);
  componente_nuevo(flexible, funda, 1);
  // One serial sold, one returned to its supplier: neither can be sold again.
  ASSERT_TRUE(invoke("registrar_venta", {{"venta", pedido(json::array({[&] {
                                                             json l = linea(celular, 1, 100);
                                                             l["series"] = {"K-3"};
                                                             return l;
                                                           }()}))}})
                  .has_value());
  sql("UPDATE numeros_serie SET estado = 'DEVUELTO' WHERE serial = 'K-4'");
  ctx_.offline = std::move(offline);
  // The till's copy, as its page takes it from the server.
  ok("sincronizar_cache_productos", {{"productosJson", ok("listar_productos", {{"soloActivos", true}}).dump()}});

  const auto con = [](json l, const json& seriales) {
    if (!seriales.is_null()) l["series"] = seriales;
    return l;
  };
  const auto elegido = [&](int64_t hijo, double cantidad, const json& seriales) {
    json l = con(linea(flexible, cantidad, 110), seriales);
    l["combo_seleccion"] = json::array({json{{"producto_hijo_id", hijo}, {"cantidad", 1}}});
    return l;
  };
  const std::string por_serie = fmt::format(fmt::runtime(kVentaPorSerieSinServidor), "Celular A1");
  const std::string kit = fmt::format(fmt::runtime(kComboPorSerieSinServidor), "Kit celular", "Celular A1");
  const std::string armado = fmt::format(fmt::runtime(kComboPorSerieSinServidor), "Arme su kit", "Celular A1");
  const std::string con_chip = fmt::format(fmt::runtime(kComboPorSerieSinServidor), "Arme su kit", "Chip");
  struct Caso {
    const char* nombre;
    json linea;
    std::string texto;  // empty: queued, and the server makes it
  };
  const Caso casos[] = {
      {"sin sus series", linea(celular, 1, 100), por_serie},
      {"por una cantidad que no es entera", con(linea(celular, 1.5, 100), {"K-1"}), kVentaConSeriesSinServidor},
      {"con más series que unidades", con(linea(celular, 1, 100), {"K-1", "K-2"}), kVentaConSeriesSinServidor},
      {"con una serie repetida", con(linea(celular, 2, 100), {"K-1", "k-1"}), kVentaConSeriesSinServidor},
      {"con una serie que no es suya", con(linea(celular, 1, 100), {"OTRA"}), kVentaConSeriesSinServidor},
      {"con una serie ya vendida", con(linea(celular, 1, 100), {"K-3"}), kVentaConSeriesSinServidor},
      {"con una serie que no está disponible", con(linea(celular, 1, 100), {"K-4"}), kVentaConSeriesSinServidor},
      {"un combo fijo sin la serie de su componente", linea(fijo, 1, 120), kit},
      {"un combo fijo con una serie de ningún componente", con(linea(fijo, 1, 120), {"CH-1"}), kVentaConSeriesSinServidor},
      {"un combo flexible con el componente por serie elegido, sin su serie", elegido(celular, 1, nullptr), armado},
      {"un combo flexible que lleva un producto por serie fuera de sus opciones", elegido(chip, 1, nullptr), con_chip},
      {"un combo flexible con una serie de un componente que no eligió", elegido(celular, 1, {"CH-1"}),
       kVentaConSeriesSinServidor},
      {"sin nada por serie", linea(funda, 1, 5), ""},
      {"un combo fijo sin componentes por serie", linea(sin_serie, 1, 9), ""},
      {"un combo flexible con un componente sin serie elegido", elegido(funda, 1, nullptr), ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json venta = pedido(json::array({c.linea}), "EFECTIVO", 200);
    const int64_t antes = ok("contar_cola_offline");
    auto r = reg_.invoke(ctx_, "encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", json{{"venta", venta}}.dump()}});
    auto servidor = invoke("registrar_venta", {{"venta", venta}});
    if (c.texto.empty()) {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(ok("contar_cola_offline"), antes + 1);
      EXPECT_TRUE(servidor.has_value()) << servidor.error().texto();
      continue;
    }
    EXPECT_FALSE(servidor.has_value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(ok("contar_cola_offline"), antes);
  }
}

TEST_F(RedOfflineTest, LaCacheSeReemplazaEnteraYCuentaLoEscrito) {
  auto lista = json::array({
      {{"id", 1}, {"codigo", "A1"}, {"codigo_barras", "7790001"}, {"nombre", "Arroz"}, {"precio_venta", 1.25},
       {"iva_porcentaje", 15}, {"stock_actual", 4}, {"stock_minimo", 1}, {"categoria_nombre", "Granos"}},
      {{"id", 1}, {"nombre", "Repetido"}},
      {{"id", 2}, {"nombre", "Azúcar"}, {"precio_venta", "no es número"}},
  });
  EXPECT_EQ(ok("sincronizar_cache_productos", {{"productosJson", lista.dump()}}), 2);
  auto r = ok("buscar_productos_offline", {{"termino", "7790"}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["nombre"], "Arroz");
  EXPECT_DOUBLE_EQ(r[0]["precio_venta"].get<double>(), 1.25);
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", ""}}).size(), 2u);
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", "azú"}})[0]["precio_venta"], 0.0);

  auto e = err("sincronizar_cache_productos", {{"productosJson", "{roto"}});
  EXPECT_TRUE(e.starts_with("Error parseando productos: ")) << e;
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", ""}}).size(), 2u);
  EXPECT_EQ(ok("sincronizar_cache_productos", {{"productosJson", "[]"}}), 0);
  EXPECT_TRUE(ok("buscar_productos_offline", {{"termino", ""}}).empty());
}

TEST_F(RedOfflineTest, NumerosReservadosSeUsanEnOrdenYSeConservan) {
  EXPECT_EQ(err("obtener_secuencial_offline", {{"tipoDocumento", "FACTURA"}}),
            "No hay secuenciales reservados para Factura");
  EXPECT_TRUE(ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}}).is_null());
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 101}, {"hasta", 103}});
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 101);
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 102);

  // A restart keeps what is left. The server's answer for the same block
  // (it holds it from 102 on, the sale of 102 still queued here) keeps the
  // numbers taken; the block it holds is the copy from then on.
  ctx_.offline.reset();
  abrir();
  auto estado = ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}});
  EXPECT_EQ(estado["actual"], 103);
  EXPECT_EQ(estado["restantes"], 1);
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 102}, {"hasta", 103}});
  EXPECT_EQ(ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}})["actual"], 103);
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 103);
  EXPECT_EQ(err("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}),
            "Se agotaron los secuenciales reservados. Reconecte al servidor.");
  EXPECT_EQ(ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}})["restantes"], 0);
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 151}, {"hasta", 200}});
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 151);
}

// The id the till gives its server is the till's, kept with its offline
// data: the same for every window and after a restart; the id a window used
// before the till kept one is taken over once, so the till keeps its session
// and drawer on the server.
TEST_F(RedOfflineTest, LaCajaTieneUnaSolaIdentificacionParaSuServidor) {
  const std::string id = ok("obtener_id_terminal", json::object()).get<std::string>();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(ok("obtener_id_terminal", {{"propuesto", kTerminalOffline}}), id);
  ctx_.offline.reset();
  abrir();
  EXPECT_EQ(ok("obtener_id_terminal", json::object()), id);

  struct Caso {
    const char* nombre;
    json args;
    bool toma_la_propuesta;
  };
  const std::vector<Caso> casos = {
      {"la de una ventana de antes", {{"propuesto", kTerminalOffline}}, true},
      {"una que no tiene la forma", {{"propuesto", "no-es-un-id"}}, false},
      {"ninguna", json::object(), false},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A till that keeps no id yet.
    ctx_.offline = abrir_offline_db_en(dir_.path() / ("nueva-" + std::to_string(++n) + ".db"));
    const std::string primera = ok("obtener_id_terminal", c.args).get<std::string>();
    EXPECT_EQ(primera == kTerminalOffline, c.toma_la_propuesta) << primera;
    EXPECT_EQ(primera.size(), 32u);
    EXPECT_EQ(ok("obtener_id_terminal", {{"propuesto", "ffffffffffffffffffffffffffffffff"}}), primera);
  }
}

TEST_F(RedOfflineTest, NumerosReservadosNuncaSeRepitenEntreHilos) {
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 1}, {"hasta", 200}});
  std::vector<std::vector<int64_t>> vistos(8);
  std::vector<std::thread> hilos;
  for (size_t h = 0; h < vistos.size(); ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 25; ++i) {
        Context c = ctx_;
        auto r = reg_.invoke(c, "obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}});
        if (r) vistos[h].push_back(r->get<int64_t>());
      }
    });
  for (auto& t : hilos) t.join();
  std::set<int64_t> todos;
  size_t n = 0;
  for (const auto& v : vistos) {
    n += v.size();
    todos.insert(v.begin(), v.end());
  }
  EXPECT_EQ(n, 200u);
  EXPECT_EQ(todos.size(), 200u);
  EXPECT_EQ(*todos.begin(), 1);
  EXPECT_EQ(*todos.rbegin(), 200);
}

// The server sets aside blocks for its tills that never overlap, each for
// its own point, and moves no counter doing it; a till asking again for the
// block it holds gets what is left of it, never another one.
TEST_F(RedOfflineTest, ElServidorReservaBloquesSinSolaparse) {
  auto caja = [this](const std::string& terminal) {
    Context c = test::como_caja_de_red(ctx_, terminal);
    test::dejar_entrar(reg_, c);
    return c;
  };
  auto contadores_movidos = [this] {
    return sql_int("SELECT COUNT(*) FROM secuenciales WHERE tipo_documento = 'NOTA_VENTA' AND secuencial <> 1");
  };
  Context una = caja("t:caja-una");
  json args = {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", "NOTA_VENTA"}, {"cantidad", 50}};
  EXPECT_EQ(*reg_.invoke(una, "reservar_secuenciales", args), (json{{"desde", 1}, {"hasta", 50}}));
  EXPECT_EQ(*reg_.invoke(una, "reservar_secuenciales", args), (json{{"desde", 1}, {"hasta", 50}}));
  for (const json& mala : {json(0), json(-5), json(50.0)}) {
    SCOPED_TRACE(mala.dump());
    args["cantidad"] = mala;
    auto r = reg_.invoke(una, "reservar_secuenciales", args);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().texto().find(mala.is_number_float() ? "cantidad" : "entre 1 y 50"), std::string::npos)
        << r.error().texto();
  }
  EXPECT_EQ(contadores_movidos(), 0);

  // Eight tills at once, each with its own user: eight blocks side by side.
  args["cantidad"] = 10;
  std::vector<Context> cajas;
  for (int i = 0; i < 8; ++i) {
    cajas.push_back(caja("t:caja-" + std::to_string(i)));
    cajas.back().sesion = std::make_shared<SesionState>();
    cajas.back().sesion->set(SesionActiva{100 + i, "Cajero " + std::to_string(i), "CAJERO", "{}"});
  }
  std::vector<json> bloques(cajas.size());
  std::vector<std::thread> hilos;
  for (size_t i = 0; i < cajas.size(); ++i)
    hilos.emplace_back([&, i] {
      auto r = reg_.invoke(cajas[i], "reservar_secuenciales", args);
      bloques[i] = r ? *r : json(r.error().texto());
    });
  for (auto& t : hilos) t.join();
  std::set<int64_t> numeros;
  for (const auto& b : bloques) {
    ASSERT_TRUE(b.is_object()) << b.dump();
    for (int64_t n = b["desde"]; n <= b["hasta"].get<int64_t>(); ++n) numeros.insert(n);
  }
  EXPECT_EQ(numeros.size(), 80u);
  EXPECT_EQ(*numeros.begin(), 51);
  EXPECT_EQ(*numeros.rbegin(), 130);
  EXPECT_EQ(contadores_movidos(), 0);
}

}  // namespace
}  // namespace pos
