// Cloud copies against fakes of the administration service and Google Drive:
// the status card, the stored tokens, both uploads, the scheduler with an
// injected clock, and the Drive connection through the window's host.
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "app/ajustes.hpp"
#include "fakes/fake_nube.hpp"
#include "platform/retorno_oauth.hpp"
#include "platform/ui_host.hpp"
#include "respaldo/copia.hpp"
#include "respaldo/nube.hpp"
#include "respaldo/programador.hpp"
#include "respaldo/respaldo.hpp"
#include "support/tienda.hpp"
#include "util/http_client.hpp"
#include "util/tarea.hpp"

namespace pos::test {
namespace {

// The fixture stores this text as respaldo_codigo. Tests decrypt uploads with it and search
// everything the fake received for it, so it has to be a phrase that would not turn up in a
// request by chance.
constexpr const char* kCodigoRespaldo = "código secreto de la tienda";

// A clock that moves only when told to. dormir_hasta jumps to the requested second instead of
// waiting, so a test can run two days of schedule in a short loop.
class RelojFalso : public respaldo::Reloj {
 public:
  explicit RelojFalso(int64_t t) : t_(t) {}
  int64_t ahora() override { return t_; }
  // Taking the larger value keeps time from running backwards: with t_ at 100, a request for 90
  // leaves it at 100 and a request for 160 moves it to 160.
  void dormir_hasta(int64_t hasta) override { t_ = std::max(t_, hasta); }
  // dormir_hasta does not block here, so there is no sleeper to wake.
  void despertar() override {}
  // Public because the test loops read the current second from it, both as their limit and to note
  // when an upload happened.
  int64_t t_;
};

// Base for the cloud tests. The administration service and Drive both point at the same fake, so
// one object records the traffic of both. Every setting a backup needs is filled in except the
// Drive tokens and the backup type; a test about something missing clears that setting itself.
class RespaldoNubeTest : public TiendaTest {
 protected:
  RespaldoNubeTest() {
    // A low derivation cost keeps the many encrypted uploads quick. The value is set through a
    // free function, not on this fixture, so it would carry over into later tests if the
    // destructor did not set it back to 0.
    respaldo::fijar_iteraciones_kdf(1000);
    sesion_admin();
    ok("guardar_config", {{"configs",
                           {{"servicio_admin_url", nube.url()},
                            {"servicio_admin_api_key", nube.api_key},
                            {"servicio_admin_codigo", nube.codigo_cuenta},
                            {"gdrive_api_url", nube.url()},
                            {"gdrive_auth_url", nube.url() + "/o/oauth2/v2/auth"},
                            {"gdrive_client_id", "cliente-de-prueba.apps"},
                            {"ruc", "1790012344001"},
                            {"respaldo_codigo", kCodigoRespaldo}}}});
  }
  ~RespaldoNubeTest() override { respaldo::fijar_iteraciones_kdf(0); }

  // Connects an account without the consent page: the fake issues the pair and the normal command
  // stores it. Because the fake knows these tokens, a test can later have it refuse them.
  void conectar_directo() {
    auto [a, r] = nube.emitir_par();
    ok("guardar_gdrive_tokens", {{"accessToken", a}, {"refreshToken", r}});
  }
  // Reads the column as stored, bypassing the commands, so a protected value shows up in its
  // protected form. A missing row and an empty value both come back as an empty string.
  std::string config(const std::string& k) { return sql_text("SELECT COALESCE((SELECT value FROM config WHERE key = '" + k + "'), '')"); }

  // As a member it is built before the constructor body runs, which needs its address for the
  // settings, and it is destroyed before the base fixture.
  FakeNube nube;
};

TEST_F(RespaldoNubeTest, EstadoDeUnaBaseNuevaYTokensProtegidos) {
  // The fixture has set a backup code, so it is emptied first; otherwise codigo_configurado would
  // not be false as on a new database.
  ok("guardar_config", {{"configs", {{"respaldo_codigo", ""}}}});
  auto e = ok("estado_backup_cloud");
  EXPECT_EQ(e["activo"], false);
  EXPECT_EQ(e["tipo"], "");
  EXPECT_EQ(e["frecuencia_horas"], 6);
  EXPECT_EQ(e["ultima"], "");
  EXPECT_EQ(e["gdrive_conectado"], false);
  EXPECT_EQ(e["codigo_configurado"], false);

  ok("guardar_gdrive_tokens", {{"accessToken", "ya29.token-de-acceso"}, {"refreshToken", "1//token-de-refresco"}});
  EXPECT_EQ(ok("estado_backup_cloud")["gdrive_conectado"], true);
  // At rest only the protected form.
  for (const char* k : {"gdrive_access_token", "gdrive_refresh_token"}) {
    // Both sample tokens contain "token-de", so this one search detects either of them stored in
    // clear.
    EXPECT_EQ(config(k).find("token-de"), std::string::npos) << k;
    EXPECT_TRUE(config(k).starts_with("enc:v1:")) << k;
  }
  ok("desconectar_gdrive");
  EXPECT_EQ(ok("estado_backup_cloud")["gdrive_conectado"], false);
  // Counting rows, not reading values, shows that disconnecting deletes the keys; a row left with
  // an empty value would still be counted.
  EXPECT_EQ(sql_int("SELECT count(*) FROM config WHERE key IN ('gdrive_access_token', 'gdrive_refresh_token', 'gdrive_folder_id')"), 0);
}

TEST_F(RespaldoNubeTest, NingunIdentificadorDeClienteVieneDentroDelPrograma) {
  // A fresh installation has no client id of its own.
  EXPECT_EQ(ajustes::gdrive_client_id.defecto, "");
  // The fixture stored a client id, so the row is removed to bring the setting back to its empty
  // default. The command must then fail naming the missing setting, before any code is exchanged.
  sql("DELETE FROM config WHERE key = 'gdrive_client_id'");
  auto e = err("conectar_gdrive");
  EXPECT_NE(e.find("gdrive_client_id"), std::string::npos) << e;
  EXPECT_EQ(nube.intercambios(), 0);
}

TEST_F(RespaldoNubeTest, SubidaPremiumLlevaLaCuentaYUnaCopiaCifradaPeroNuncaElCodigo) {
  auto r = ok("backup_cloud_premium").get<std::string>();
  EXPECT_TRUE(r.starts_with("Backup subido exitosamente (")) << r;
  auto subidas = nube.subidas_admin();
  ASSERT_EQ(subidas.size(), 1u);
  const auto& s = subidas[0];
  // The bearer value is the account code of the service. It is a different secret from the backup
  // code, which only encrypts the body and is looked for in the whole traffic further down.
  EXPECT_EQ(s.cabeceras.at("authorization"), "Bearer " + nube.codigo_cuenta);
  EXPECT_EQ(s.cabeceras.at("apikey"), nube.api_key);
  EXPECT_EQ(s.cabeceras.at("x-ruc"), "1790012344001");
  EXPECT_EQ(s.cabeceras.at("content-type"), "application/octet-stream");
  ASSERT_TRUE(respaldo::es_cifrado(s.cuerpo));
  // Decrypting with the shop's code shows which key the body was made with, and the result must
  // still be gzip, so compression comes before encryption.
  auto claro = respaldo::descifrar(s.cuerpo, kCodigoRespaldo);
  ASSERT_TRUE(claro);
  EXPECT_TRUE(respaldo::es_gzip(*claro));
  // The backup code never leaves the computer.
  EXPECT_EQ(nube.todo_lo_recibido().find(kCodigoRespaldo), std::string::npos);
  const auto e = ok("estado_backup_cloud");
  // The message and the status card must show the same moment. Two separate clock readings could
  // differ by a second and break this equality.
  EXPECT_EQ(r, "Backup subido exitosamente (" + e["ultima"].get<std::string>() + ")");
  EXPECT_EQ(e["ultimo_error"], "");
}

TEST_F(RespaldoNubeTest, SinCodigoDeRespaldoNoSeSubeNada) {
  // The type is set to premium so that ejecutar_backup_cloud gets past choosing a destination and
  // is refused for the missing code, not for the missing type.
  ok("guardar_config", {{"configs", {{"respaldo_codigo", ""}, {"backup_cloud_tipo", "premium"}}}});
  EXPECT_EQ(err("ejecutar_backup_cloud"), respaldo::kSinCodigo);
  // With an account connected, the missing code is the only reason left for the Drive upload to be
  // refused.
  conectar_directo();
  EXPECT_EQ(err("backup_cloud_gdrive"), respaldo::kSinCodigo);
  EXPECT_TRUE(nube.subidas_admin().empty());
  EXPECT_TRUE(nube.subidas_drive().empty());
}

TEST_F(RespaldoNubeTest, EjecutarBackupCloudEligeElDestinoPorElTipoExacto) {
  conectar_directo();
  // drive and admin are running totals, not counts per case, because all cases share one fake.
  struct Caso {
    const char* tipo;
    size_t drive, admin;
    bool falla;
  };
  // The refused types come first and leave both totals at 0. Then premium gives 0 and 1, and
  // gdrive gives 1 and 1, the earlier premium upload still counted. A capital letter or a leading
  // blank is enough for a refusal.
  const Caso casos[] = {{"", 0, 0, true},       {"Gdrive", 0, 0, true}, {" gdrive", 0, 0, true},
                        {"premium", 0, 1, false}, {"gdrive", 1, 1, false}};
  for (const auto& c : casos) {
    ok("guardar_config", {{"configs", {{"backup_cloud_tipo", c.tipo}}}});
    auto r = invoke("ejecutar_backup_cloud");
    EXPECT_EQ(!r, c.falla) << c.tipo;
    if (c.falla) {
      EXPECT_EQ(r.error(), "Tipo de backup no configurado") << c.tipo;
    }
    EXPECT_EQ(nube.subidas_drive().size(), c.drive) << c.tipo;
    EXPECT_EQ(nube.subidas_admin().size(), c.admin) << c.tipo;
  }
}

TEST_F(RespaldoNubeTest, SubidaADriveCreaLaCarpetaUnaVezYEnviaUnMultipartExacto) {
  conectar_directo();
  auto r = ok("backup_cloud_gdrive").get<std::string>();
  EXPECT_TRUE(r.starts_with("Backup subido a Google Drive (")) << r;
  // The second upload has to reuse the folder id stored by the first; if it did not, the list of
  // created folders would have two entries.
  ok("backup_cloud_gdrive");
  EXPECT_EQ(nube.carpetas_creadas(), std::vector<std::string>{"Zarquentovila POS Backups"});
  EXPECT_EQ(config("gdrive_folder_id"), "carpeta-1");
  auto subidas = nube.subidas_drive();
  ASSERT_EQ(subidas.size(), 2u);
  for (const auto& s : subidas) {
    ASSERT_TRUE(s.multipart_valido) << s.cuerpo.substr(0, 200);
    EXPECT_EQ(s.ruta, "/upload/drive/v3/files?uploadType=multipart");
    auto meta = json::parse(s.metadatos);
    EXPECT_TRUE(std::regex_match(meta["name"].get<std::string>(),
                                 std::regex(R"(zarquentovila-backup-\d{8}-\d{6}\.enc\.gz)")));
    // The parent is the id the fake gave the folder, the same one now kept in gdrive_folder_id, so
    // the file lands inside it and not in the root of the Drive.
    EXPECT_EQ(meta["parents"], json::array({"carpeta-1"}));
    EXPECT_EQ(meta.dump().find("mimeType"), std::string::npos);
    auto claro = respaldo::descifrar(s.datos, kCodigoRespaldo);
    EXPECT_TRUE(claro);
  }
  EXPECT_EQ(nube.todo_lo_recibido().find(kCodigoRespaldo), std::string::npos);
}

TEST_F(RespaldoNubeTest, UnTokenRechazadoSeRenuevaYLaSubidaSeReintentaUnaVez) {
  conectar_directo();
  // Only the access token stops working; the refresh token stays good. The first upload is
  // refused, one refresh follows and the second upload succeeds. The fake records refused uploads
  // too, hence two uploads and one refresh.
  nube.invalidar_access();
  auto r = ok("backup_cloud_gdrive").get<std::string>();
  EXPECT_TRUE(r.starts_with("Backup subido a Google Drive (")) << r;
  EXPECT_EQ(nube.refrescos(), 1);
  auto subidas = nube.subidas_drive();
  ASSERT_EQ(subidas.size(), 2u);
  EXPECT_EQ(subidas[1].cabeceras.at("authorization"), "Bearer " + nube.ultimo_access_token());

  // A refresh the service refuses ends in asking to reconnect.
  nube.invalidar_access();
  nube.refresco_falla = true;
  EXPECT_EQ(err("backup_cloud_gdrive"), "Token de Google Drive expirado. Reconecte su cuenta.");
}

TEST_F(RespaldoNubeTest, UnaSubidaFallidaNoTocaLaUltimaExitosaYQuedaAnotada) {
  ok("guardar_config", {{"configs", {{"backup_cloud_tipo", "premium"}}}});
  ok("ejecutar_backup_cloud");
  const std::string ultima = ok("estado_backup_cloud")["ultima"];
  ASSERT_FALSE(ultima.empty());
  // Two uploads within the same second would carry the same time, so the stored success is
  // replaced by an old date. If the failed upload touched it, the change would be visible.
  sql("UPDATE config SET value = '2020-01-01 08:00:00' WHERE key = 'backup_cloud_ultima'");
  nube.estados_subida_admin = {507};
  auto e = err("ejecutar_backup_cloud");
  EXPECT_TRUE(e.starts_with("Error del servidor: ")) << e;
  auto estado = ok("estado_backup_cloud");
  EXPECT_EQ(estado["ultima"], "2020-01-01 08:00:00");
  // The card keeps the very text the command returned, so the user can read the cause later.
  EXPECT_EQ(estado["ultimo_error"], e);
  EXPECT_FALSE(estado["ultimo_intento"].get<std::string>().empty());
}

// A backup asked for and refused before the cloud is asked (no backup code,
// no Drive account) writes nothing: the settings card's
// last attempt stays as it was. Before, every refusal was noted as an attempt.
TEST_F(RespaldoNubeTest, UnRespaldoRechazadoAntesDeSubirNoEscribeNada) {
  struct Caso {
    const char* que;
    const char* comando;
    json ajustes;
  };
  // Each case lacks one thing needed before uploading, or more: the first has neither code nor
  // account. The case with an empty object runs on the fixture's settings, which include a code
  // but no Drive tokens.
  const std::vector<Caso> casos = {
      {"sin código de respaldo", "backup_cloud_gdrive", {{"respaldo_codigo", ""}}},
      {"sin cuenta de Drive", "backup_cloud_gdrive", json::object()},
      {"sin código, al servicio", "backup_cloud_premium", {{"respaldo_codigo", ""}}},
      {"el tipo elegido, sin cuenta de Drive", "ejecutar_backup_cloud", {{"backup_cloud_tipo", "gdrive"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Saving settings is itself a write, so it has to come before the snapshot and the change
    // count below.
    if (!c.ajustes.empty()) ok("guardar_config", {{"configs", c.ajustes}});
    // The rows are sorted by key in the subquery so that the two texts, before and after, can be
    // compared directly.
    const std::string antes = sql_text("SELECT group_concat(key || '=' || value, '|') FROM (SELECT * FROM config ORDER BY key)");
    // total_changes counts every row inserted, updated or deleted on the connection. It catches
    // what the text comparison cannot: a write to another table, or one that stores the value
    // already there.
    const int64_t cambios = sql_int("SELECT total_changes()");
    EXPECT_FALSE(err(c.comando).empty());
    EXPECT_EQ(sql_int("SELECT total_changes()"), cambios);
    EXPECT_EQ(sql_text("SELECT group_concat(key || '=' || value, '|') FROM (SELECT * FROM config ORDER BY key)"), antes);
    EXPECT_TRUE(nube.subidas_admin().empty());
    EXPECT_TRUE(nube.subidas_drive().empty());
    // Settings last from one case to the next, so the code is put back; the cases about a missing
    // account need it present.
    ok("guardar_config", {{"configs", {{"respaldo_codigo", kCodigoRespaldo}}}});
  }
}

// ---------------------------------------------------------------- scheduler

TEST(HorasFrecuencia, TextosDelAjuste) {
  // Digits with an optional plus are read as hours, and other text gives 6. The result is held
  // between 1 and 24 * 366, so "0" becomes 1 and "100000" becomes 8784. A number too long to
  // represent counts as unreadable and gives 6, not the upper limit.
  const std::pair<const char*, int64_t> casos[] = {{"1", 1},     {"+12", 12},  {"24", 24}, {"12a", 6}, {" 12", 6},
                                                   {"-3", 6},    {"", 6},      {"+", 6},   {"0", 1},   {"99999999999999999999999", 6},
                                                   {"100000", 24 * 366}};
  for (const auto& [t, h] : casos) EXPECT_EQ(respaldo::horas_frecuencia(t), h) << t;
}

TEST_F(RespaldoNubeTest, ElProgramadorSubeUnaVezPorIntervaloSegunLaFrecuencia) {
  const int64_t t0 = 1'750'000'000;
  struct Caso {
    const char* frecuencia;
    int64_t horas;
  };
  for (const auto& c : {Caso{"1", 1}, Caso{"6", 6}, Caso{"+12", 12}, Caso{"24", 24}, Caso{"12a", 6}}) {
    ok("guardar_config", {{"configs", {{"backup_cloud_activo", "1"}, {"backup_cloud_tipo", "premium"}, {"backup_cloud_frecuencia", c.frecuencia}}}});
    // Every frequency gets a new clock and a new scheduler starting at t0, while the database and
    // the fake carry on from the previous one. Uploads are therefore detected as a change from
    // vistas, not by an absolute count.
    auto reloj = std::make_shared<RelojFalso>(t0);
    respaldo::Programador prog(ctx_, reloj);
    std::vector<int64_t> subidas;
    size_t vistas = nube.subidas_admin().size();
    // The extra second lets the step at exactly 48 hours run. Without it the last upload would be
    // missing, for instance the eighth one at a frequency of 6.
    while (reloj->t_ < t0 + 48 * 3600 + 1) {
      int64_t siguiente = prog.paso();
      if (nube.subidas_admin().size() != vistas) {
        vistas = nube.subidas_admin().size();
        subidas.push_back(reloj->t_ - t0);
      }
      // The clock advances only to the moment paso returns. A result equal to or before the
      // present would leave this loop running forever, so the test stops here instead.
      ASSERT_GT(siguiente, reloj->t_);
      reloj->dormir_hasta(siguiente);
    }
    ASSERT_FALSE(subidas.empty()) << c.frecuencia;
    // Never at start-up; then one interval after the other.
    EXPECT_EQ(subidas[0], c.horas * 3600) << c.frecuencia;
    for (size_t i = 1; i < subidas.size(); ++i) EXPECT_EQ(subidas[i] - subidas[i - 1], c.horas * 3600) << c.frecuencia;
    // With "24" the uploads fall at hours 24 and 48, which makes 2; with "12a", read as 6, there
    // are 8.
    EXPECT_EQ(subidas.size(), static_cast<size_t>(48 / c.horas)) << c.frecuencia;
  }
}

TEST_F(RespaldoNubeTest, ElProgramadorApagadoOSinTipoNoSubeNada) {
  const int64_t t0 = 1'750'000'000;
  // The three cases are switched off, without a type, and with "true" where "1" is expected. The
  // frequency is one hour, so a scheduler that took any of them as active would upload within the
  // five hours simulated.
  for (auto cfg : {std::pair<const char*, const char*>{"0", "premium"}, {"1", ""}, {"true", "premium"}}) {
    ok("guardar_config", {{"configs", {{"backup_cloud_activo", cfg.first}, {"backup_cloud_tipo", cfg.second}, {"backup_cloud_frecuencia", "1"}}}});
    auto reloj = std::make_shared<RelojFalso>(t0);
    respaldo::Programador prog(ctx_, reloj);
    while (reloj->t_ < t0 + 5 * 3600) reloj->dormir_hasta(prog.paso());
  }
  EXPECT_TRUE(nube.subidas_admin().empty());
  // Not even an attempt may be noted, since nothing was due.
  EXPECT_EQ(config("backup_cloud_ultimo_intento"), "");
}

TEST_F(RespaldoNubeTest, ElProgramadorRenuevaElTokenAntesDeQueVenzaYAnotaCadaIntento) {
  const int64_t t0 = 1'750'000'000;
  conectar_directo();
  const std::string primer_token = nube.ultimo_access_token();
  // The stored token runs out one hour after the start, while the first upload is due at hour six.
  // Without renewals in between, that upload would go out with an expired token.
  ok("guardar_config", {{"configs", {{"backup_cloud_activo", "1"}, {"backup_cloud_tipo", "gdrive"}, {"backup_cloud_frecuencia", "6"},
                                     {"gdrive_token_expira", std::to_string(t0 + 3600)}}}});
  // Renewed tokens also last an hour, so one renewal is not enough; over the six hours at least
  // five are expected below.
  nube.expira_en = 3600;
  auto reloj = std::make_shared<RelojFalso>(t0);
  respaldo::Programador prog(ctx_, reloj);
  int64_t refresco_en = -1;
  while (reloj->t_ < t0 + 6 * 3600 + 1) {
    const int refrescos = nube.refrescos();
    // The time and the refresh count are taken before the step, so a renewal is dated to the step
    // that made it. Only the first one is kept.
    const int64_t t = reloj->t_;
    const int64_t siguiente = prog.paso();
    if (refresco_en < 0 && nube.refrescos() > refrescos) refresco_en = t;
    reloj->dormir_hasta(siguiente);
  }
  // Renewed before it ran out, without a failed upload first.
  ASSERT_GT(refresco_en, 0);
  EXPECT_LT(refresco_en, t0 + 3600 + 600);
  EXPECT_GE(nube.refrescos(), 5);
  auto subidas = nube.subidas_drive();
  // A refused upload would be recorded as well, so exactly one entry means the token was good at
  // the first try.
  ASSERT_EQ(subidas.size(), 1u);
  EXPECT_NE(subidas[0].cabeceras.at("authorization"), "Bearer " + primer_token);
  EXPECT_EQ(subidas[0].cabeceras.at("authorization"), "Bearer " + nube.ultimo_access_token());
  auto e = ok("estado_backup_cloud");
  EXPECT_FALSE(e["ultima"].get<std::string>().empty());
  EXPECT_EQ(e["ultimo_error"], "");

  // A failing upload one interval later leaves the last success alone and says why.
  sql("UPDATE config SET value = '2020-01-01 08:00:00' WHERE key = 'backup_cloud_ultima'");
  // The next upload is due at hour twelve, and the fake is set to answer it with 503.
  nube.estados_subida_drive = {503};
  while (reloj->t_ < t0 + 12 * 3600 + 1) reloj->dormir_hasta(prog.paso());
  e = ok("estado_backup_cloud");
  EXPECT_EQ(e["ultima"], "2020-01-01 08:00:00");
  EXPECT_TRUE(e["ultimo_error"].get<std::string>().starts_with("Error de Google Drive: ")) << e.dump();
}

TEST_F(RespaldoNubeTest, ElProgramadorSeDetieneSinEsperarSuIntervalo) {
  ok("guardar_config", {{"configs", {{"backup_cloud_activo", "1"}, {"backup_cloud_tipo", "premium"}, {"backup_cloud_frecuencia", "24"}}}});
  // No clock is passed in, so RelojFalso plays no part here. Stopping must interrupt a sleep of
  // hours; if it waited for the interval, the test would hang.
  auto servicio = programador_respaldo(ctx_);
  servicio.reset();  // returns at once: the sleep is cut short
  EXPECT_TRUE(nube.subidas_admin().empty());
}

// ---------------------------------------------------------------- Drive connection

class ConexionDriveTest : public RespaldoNubeTest {
 protected:
  // Port 0 lets the system pick a free one, and the callback address is built from it. The host
  // serves in the background because the return has to arrive while conectar_gdrive is still
  // waiting. Instead of starting a browser, the replaced opener records the address and signals
  // the condition variable.
  ConexionDriveTest() : host(ctx_, reg_) {
    EXPECT_GT(host.bind(0), 0);
    host.serve_in_background();
    ctx_.servicio<RetornosOAuth>().fijar_abridor([this](const std::string& url) {
      std::lock_guard l(mu);
      abiertas.push_back(url);
      cv.notify_all();
      return true;
    });
  }
  // Stops serving while all the members still exist; host is declared first, so it is destroyed
  // after the mutex and the list.
  ~ConexionDriveTest() override { host.stop(); }

  // Starts conectar_gdrive and waits until it has opened the consent page.
  std::future<Result<json>> conectar() {
    // The command finishes long after this function has returned, so the promise is shared with
    // the callback. A plain promise could not be copied into it either.
    auto prom = std::make_shared<std::promise<Result<json>>>();
    auto fut = prom->get_future();
    reg_.dispatch(ctx_, "conectar_gdrive", json::object(), [prom](Result<json> r) { prom->set_value(std::move(r)); });
    std::unique_lock l(mu);
    // The condition is checked before sleeping, so an address recorded earlier is not missed.
    // There is no time limit: conectar is meant for cases where the consent page does get opened.
    cv.wait(l, [&] { return !abiertas.empty(); });
    return fut;
  }
  // Returns the value still percent-encoded, which is why callers compare it with url_encode. The
  // leading ? or & and the equals sign tie the match to a whole name, so asking for code_challenge
  // does not pick up code_challenge_method. An absent parameter gives an empty string.
  static std::string parametro(const std::string& url, const std::string& nombre) {
    std::smatch m;
    if (std::regex_search(url, m, std::regex("[?&]" + nombre + "=([^&]*)"))) return m[1];
    return {};
  }
  // Plays the browser coming back from the consent page and gives the HTTP status, or -1 if the
  // host did not answer.
  int volver(const std::string& query) {
    httplib::Client cli("127.0.0.1", host.port());
    auto r = cli.Get("/oauth/callback?" + query);
    return r ? r->status : -1;
  }

  UiHost host;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> abiertas;
};

TEST_F(ConexionDriveTest, LaDireccionDeConsentimientoLlevaStateYPkceYVuelveALaVentana) {
  auto fut = conectar();
  const std::string url = abiertas[0];
  EXPECT_TRUE(url.starts_with(nube.url() + "/o/oauth2/v2/auth?client_id=cliente-de-prueba.apps&")) << url;
  EXPECT_EQ(parametro(url, "redirect_uri"), url_encode("http://127.0.0.1:" + std::to_string(host.port()) + "/oauth/callback"));
  EXPECT_EQ(parametro(url, "code_challenge_method"), "S256");
  EXPECT_EQ(parametro(url, "state").size(), 43u);
  // An S256 challenge is a SHA-256 digest of 32 bytes in unpadded base64url: 256 bits at 6 per
  // character need 43 characters.
  EXPECT_EQ(parametro(url, "code_challenge").size(), 43u);
  EXPECT_EQ(parametro(url, "scope"), url_encode("https://www.googleapis.com/auth/drive.file"));

  // A return with another state is refused and does not end the wait.
  EXPECT_EQ(volver("state=otro-estado&code=" + nube.codigo_autorizacion), 400);
  EXPECT_EQ(volver("code=" + nube.codigo_autorizacion), 400);
  // Neither refused return may reach the token exchange.
  EXPECT_EQ(nube.intercambios(), 0);

  // The fake compares the verifier it receives with this challenge, so it must be known before the
  // valid return sets off the exchange.
  nube.desafio_esperado = parametro(url, "code_challenge");
  EXPECT_EQ(volver("state=" + parametro(url, "state") + "&code=" + nube.codigo_autorizacion), 200);
  auto r = fut.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "Google Drive conectado exitosamente");
  EXPECT_EQ(nube.intercambios(), 1);
  EXPECT_EQ(ok("estado_backup_cloud")["gdrive_conectado"], true);
  auto tokens = respaldo::leer_tokens_gdrive(ctx_);
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->access, nube.ultimo_access_token());
  EXPECT_EQ(tokens->refresh, nube.ultimo_refresh_token());
  EXPECT_GT(tokens->expira, 0);
  // The same return again is not taken.
  EXPECT_EQ(volver("state=" + parametro(url, "state") + "&code=" + nube.codigo_autorizacion), 400);
}

TEST_F(ConexionDriveTest, UnConsentimientoNegadoSeInformaComoNegadoYNoGuardaNada) {
  auto fut = conectar();
  // The state matches, so the return itself is accepted with 200; the refusal travels to the
  // waiting command as its error.
  EXPECT_EQ(volver("state=" + parametro(abiertas[0], "state") + "&error=access_denied"), 200);
  auto r = fut.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Se canceló la autorización: Google Drive no quedó conectado.");
  EXPECT_EQ(nube.intercambios(), 0);
  EXPECT_EQ(ok("estado_backup_cloud")["gdrive_conectado"], false);
}

TEST_F(ConexionDriveTest, UnCodigoQueElServicioNoAceptaNoConecta) {
  auto fut = conectar();
  // The verifier of another connection: Google refuses the exchange.
  nube.desafio_esperado = "otro-desafio";
  // The page still gets 200 because its state is right. The failed exchange shows only in the
  // command's result.
  EXPECT_EQ(volver("state=" + parametro(abiertas[0], "state") + "&code=" + nube.codigo_autorizacion), 200);
  auto r = fut.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Error de Google: invalid_grant: code_verifier");
  EXPECT_EQ(ok("estado_backup_cloud")["gdrive_conectado"], false);
}

TEST_F(ConexionDriveTest, SinRetornoLaEsperaTermina) {
  respaldo::fijar_espera_autorizacion_ms(1);
  auto fut = conectar();
  auto r = fut.get();
  // Put back before the assertions, because a failing ASSERT leaves the test at once and later
  // tests would keep the 1 ms wait.
  respaldo::fijar_espera_autorizacion_ms(120000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Tiempo agotado esperando autorización de Google Drive");
  // Once the wait is over its state is no longer accepted, so a late return gets 400.
  EXPECT_EQ(volver("state=" + parametro(abiertas[0], "state") + "&code=x"), 400);
}

// ---------------------------------------------------------------- e-mail sender accounts

class CuentasCorreoTest : public RespaldoNubeTest {
 protected:
  CuentasCorreoTest() {
    // The address ends in two slashes on purpose: iniciar expects the path to follow after a
    // single one.
    ok("guardar_config", {{"configs", {{"email_service_url", "https://relay.ejemplo.ec//"}}}});
    ctx_.servicio<RetornosOAuth>().fijar_abridor([this](const std::string& url) {
      abiertas.push_back(url);
      return true;
    });
  }
  // Starts a connection and returns its state, which is everything after "state=", six characters
  // long. This relies on state being the last parameter of the address.
  std::string iniciar() {
    auto url = ok("iniciar_oauth_email_gmail").get<std::string>();
    EXPECT_TRUE(url.starts_with("https://relay.ejemplo.ec/oauth/cliente/init?state=")) << url;
    return url.substr(url.find("state=") + 6);
  }
  // Without a state the field is left out altogether, which is a different case from sending a
  // wrong one.
  json cuenta(const std::string& email, const std::string& token, const std::optional<std::string>& state) {
    json c = {{"email", email}, {"refresh_token", token}};
    if (state) c["state"] = *state;
    return {{"cuenta", c}};
  }
  std::vector<std::string> abiertas;
};

TEST_F(CuentasCorreoTest, UnaCuentaSoloSeGuardaConElStateDeUnaConexionIniciadaAqui) {
  const std::string ajeno = "Esta autorización de Gmail no corresponde a una conexión iniciada aquí. Pulse «Conectar mi Gmail» e intente de nuevo.";
  EXPECT_EQ(err("guardar_oauth_email_cuenta", cuenta("intruso@gmail.com", "tok", std::nullopt)), ajeno);
  EXPECT_EQ(err("guardar_oauth_email_cuenta", cuenta("intruso@gmail.com", "tok", "inventado")), ajeno);
  const std::string state = iniciar();
  ASSERT_EQ(abiertas.size(), 1u);
  // A refusal for an empty token must not use up the state, since the next call saves the account
  // with the same one.
  EXPECT_EQ(err("guardar_oauth_email_cuenta", cuenta("ventas@tienda.ec", "", state)), "email y refresh_token son obligatorios");
  auto id = ok("guardar_oauth_email_cuenta", cuenta("ventas@tienda.ec", "1//refresco-gmail", state)).get<int64_t>();
  // Taken once: the same link again is refused.
  EXPECT_EQ(err("guardar_oauth_email_cuenta", cuenta("otra@gmail.com", "x", state)), ajeno);
  EXPECT_EQ(sql_int("SELECT count(*) FROM oauth_email_cuentas"), 1);
  EXPECT_EQ(sql_text("SELECT proveedor FROM oauth_email_cuentas"), "gmail");
  EXPECT_EQ(sql_text("SELECT refresh_token FROM oauth_email_cuentas").find("refresco-gmail"), std::string::npos);

  auto lista = ok("listar_oauth_email_cuentas");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["id"], id);
  EXPECT_EQ(lista[0]["activa"], true);
  // The whole entry is searched as text, so neither the token's field name nor a value containing
  // that word may appear in the list.
  EXPECT_EQ(lista[0].dump().find("refresh"), std::string::npos);

  ok("toggle_oauth_email_cuenta", {{"id", id}, {"activa", false}});
  EXPECT_EQ(ok("listar_oauth_email_cuentas")[0]["activa"], false);
  // Saving the same address again switches it back on and keeps its id.
  auto id2 = ok("guardar_oauth_email_cuenta", cuenta("ventas@tienda.ec", "1//nuevo", iniciar())).get<int64_t>();
  EXPECT_EQ(id2, id);
  EXPECT_EQ(ok("listar_oauth_email_cuentas")[0]["activa"], true);
  // Deleting is accepted for an id that does not exist, such as 999, just as for the real one.
  ok("eliminar_oauth_email_cuenta", {{"id", id}});
  ok("eliminar_oauth_email_cuenta", {{"id", 999}});
  EXPECT_TRUE(ok("listar_oauth_email_cuentas").empty());
}

}  // namespace
}  // namespace pos::test
