/*
 * Uploads encrypted copies of the data to Google Drive or to the administration service, and runs
 * the browser authorisation that gives access to Drive. conectar_gdrive stores the tokens, and
 * subir_backup_gdrive later reads them, renews them when they are about to end and uploads with
 * them. Tokens, addresses, the folder id and the last outcome live in the settings table, which is
 * the state these steps share. Each step takes the database lock briefly and releases it before
 * waiting on the network, and a new step must keep to that. The uploads report through `intentado`
 * whether the cloud was about to be asked, and the commands record an outcome only in that case.
 */
#include "respaldo/nube.hpp"

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "app/ajustes.hpp"
#include "app/registry.hpp"
#include "platform/config_secreta.hpp"
#include "platform/retorno_oauth.hpp"
#include "respaldo/copia.hpp"
#include "respaldo/respaldo.hpp"
#include "util/fecha_local.hpp"
#include "util/http_client.hpp"
#include "util/registro.hpp"

namespace pos::respaldo {

namespace {

// These waits are in milliseconds: two minutes for an upload and fifteen seconds for a token
// exchange.
constexpr long kEsperaSubida = 120000;
constexpr long kEsperaToken = 15000;
constexpr const char* kSoloAdminNube = "Solo el administrador puede configurar los respaldos en la nube";

// Atomic because fijar_espera_autorizacion_ms may change it while a connection is being started on
// another thread.
std::atomic<long> g_espera_autorizacion_ms{120000};

// What a reply body may show of itself in an error text: its start, on one line.
std::string extracto(const std::string& cuerpo) {
  // A body shorter than 300 bytes is taken whole, and an empty one gives an empty text.
  std::string s = cuerpo.substr(0, 300);
  for (auto& ch : s)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return s;
}

// Takes off every trailing slash, so "host//" becomes "host". The paths added later begin with
// their own slash and would otherwise be doubled.
std::string sin_barra_final(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

struct ServicioAdmin {
  std::string url;
  std::string api_key;
  std::string codigo;  // the installation's account code at the service
  std::string ruc;
};

// Reads the address, both secrets and the RUC under a single lock, so they belong to the same
// moment. A secret that cannot be read ends it with that error, and so does an empty address. The
// key and the code are not tested for being empty.
Result<ServicioAdmin> leer_servicio_admin(const Context& ctx) {
  const SecretProtector p(ctx.data_dir);
  auto c = ctx.db->lock();
  ServicioAdmin s;
  s.url = sin_barra_final(ajustes::servicio_admin_url(*c));
  auto k = leer_config_secreta(*c, p, ajustes::servicio_admin_api_key);
  if (!k) return fail(k.error());
  s.api_key = std::move(*k);
  auto cod = leer_config_secreta(*c, p, ajustes::servicio_admin_codigo);
  if (!cod) return fail(cod.error());
  s.codigo = std::move(*cod);
  s.ruc = ajustes::ruc(*c);
  if (s.url.empty())
    return fail(TipoError::Invalido, "Falta la dirección del servicio de respaldos (servicio_admin_url). Pida los datos de conexión al soporte de Zarquentovila.");
  return s;
}

std::string hora_local() { return ahora_local(); }

// For values whose loss must not spoil an upload: a database error is logged and the caller goes
// on as if it had been stored.
void guardar_ajuste_de_nube(const Context& ctx, const ajustes::Ajuste<ajustes::Tipo::Texto>& a, const std::string& v) {
  try {
    auto c = ctx.db->lock();
    a.poner(*c, v);
  } catch (const DbError& e) {
    log_warn("[Respaldo] No se pudo guardar {}: {}", a.clave, e.what());
  }
}

// Common form of the calls to the service that exchange tokens. Here the API key is the bearer,
// whereas subir_backup_premium sends the account code in that place, so the two requests are not
// interchangeable.
HttpPeticion peticion_admin(const ServicioAdmin& s, const std::string& ruta, std::string cuerpo) {
  HttpPeticion p;
  p.metodo = "POST";
  p.url = s.url + ruta;
  p.cabeceras = {{"Authorization", "Bearer " + s.api_key},
                 {"apikey", s.api_key},
                 {"Content-Type", "application/json"},
                 {"Expect", ""}};
  p.cuerpo = std::move(cuerpo);
  p.timeout_ms = kEsperaToken;
  // The connection gets the smaller of ten seconds and the whole wait. With 15000 that is 10000,
  // and a shorter kEsperaToken would lower it too.
  p.timeout_conexion_ms = std::min<long>(10000, kEsperaToken);
  return p;
}

// The reply of "/gdrive-auth": a JSON object whatever its status.
struct RespuestaToken {
  std::string access;
  std::optional<std::string> refresh;
  // A duration in seconds from the reply, not a date; 0 when the reply gives none. Callers turn it
  // into an epoch time by adding their own clock.
  int64_t expira_en = 0;
};

// Judges the reply by its "ok" field and not by the HTTP status, which only appears in the message
// when the body is not a JSON object. `prefijo_error` tells the person which operation failed.
Result<RespuestaToken> leer_respuesta_token(const HttpRespuesta& r, const std::string& prefijo_error) {
  // With exceptions turned off, a malformed body comes back as a discarded value, which the next
  // test catches together with arrays and plain values.
  nlohmann::json j = nlohmann::json::parse(r.cuerpo, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return fail(TipoError::Invalido, "El servicio de respaldos respondió algo que no se entiende" +
                (r.estado >= 200 && r.estado < 300 ? std::string() : " (" + mensaje_estado_http(r.estado) + ")"));
  // A missing "ok", or one that is not a boolean, counts as a failure. A body of
  // {"error":"invalid_grant"} therefore ends as the prefix followed by "invalid_grant".
  if (!(j.contains("ok") && j["ok"].is_boolean() && j["ok"].get<bool>())) {
    std::string e = j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : "desconocido";
    return fail(TipoError::Invalido, prefijo_error + e);
  }
  RespuestaToken t;
  // Fields of an unexpected type are treated as absent, so "expires_in" sent as the text "3600"
  // leaves expira_en at 0. Whether a missing token matters is for the caller to decide.
  if (j.contains("access_token") && j["access_token"].is_string()) t.access = j["access_token"];
  if (j.contains("refresh_token") && j["refresh_token"].is_string()) t.refresh = j["refresh_token"].get<std::string>();
  if (j.contains("expires_in") && j["expires_in"].is_number_integer()) t.expira_en = j["expires_in"].get<int64_t>();
  return t;
}

}  // namespace

int64_t segundos_epoch() { return static_cast<int64_t>(std::time(nullptr)); }

// ---------------------------------------------------------------- tokens

constexpr const char* kSinRefresco = "No hay refresh_token. Reconecte Google Drive.";

// The three values are read under one lock, so a renewal cannot slip in between and pair an old
// access token with a new expiry.
Result<TokensGdrive> leer_tokens_gdrive(const Context& ctx) {
  const SecretProtector p(ctx.data_dir);
  auto c = ctx.db->lock();
  TokensGdrive t;
  auto a = leer_config_secreta(*c, p, ajustes::gdrive_access_token);
  if (!a) return fail(a.error());
  auto r = leer_config_secreta(*c, p, ajustes::gdrive_refresh_token);
  if (!r) return fail(r.error());
  t.access = std::move(*a);
  t.refresh = std::move(*r);
  t.expira = ajustes::gdrive_token_expira(*c);
  return t;
}

namespace {

// Protects both secrets first and then writes the rows in one transaction, so a token is not left
// beside the expiry of another. Unlike guardar_tokens_gdrive, it hands the failure to the caller.
Result<void> guardar_tokens(const Context& ctx, const std::string& access, const std::optional<std::string>& refresh,
                            int64_t expira) {
  const SecretProtector p(ctx.data_dir);
  auto a = config_secreta_para_guardar(p, access);
  if (!a) return fail(a.error());
  std::optional<std::string> r;
  // Google does not send a refresh token with every renewal. An absent or empty one leaves `r`
  // unset and the stored one untouched; overwriting it would force the person to connect again.
  if (refresh && !refresh->empty()) {
    auto pr = config_secreta_para_guardar(p, *refresh);
    if (!pr) return fail(pr.error());
    r = std::move(*pr);
  }
  try {
    auto c = ctx.db->lock();
    Transaction t(*c);
    guardar_config_valor(*c, ajustes::gdrive_access_token.clave, *a);
    if (r) guardar_config_valor(*c, ajustes::gdrive_refresh_token.clave, *r);
    // Written even when it is 0, so that the expiry of the previous token does not stay attached
    // to the new one.
    ajustes::gdrive_token_expira.poner(*c, expira);
    t.commit();
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("No se pudieron guardar los permisos de Google Drive: ") + e.what());
  }
  return {};
}

}  // namespace

// Has no result to give: a failure ends up in the log, so a caller that must know about it cannot
// rely on this version.
void guardar_tokens_gdrive(const Context& ctx, const std::string& access, const std::optional<std::string>& refresh,
                           int64_t expira) {
  if (auto r = guardar_tokens(ctx, access, refresh, expira); !r) log_warn("[Respaldo] {}", r.error());
}

bool token_por_vencer(const TokensGdrive& t, int64_t ahora) {
  // With ahora = 1000 and a margin of 300, an expiry of 1300 counts as ending and 1301 does not.
  // An unknown expiry (0) counts as still good; such a token is used until Drive answers 401, and
  // subir_backup_gdrive renews it then.
  return t.access.empty() || (t.expira > 0 && t.expira - ahora <= kMargenRefresco);
}

// Each precondition is checked before the request goes out: readable tokens, a refresh token and
// the service's settings. The new access token is returned only once it is stored, so a failed
// write is an error here even though the service did grant a token.
Tarea<Result<std::string>> refrescar_token_gdrive(const Context& ctx, int64_t ahora) {
  auto tokens = leer_tokens_gdrive(ctx);
  if (!tokens) co_return fail(tokens.error());
  if (tokens->refresh.empty()) co_return fail(TipoError::Invalido, kSinRefresco);
  auto admin = leer_servicio_admin(ctx);
  if (!admin) co_return fail(admin.error());
  auto p = peticion_admin(*admin, "/gdrive-auth", nlohmann::json{{"refresh_token", tokens->refresh}}.dump());
  HttpRespuesta r = co_await http_request_tarea(std::move(p));
  if (!r.ok) co_return fail(TipoError::Invalido, "Error refrescando token: " + r.error);
  auto t = leer_respuesta_token(r, "Error refrescando: ");
  if (!t) co_return fail(t.error());
  if (t->access.empty()) co_return fail(TipoError::Invalido, "No se obtuvo nuevo access_token");
  // With ahora = 1000 and expires_in = 3600 the stored expiry is 4600. Without a duration it is
  // stored as 0, unknown, because adding 0 would mark the token as already ended.
  if (auto g = guardar_tokens(ctx, t->access, t->refresh, t->expira_en > 0 ? ahora + t->expira_en : 0); !g)
    co_return fail(g.error());
  co_return t->access;
}

// ---------------------------------------------------------------- uploads

std::string cuerpo_multipart(const std::string& frontera, const std::string& nombre, const std::string& carpeta,
                             const std::string& datos) {
  std::string meta = nlohmann::json{{"name", nombre}, {"parents", nlohmann::json::array({carpeta})}}.dump();
  std::string b;
  // The 256 covers the framing around both parts: with the 27-character kFronteraDrive it takes
  // 188 bytes, so the copy is appended without the buffer growing again.
  b.reserve(datos.size() + meta.size() + 256);
  // Each part is a boundary line, its header, a blank line and its content. The metadata goes
  // first and the file second, the order Drive expects of a multipart upload.
  b += "--" + frontera + "\r\n";
  b += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
  b += meta;
  b += "\r\n--" + frontera + "\r\n";
  b += "Content-Type: application/octet-stream\r\n\r\n";
  b += datos;
  // The two dashes after the last boundary close the body; without them the reader would expect
  // another part.
  b += "\r\n--" + frontera + "--";
  return b;
}

// Writes the time and the error of the attempt. The time of the last successful upload is not
// touched here: the upload functions write it through registrar_exito.
void registrar_resultado(const Context& ctx, const Result<std::string>& r) {
  const std::string hora = hora_local();
  try {
    auto c = ctx.db->lock();
    ajustes::backup_cloud_ultimo_intento.poner(*c, hora);
    // A success writes an empty text, which clears the error left by an earlier attempt.
    ajustes::backup_cloud_ultimo_error.poner(*c, r ? std::string() : r.error().texto());
  } catch (const DbError& e) {
    log_warn("[Respaldo] No se pudo anotar el resultado del respaldo: {}", e.what());
  }
}

namespace {

void registrar_exito(const Context& ctx, const std::string& hora) { guardar_ajuste_de_nube(ctx, ajustes::backup_cloud_ultima, hora); }

HttpPeticion peticion_drive(const std::string& url, const std::string& token) {
  HttpPeticion p;
  p.metodo = "POST";
  p.url = url;
  p.cabeceras = {{"Authorization", "Bearer " + token}, {"Expect", ""}};
  p.timeout_ms = kEsperaSubida;
  p.timeout_conexion_ms = 10000;
  return p;
}

}  // namespace

// Makes the copy, makes sure of a usable token, finds or creates the folder and uploads. Failures
// before `*intentado` is set are refusals; from there on they count as attempts, including a
// renewal that fails.
Tarea<Result<std::string>> subir_backup_gdrive(const Context& ctx, int64_t ahora, bool* intentado) {
  auto payload = generar_respaldo_cifrado(ctx, true);
  if (!payload) co_return fail(payload.error());
  auto tokens = leer_tokens_gdrive(ctx);
  if (!tokens) co_return fail(tokens.error());
  // An access that must be renewed cannot be without a refresh token: nothing is asked of the cloud.
  if (token_por_vencer(*tokens, ahora) && tokens->refresh.empty()) co_return fail(TipoError::Invalido, kSinRefresco);
  if (intentado) *intentado = true;
  std::string access = tokens->access;
  if (token_por_vencer(*tokens, ahora)) {
    auto nuevo = co_await refrescar_token_gdrive(ctx, ahora);
    if (!nuevo) co_return fail(nuevo.error());
    access = std::move(*nuevo);
  }
  std::string api, carpeta;
  {
    auto c = ctx.db->lock();
    api = sin_barra_final(ajustes::gdrive_api_url(*c));
    // An empty id means that no folder is stored yet. The id that is stored is used as it is,
    // without asking Drive whether the folder still exists.
    carpeta = ajustes::gdrive_folder_id(*c);
  }
  if (carpeta.empty()) {
    auto p = peticion_drive(api + "/drive/v3/files", access);
    p.cabeceras.emplace_back("Content-Type", "application/json; charset=UTF-8");
    p.cuerpo = nlohmann::json{{"name", kCarpetaDrive}, {"mimeType", "application/vnd.google-apps.folder"}}.dump();
    p.timeout_ms = 30000;
    HttpRespuesta r = co_await http_request_tarea(std::move(p));
    if (!r.ok) co_return fail(TipoError::Invalido, "Error creando carpeta: " + r.error);
    // A 401 ends the attempt at this step, as any other status outside 200 to 299 does. Renewing
    // and trying again belongs to the upload loop below.
    if (r.estado < 200 || r.estado > 299)
      co_return fail(TipoError::Invalido, "Error creando carpeta en Google Drive: " + mensaje_estado_http(r.estado));
    nlohmann::json j = nlohmann::json::parse(r.cuerpo, nullptr, false);
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || j["id"].get<std::string>().empty())
      co_return fail(TipoError::Invalido, "Google Drive no devolvió la carpeta de respaldos creada");
    carpeta = j["id"];
    // If this cannot be stored it is only logged, and the upload continues with the id at hand.
    guardar_ajuste_de_nube(ctx, ajustes::gdrive_folder_id, carpeta);
  }
  const std::string nombre = nombre_copia(payload->cifrado);
  // Built once and kept outside the loop because a second try sends the same bytes. The boundary
  // given here has to be the one announced in the Content-Type header.
  std::string cuerpo = cuerpo_multipart(kFronteraDrive, nombre, carpeta, payload->datos);
  payload->datos.clear();
  // Runs at most twice. A 401 on the first pass renews the token and continues, a 401 on the
  // second ends with the message to reconnect, and any other status returns on the pass where it
  // appears.
  for (int intento = 0;; ++intento) {
    auto p = peticion_drive(api + "/upload/drive/v3/files?uploadType=multipart", access);
    p.cabeceras.emplace_back("Content-Type", std::string("multipart/related; boundary=") + kFronteraDrive);
    // Copied and not moved: the request is consumed by the call, and a retry would otherwise send
    // an empty body.
    p.cuerpo = cuerpo;
    HttpRespuesta r = co_await http_request_tarea(std::move(p));
    if (!r.ok) co_return fail(TipoError::Invalido, "Error subiendo a Drive: " + r.error);
    if (r.estado >= 200 && r.estado <= 299) {
      const std::string hora = hora_local();
      registrar_exito(ctx, hora);
      co_return "Backup subido a Google Drive (" + hora + ")";
    }
    if (r.estado == 401 && intento == 0) {
      // Refused before its stated end (revoked, or the clock is off): one new
      // token and one more try.
      auto nuevo = co_await refrescar_token_gdrive(ctx, ahora);
      // The cause of the failed renewal is replaced by the instruction to reconnect, which is what
      // the person can act on.
      if (!nuevo) co_return fail(TipoError::Invalido, "Token de Google Drive expirado. Reconecte su cuenta.");
      access = std::move(*nuevo);
      continue;
    }
    if (r.estado == 401) co_return fail(TipoError::Invalido, "Token de Google Drive expirado. Reconecte su cuenta.");
    co_return fail(TipoError::Invalido, "Error de Google Drive: " + mensaje_estado_http(r.estado) +
                   (r.cuerpo.empty() ? std::string() : " " + extracto(r.cuerpo)));
  }
}

// Sends the copy in a single try, with no token to renew. The service's settings are read before
// `*intentado` is set, so a missing address is a refusal and leaves no record.
Tarea<Result<std::string>> subir_backup_premium(const Context& ctx, bool* intentado) {
  auto payload = generar_respaldo_cifrado(ctx, true);
  if (!payload) co_return fail(payload.error());
  auto admin = leer_servicio_admin(ctx);
  if (!admin) co_return fail(admin.error());
  if (intentado) *intentado = true;
  HttpPeticion p;
  p.metodo = "POST";
  p.url = admin->url + "/backup-upload";
  // The account code is the bearer and the API key goes in its own header.
  p.cabeceras = {{"Authorization", "Bearer " + admin->codigo},
                 {"apikey", admin->api_key},
                 {"x-ruc", admin->ruc},
                 {"Content-Type", "application/octet-stream"},
                 {"Expect", ""}};
  // Moved, since there is no second try that would need the data again.
  p.cuerpo = std::move(payload->datos);
  p.timeout_ms = kEsperaSubida;
  p.timeout_conexion_ms = 10000;
  HttpRespuesta r = co_await http_request_tarea(std::move(p));
  if (!r.ok) co_return fail(TipoError::Invalido, "Error subiendo backup: " + r.error);
  if (r.estado < 200 || r.estado > 299)
    co_return fail(TipoError::Invalido, "Error del servidor: " + mensaje_estado_http(r.estado) +
                   (r.cuerpo.empty() ? std::string() : " " + extracto(r.cuerpo)));
  const std::string hora = hora_local();
  registrar_exito(ctx, hora);
  co_return "Backup subido exitosamente (" + hora + ")";
}

// `tipo` is taken by value so that the task owns it while suspended. A destination other than
// these two fails without touching `intentado`.
Tarea<Result<std::string>> subir_backup_segun_tipo(const Context& ctx, std::string tipo, int64_t ahora,
                                                   bool* intentado) {
  if (tipo == "gdrive") co_return co_await subir_backup_gdrive(ctx, ahora, intentado);
  if (tipo == "premium") co_return co_await subir_backup_premium(ctx, intentado);
  co_return fail(TipoError::Invalido, "Tipo de backup no configurado");
}

// ---------------------------------------------------------------- commands

namespace {

struct EstadoBackupCloud {
  bool activo = false;
  std::string tipo;
  int64_t frecuencia_horas = 6;
  std::string ultima;
  bool gdrive_conectado = false;
  std::string ultimo_intento;  // the time of the last attempt, successful or not
  std::string ultimo_error;    // its error; empty when it succeeded
  bool codigo_configurado = false;
  // Whether the administration service's key and account code are stored
  // (the secrets themselves never leave).
  bool servicio_clave_guardada = false;
  bool servicio_codigo_guardado = false;
  POS_RECORD(EstadoBackupCloud, POS_ALL, POS_REQ(activo), POS_REQ(tipo), POS_REQ(frecuencia_horas), POS_REQ(ultima),
             POS_REQ(gdrive_conectado), POS_REQ(ultimo_intento), POS_REQ(ultimo_error), POS_REQ(codigo_configurado),
             POS_REQ(servicio_clave_guardada), POS_REQ(servicio_codigo_guardado))
};

// Works from a read connection and needs no SecretProtector: the secrets are only tested for being
// present, in their stored form, and leave as booleans.
Result<EstadoBackupCloud> estado_backup_cloud(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  EstadoBackupCloud e;
  e.activo = ajustes::backup_cloud_activo(*c);
  e.tipo = ajustes::backup_cloud_tipo(*c);
  e.frecuencia_horas = ajustes::backup_cloud_frecuencia(*c);
  e.ultima = ajustes::backup_cloud_ultima(*c);
  // Either token is enough, since a refresh token alone can obtain an access token.
  e.gdrive_conectado = !leer_config(*c, ajustes::gdrive_access_token.clave, "").empty() ||
                       !leer_config(*c, ajustes::gdrive_refresh_token.clave, "").empty();
  e.ultimo_intento = ajustes::backup_cloud_ultimo_intento(*c);
  e.ultimo_error = ajustes::backup_cloud_ultimo_error(*c);
  e.codigo_configurado = !leer_config(*c, ajustes::respaldo_codigo.clave, "").empty();
  e.servicio_clave_guardada = !leer_config(*c, ajustes::servicio_admin_api_key.clave, "").empty();
  e.servicio_codigo_guardado = !leer_config(*c, ajustes::servicio_admin_codigo.clave, "").empty();
  return e;
}

struct GuardarGdriveTokensArgs {
  std::string access_token{};
  std::string refresh_token{};
  POS_RECORD(GuardarGdriveTokensArgs, POS_ALL, POS_REQ(access_token), POS_REQ(refresh_token))
};

// The tokens come without an expiry, so it is stored as unknown. An empty refresh_token keeps the
// one already stored.
Result<std::nullptr_t> guardar_gdrive_tokens(Context& ctx, GuardarGdriveTokensArgs a) {
  if (auto r = guardar_tokens(ctx, a.access_token, a.refresh_token, 0); !r) return fail(r.error());
  return nullptr;
}

// Removes the folder id along with the tokens, because it belongs to the Drive of the account
// being disconnected. The permission granted at Google is not revoked by this.
Result<std::nullptr_t> desconectar_gdrive(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  for (const auto* k : {&ajustes::gdrive_access_token.clave, &ajustes::gdrive_refresh_token.clave,
                        &ajustes::gdrive_folder_id.clave, &ajustes::gdrive_token_expira.clave})
    borrar_config(*c, *k);
  return nullptr;
}

// A backup asked for by a person is kept as the last one tried once the cloud
// was asked, whatever it answered; refused before that (no backup code, no
// account connected), it leaves every row as it was: a refused call writes
// nothing.
Tarea<Result<std::string>> con_registro(const Context& ctx, const bool& intentado, Tarea<Result<std::string>> t) {
  // The flag is a reference to a variable in the caller's frame, which stays alive while the
  // caller awaits this task. It must be read after the upload ends, since the upload is what sets
  // it.
  auto r = co_await std::move(t);
  if (intentado) registrar_resultado(ctx, r);
  co_return r;
}

// Uploads to the destination chosen in the settings, while the two commands after it name theirs.
// The setting is copied out in its own block so that the lock is gone before the upload starts.
Tarea<Result<std::string>> ejecutar_backup_cloud(Context& ctx, SinArgs) {
  std::string tipo;
  {
    auto c = ctx.db->lock();
    tipo = ajustes::backup_cloud_tipo(*c);
  }
  if (tipo != "gdrive" && tipo != "premium") co_return fail(TipoError::Invalido, "Tipo de backup no configurado");
  bool intentado = false;
  co_return co_await con_registro(ctx, intentado, subir_backup_segun_tipo(ctx, tipo, segundos_epoch(), &intentado));
}

Tarea<Result<std::string>> backup_cloud_gdrive(Context& ctx, SinArgs) {
  bool intentado = false;
  co_return co_await con_registro(ctx, intentado, subir_backup_gdrive(ctx, segundos_epoch(), &intentado));
}

Tarea<Result<std::string>> backup_cloud_premium(Context& ctx, SinArgs) {
  bool intentado = false;
  co_return co_await con_registro(ctx, intentado, subir_backup_premium(ctx, &intentado));
}

// ---------------------------------------------------------------- Drive connection

// One connection waiting for the browser's return, or for its time to run out.
struct EsperaRetorno {
  std::mutex mu;
  std::string state;
  bool hecho = false;
  bool vencido = false;
  RetornoOAuth r;
  std::function<void()> seguir;

  // The first of the return and the time-out ends the wait.
  bool terminar(std::optional<RetornoOAuth> retorno) {
    std::function<void()> s;
    {
      std::lock_guard l(mu);
      if (hecho) return false;
      hecho = true;
      if (retorno) r = std::move(*retorno);
      else vencido = true;
      // Moved out under the lock and called after releasing it. Resuming the task may run a good
      // part of it right here, and that should not happen with the mutex held.
      s = std::move(seguir);
    }
    if (s) s();
    return true;
  }
};

// Everything the suspension needs, gathered in the task's frame. The shared pointers let the
// callbacks outlive the command: the timer may still fire after the task has ended.
struct DatosConexion {
  std::shared_ptr<EsperaRetorno> espera;
  std::shared_ptr<ServiciosCompartidos> servicios;
  long ms = 0;
  std::string url;
};

// Travels in the `error` field of a return to mark a failure of our own. The control character at
// the start keeps it apart from the error codes Google sends, such as "access_denied".
constexpr const char* kSinNavegador = "\x01sin-navegador";

// Checks the settings, opens Google's page, sleeps until the return or the time-out, and then
// trades the code for tokens at the administration service. The settings are checked first so that
// the person is not sent to authorise something that could not be completed.
Tarea<Result<std::string>> conectar_gdrive(Context& ctx, SinArgs) {
  std::string cliente, auth;
  {
    auto c = ctx.db->lock();
    cliente = ajustes::gdrive_client_id(*c);
    auth = ajustes::gdrive_auth_url(*c);
  }
  if (cliente.empty())
    co_return fail(TipoError::Invalido, "Falta el identificador de cliente de Google (gdrive_client_id). Pida los datos de conexión al soporte de Zarquentovila.");
  auto admin = leer_servicio_admin(ctx);
  if (!admin) co_return fail(admin.error());
  auto& retornos = ctx.servicio<RetornosOAuth>();
  // Google sends the browser back to an address under this base, so without one there is nowhere
  // to receive the answer.
  const std::string base = retornos.base();
  if (base.empty()) co_return fail(TipoError::Invalido, "La conexión con Google Drive se hace desde la ventana de la aplicación en este equipo.");
  const std::string state = nuevo_estado_oauth();
  // PKCE pair: the challenge goes in the public address and the verifier stays in this task until
  // the exchange, which proves that both come from the same place.
  auto pkce = nuevo_pkce();
  if (state.empty() || !pkce) co_return fail(TipoError::Invalido, "No se pudo preparar la conexión con Google Drive");
  // Used twice, in the page's address and in the exchange. OAuth requires both to be identical, so
  // it is built once.
  const std::string redirect = base + std::string(RetornosOAuth::kRuta);
  // Offline access together with prompt=consent makes Google hand over a refresh token even to
  // someone who authorised before, and the check after the exchange demands one. The state and the
  // challenge are appended unencoded, so they have to be made of URL-safe characters.
  const std::string url = auth + "?client_id=" + url_encode(cliente) + "&redirect_uri=" + url_encode(redirect) +
                          "&response_type=code&scope=" + url_encode(kAlcanceDrive) +
                          "&access_type=offline&prompt=consent&state=" + state + "&code_challenge=" + pkce->desafio +
                          "&code_challenge_method=S256";

  DatosConexion d{std::make_shared<EsperaRetorno>(), ctx.servicios, g_espera_autorizacion_ms.load(), url};
  d.espera->state = state;
  // The pointer to `d` is valid when this runs because the task's frame holds it, but only until
  // the task is resumed. The callbacks capture the shared pointers and never `dp`.
  co_await suspender([dp = &d](std::function<void()> seguir) {
    // Copied out first: once the wait is registered the task may go on, and
    // end, on another thread while this goes on.
    auto esp = dp->espera;
    auto servicios = dp->servicios;
    const auto ms = dp->ms;
    const std::string url = dp->url;
    // Set before the return or the timer is registered: either could end the wait immediately, and
    // without a continuation to call the task would stay asleep.
    esp->seguir = std::move(seguir);
    servicios->obtener<RetornosOAuth>().esperar(esp->state, [esp](RetornoOAuth r) { esp->terminar(std::move(r)); });
    // The state is forgotten before the wait ends: once it has ended, a late
    // return is refused, whoever looks first.
    al_cabo_de(std::chrono::milliseconds(ms), [esp, servicios] {
      servicios->obtener<RetornosOAuth>().olvidar(esp->state);
      esp->terminar(std::nullopt);
    });
    // The browser opens once the wait is in place, so no return is missed.
    if (!servicios->obtener<RetornosOAuth>().abrir(url)) {
      // Same order as the time-out: first the state is forgotten, then the wait ends, here with
      // the marker in place of an error from Google.
      servicios->obtener<RetornosOAuth>().olvidar(esp->state);
      esp->terminar(RetornoOAuth{"", kSinNavegador});
    }
  });
  // The time-out is looked at first because in that case `r` was never filled in.
  if (d.espera->vencido) co_return fail(TipoError::Invalido, "Tiempo agotado esperando autorización de Google Drive");
  RetornoOAuth r = d.espera->r;
  if (r.error == kSinNavegador)
    co_return fail(TipoError::Invalido, "No se pudo abrir el navegador para autorizar Google Drive. Revise que haya un navegador instalado.");
  // The absence of a code is what marks a failure, with or without an error beside it. A
  // cancellation by the person gets its own wording.
  if (r.code.empty()) {
    if (r.error == "access_denied")
      co_return fail(TipoError::Invalido, "Se canceló la autorización: Google Drive no quedó conectado.");
    co_return fail(TipoError::Invalido, "Google no entregó la autorización" + (r.error.empty() ? std::string() : " (" + r.error + ")") +
                   ". Intente conectar de nuevo.");
  }
  auto p = peticion_admin(*admin, "/gdrive-auth",
                          nlohmann::json{{"code", r.code}, {"code_verifier", pkce->verificador}, {"redirect_uri", redirect}}
                              .dump());
  HttpRespuesta resp = co_await http_request_tarea(std::move(p));
  if (!resp.ok) co_return fail(TipoError::Invalido, "Error contactando servidor: " + resp.error);
  auto t = leer_respuesta_token(resp, "Error de Google: ");
  if (!t) co_return fail(t.error());
  // Stricter than a renewal, where the refresh token may be missing: this first exchange has to
  // provide it, or the connection would stop working when the access token ends.
  if (t->access.empty() || !t->refresh || t->refresh->empty())
    co_return fail(TipoError::Invalido, "Google no entregó los permisos completos. Intente conectar de nuevo.");
  // The clock is read now and not at the start of the command, since the person may have spent
  // minutes on Google's page. A reply with 3600 received at second 5000 is stored as 8600.
  if (auto g = guardar_tokens(ctx, t->access, t->refresh, t->expira_en > 0 ? segundos_epoch() + t->expira_en : 0); !g)
    co_return fail(g.error());
  co_return std::string("Google Drive conectado exitosamente");
}

}  // namespace

// Takes effect for connections started afterwards; one already waiting keeps the time it copied
// when it began.
void fijar_espera_autorizacion_ms(long ms) { g_espera_autorizacion_ms = ms; }

}  // namespace pos::respaldo

namespace pos {

// Commands that return a Tarea are declared Async and those that return a plain Result are Sync;
// the mode has to follow the handler's type.
void register_respaldo_nube(CommandRegistry& reg) {
  using namespace respaldo;
  reg.add(Declaracion{"estado_backup_cloud", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin().solo_lectura(), estado_backup_cloud);
  reg.add(Declaracion{"guardar_gdrive_tokens", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube),
          guardar_gdrive_tokens);
  reg.add(Declaracion{"desconectar_gdrive", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube),
          desconectar_gdrive);
  reg.add(Declaracion{"conectar_gdrive", Modo::Async, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube), conectar_gdrive);
  reg.add(Declaracion{"ejecutar_backup_cloud", Modo::Async, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube),
          ejecutar_backup_cloud);
  reg.add(Declaracion{"backup_cloud_gdrive", Modo::Async, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube),
          backup_cloud_gdrive);
  reg.add(Declaracion{"backup_cloud_premium", Modo::Async, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminNube),
          backup_cloud_premium);
}

}  // namespace pos
