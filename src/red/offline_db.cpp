#include "red/offline_db.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "app/servicios_fondo.hpp"
#include "app/sesion_caja.hpp"
#include "db/idempotencia.hpp"
#include "platform/secretos.hpp"
#include "records/record.hpp"
#include "red/servidor_lan.hpp"
#include "reglas/numeracion.hpp"
#include "usuarios/usuarios.hpp"
#include "util/http_client.hpp"
#include "records/id.hpp"
#include "util/campos_json.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

constexpr const char* kEsquema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS cache_productos (
  id INTEGER PRIMARY KEY,
  codigo TEXT,
  codigo_barras TEXT,
  nombre TEXT NOT NULL,
  precio_venta REAL NOT NULL,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  stock_actual REAL NOT NULL DEFAULT 0,
  stock_minimo REAL NOT NULL DEFAULT 0,
  categoria_nombre TEXT,
  es_servicio INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT
);
CREATE TABLE IF NOT EXISTS cache_clientes (
  id INTEGER PRIMARY KEY,
  tipo_identificacion TEXT,
  identificacion TEXT,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  email TEXT,
  lista_precio_id INTEGER
);
CREATE TABLE IF NOT EXISTS cola_operaciones (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  comando TEXT NOT NULL,
  params_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  intentos INTEGER NOT NULL DEFAULT 0,
  ultimo_error TEXT,
  resultado_json TEXT
);
CREATE TABLE IF NOT EXISTS cache_config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS secuenciales_reservados (
  tipo_documento TEXT PRIMARY KEY,
  desde INTEGER NOT NULL,
  hasta INTEGER NOT NULL,
  actual INTEGER NOT NULL
);
)";

// 32 hexadecimal digits from the system's random source.
std::string clave_nueva() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("sin fuente aleatoria");
  std::string out;
  for (unsigned char x : b) out += fmt::format("{:02x}", x);
  return out;
}

constexpr const char* kSinOffline = "Base de datos offline no disponible";

Result<std::shared_ptr<OfflineDb>> offline_de(const Context& ctx) {
  if (!ctx.offline) return fail(TipoError::Invalido, kSinOffline);
  return ctx.offline;
}

// One queued operation.
struct ColaOperacion {
  int64_t id = 0;
  std::string comando;
  std::string params_json;
  std::string created_at;
  std::string estado;
  int64_t intentos = 0;
  std::optional<std::string> ultimo_error;
  std::string clave;  // the idempotency key sent with every attempt
  POS_RECORD(ColaOperacion, POS_ALL, POS_REQ(id), POS_REQ(comando), POS_REQ(params_json), POS_REQ(created_at),
             POS_REQ(estado), POS_REQ(intentos), POS_OPT(ultimo_error), POS_REQ(clave))
};

struct ProductoOffline {
  int64_t id = 0;
  std::optional<std::string> codigo;
  std::optional<std::string> codigo_barras;
  std::string nombre;
  double precio_venta = 0;
  double iva_porcentaje = 0;
  double stock_actual = 0;
  double stock_minimo = 0;
  std::optional<std::string> categoria_nombre;
  bool incluye_iva = false;  // the price as the catalogue gives it, tax included or not
  bool requiere_serie = false;  // sold by serial: only with the server
  POS_RECORD(ProductoOffline, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre),
             POS_REQ(precio_venta), POS_REQ(iva_porcentaje), POS_REQ(stock_actual), POS_REQ(stock_minimo),
             POS_OPT(categoria_nombre), POS_REQ(incluye_iva), POS_DEF(requiere_serie))
};

struct EncolarArgs {
  std::string comando;
  std::string params_json;
  std::optional<std::string> clave;
  POS_RECORD(EncolarArgs, POS_ALL, POS_REQ(comando), POS_REQ(params_json), POS_OPT(clave))
};

// The refusals the areas registered, by command.
std::mutex g_esperas_mutex;
std::map<std::string, NegativaDeEspera, std::less<>>& esperas() {
  static std::map<std::string, NegativaDeEspera, std::less<>> m;
  return m;
}

std::optional<std::string> negativa_de_espera(OfflineDb& o, const std::string& comando, const json& args) {
  NegativaDeEspera f = nullptr;
  {
    std::lock_guard lock(g_esperas_mutex);
    auto it = esperas().find(comando);
    if (it != esperas().end()) f = it->second;
  }
  if (!f) return std::nullopt;
  const CopiaDeProductos copia = [&o](int64_t id) -> std::optional<ProductoEnCopia> {
    auto c = o.lock();
    auto st = c->prepare(R"(SELECT nombre, COALESCE(requiere_serie, 0), COALESCE(tipo_producto, 'SIMPLE'),
                            componentes_por_serie FROM cache_productos WHERE id = ?1)");
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    ProductoEnCopia p{st.text(0), st.i64(1) != 0, st.text(2), {}};
    if (auto comps = st.opt_text(3)) {
      auto lista = rec::leer_json(*comps);
      if (lista) {
        try {
          p.componentes_por_serie = rec::read<std::vector<ComponentePorSerie>>(*lista);
        } catch (const std::exception&) {
        }
      }
    }
    return p;
  };
  return f(args, copia);
}

// The field of a sale's arguments that holds an administrator's PIN.
constexpr const char* kCampoPin = "pinSupervisor";

// The PIN an operation's arguments carry, if any.
const std::string* pin_de(const json& params) {
  if (!params.is_object() || !params.contains(kCampoPin) || !params[kCampoPin].is_string()) return nullptr;
  const auto& pin = params[kCampoPin].get_ref<const std::string&>();
  return pin.empty() ? nullptr : &pin;
}

// The arguments as the till sends them again: the PIN in clear. A PIN that can
// no longer be read is left out (the server then refuses the change and the
// refusal waits for a supervisor).
std::string params_para_enviar(const std::string& guardado, const std::filesystem::path& data_dir) {
  auto params = rec::leer_json(guardado);
  if (!params) return guardado;
  const std::string* pin = pin_de(*params);
  if (!pin || !SecretProtector::es_protegido(*pin)) return guardado;
  auto claro = SecretProtector(data_dir).revelar(*pin);
  if (claro) (*params)[kCampoPin] = *claro;
  else params->erase(kCampoPin);
  return params->dump();
}

// Queues `a` when its command is declared one a till may keep for later (the
// server serves it and answers a repeated key with its first reply).
Result<int64_t> encolar_operacion(const CommandRegistry& reg, Context& ctx, EncolarArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  if (!reg.rasgos(a.comando).encolable)
    return fail(TipoError::Invalido, fmt::format("Esta operación ({}) necesita conexión con el servidor y no se puede guardar para después. "
                            "Revise la red y vuelva a intentar cuando el servidor responda.",
                            a.comando));
  auto params = rec::leer_json(a.params_json);
  if (!params || !params->is_object()) return fail(TipoError::Invalido, "Los datos de la operación no son un objeto JSON");
  // What the server could still refuse waits for the server, not in the queue.
  if (auto negativa = negativa_de_espera(**o, a.comando, *params)) return fail(TipoError::Conflicto, std::move(*negativa));
  std::string clave = a.clave.value_or("");
  if (clave.empty()) clave = clave_nueva();
  if (!idempotencia::clave_valida(clave)) return fail(TipoError::Invalido, "La clave de la operación no es válida");
  // An administrator's PIN that approved a change in a sale waits encrypted
  // (the installation's secret protector), never in clear on the till's disk.
  std::string guardado = a.params_json;
  if (auto* pin = pin_de(*params)) {
    auto protegido = SecretProtector(ctx.data_dir).proteger(*pin);
    if (!protegido)
      return fail(protegido.error().con_texto("No se pudo guardar la venta para enviarla después: " + protegido.error().texto() +
                  ". Cóbrela cuando vuelva la conexión con el servidor."));
    (*params)[kCampoPin] = *protegido;
    guardado = params->dump();
  }
  auto c = (*o)->lock();
  c->run("INSERT INTO cola_operaciones (comando, params_json, clave) VALUES (?1, ?2, ?3)", a.comando, guardado,
         clave);
  return c->last_insert_id();
}

struct IdTerminalArgs {
  std::optional<std::string> propuesto;
  POS_RECORD(IdTerminalArgs, POS_ALL, POS_OPT(propuesto))
};

// 32 lower-case hexadecimal digits: the id a window of the till made for
// itself before the till kept one.
bool id_de_ventana(std::string_view s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char ch) {
           return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
         });
}

// The id this till gives its server, kept with the till's offline data: every
// window of the till, at every start, is the same terminal for the server
// (the same session, the same cash drawer). Made once: the id a window
// already used (`propuesto`) when it has that form, so a till keeps the
// session and drawer it had; otherwise a random one.
Result<std::string> obtener_id_terminal(Context& ctx, IdTerminalArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  const std::string nuevo = a.propuesto && id_de_ventana(*a.propuesto) ? *a.propuesto : clave_nueva();
  auto c = (*o)->lock();
  c->run("INSERT OR IGNORE INTO cache_config (key, value) VALUES ('terminal_id', ?1)", nuevo);
  auto id = c->scalar_text("SELECT value FROM cache_config WHERE key = 'terminal_id'");
  if (!id) return fail(TipoError::Invalido, "No se pudo leer la identificación de esta caja en su base de datos offline");
  return *id;
}

// Waiting to be sent, or refused by the server and waiting for a supervisor:
// neither has reached the server.
constexpr const char* kSinEnviar = "estado IN ('PENDIENTE', 'ERROR')";

Result<int64_t> contar_cola_offline(Context& ctx, SinArgs) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  return c->scalar_i64(std::string("SELECT COUNT(*) FROM cola_operaciones WHERE ") + kSinEnviar).value_or(0);
}

struct ListarColaArgs {
  // Only the operations in this state (PENDIENTE: waiting to be sent; ERROR:
  // refused by the server), the operation the previous page ended on, and
  // the operations of a page (200 when not named).
  std::optional<std::string> estado{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarColaArgs, POS_ALL, POS_OPT(estado), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kColaPorPagina = 200;

// A page of the operations that have not reached the server, oldest first,
// after the one the previous page ended on.
Result<std::vector<ColaOperacion>> listar_cola_offline(Context& ctx, ListarColaArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  std::vector<ColaOperacion> out;
  auto st = c->prepare(std::string("SELECT id, comando, params_json, created_at, estado, intentos, ultimo_error, "
                                   "COALESCE(clave, '') FROM cola_operaciones WHERE ") +
                       kSinEnviar + " AND (?1 IS NULL OR estado = ?1) AND id > ?2 ORDER BY id LIMIT ?3");
  if (a.estado) st.bind(1, *a.estado);
  st.bind(2, a.despues_id.value_or(0));
  st.bind(3, std::clamp<int64_t>(a.limite.value_or(kColaPorPagina), 1, tope_de_pagina("listar_cola_offline")));
  while (st.step()) {
    ColaOperacion k;
    k.id = st.i64(0);
    k.comando = st.text(1);
    k.params_json = params_para_enviar(st.text(2), ctx.data_dir);
    k.created_at = st.text(3);
    k.estado = st.text(4);
    k.intentos = st.i64(5);
    k.ultimo_error = st.opt_text(6);
    k.clave = st.text(7);
    out.push_back(std::move(k));
  }
  return out;
}

Result<std::nullptr_t> marcar_operacion_enviada(Context& ctx, IdArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  c->run("UPDATE cola_operaciones SET estado = 'ENVIADA' WHERE id = ?1", a.id);
  return nullptr;
}

struct ErrorArgs {
  int64_t id = 0;
  std::string error;
  POS_RECORD(ErrorArgs, POS_ALL, POS_REQ(id), POS_REQ(error))
};

Result<std::nullptr_t> marcar_operacion_error(Context& ctx, ErrorArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  c->run("UPDATE cola_operaciones SET estado = 'ERROR', ultimo_error = ?2, intentos = intentos + 1 WHERE id = ?1",
         a.id, a.error);
  return nullptr;
}

// Retrying or discarding what the server refused is a supervisor's decision.
// The user signed in at this till is signed in on the server, in the till's
// session there (under the id the till keeps, see obtener_id_terminal; the
// page's `terminal` only while the till keeps none): the server says who that
// is, and only an administrator, or a user allowed to void sales, decides.
// Nothing is decided without the server.
struct DecisionArgs {
  int64_t id = 0;
  std::string terminal;
  POS_RECORD(DecisionArgs, POS_ALL, POS_REQ(id), POS_REQ(terminal))
};

// The secret of the session the server handed this till when its user signed
// in (servidor_lan.hpp): held here, in the till's own back end, and never
// handed to its page. Kept in memory, and protected with the installation's
// secret protector in the offline database, so a restart of the till keeps
// its user signed in.
constexpr const char* kClaveSecretoSesion = "sesion_servidor";
std::mutex g_secretos_mu;
std::map<std::string, std::string>& secretos_en_memoria() {
  static std::map<std::string, std::string> m;
  return m;
}
std::string clave_de_secreto(const Context& ctx, const std::string& terminal) {
  return ctx.data_dir.string() + "|" + terminal;
}
std::optional<std::string> terminal_propio(OfflineDb& offline);

std::string secreto_de_sesion(const Context& ctx, const std::string& terminal) {
  {
    std::lock_guard l(g_secretos_mu);
    auto& m = secretos_en_memoria();
    if (auto it = m.find(clave_de_secreto(ctx, terminal)); it != m.end()) return it->second;
  }
  if (!ctx.offline) return {};
  try {
    if (terminal_propio(*ctx.offline) != terminal) return {};
    auto guardado =
        ctx.offline->lock()->scalar_text("SELECT value FROM cache_config WHERE key = ?1", kClaveSecretoSesion);
    if (!guardado) return {};
    auto claro = SecretProtector(ctx.data_dir).revelar(*guardado);
    if (!claro) return {};
    std::lock_guard l(g_secretos_mu);
    secretos_en_memoria()[clave_de_secreto(ctx, terminal)] = *claro;
    return *claro;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return {};
  }
}

// Takes the new secret a reply of the server hands this till, if any.
void tomar_secreto_de_sesion(const Context& ctx, const std::string& terminal, const HttpRespuesta& r) {
  auto it = r.cabeceras.find("x-pos-sesion");
  if (it == r.cabeceras.end() || it->second.size() != 64 ||
      !std::all_of(it->second.begin(), it->second.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); }))
    return;
  {
    std::lock_guard l(g_secretos_mu);
    secretos_en_memoria()[clave_de_secreto(ctx, terminal)] = it->second;
  }
  if (!ctx.offline) return;
  try {
    if (terminal_propio(*ctx.offline) != terminal) return;
    auto protegido = SecretProtector(ctx.data_dir).proteger(it->second);
    if (!protegido) return;  // kept in memory only: after a restart the user signs in again
    ctx.offline->lock()->run("INSERT OR REPLACE INTO cache_config (key, value) VALUES (?1, ?2)", kClaveSecretoSesion,
                             *protegido);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

// What a call to the server carries besides the command: the operation's key
// and the till's own point of emission, when given.
struct Extras {
  std::string clave;
  std::string establecimiento;
  std::string punto_emision;
};

// The request of `comando` to the server, as `terminal`, with the network
// token and the session secret this till holds; nothing when the till has
// no server set.
std::optional<HttpPeticion> peticion_al_servidor(const Context& ctx, const std::string& terminal,
                                                 const std::string& comando, const json& args, long timeout_ms,
                                                 const Extras& extras = {}) {
  std::string url, token;
  {
    auto c = ctx.db->lock();
    url = ajustes::servidor_url(*c);
    token = ajustes::servidor_token(*c);
  }
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (url.empty()) return std::nullopt;
  HttpPeticion p;
  p.metodo = "POST";
  p.url = url + "/api/v1/invoke";
  p.cabeceras = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}, {kCabeceraTerminal, terminal}};
  if (auto secreto = secreto_de_sesion(ctx, terminal); !secreto.empty()) p.cabeceras.emplace_back(kCabeceraSesion, secreto);
  if (!extras.clave.empty()) p.cabeceras.emplace_back(kCabeceraIdempotencia, extras.clave);
  if (!extras.establecimiento.empty()) p.cabeceras.emplace_back(kCabeceraEstablecimiento, extras.establecimiento);
  if (!extras.punto_emision.empty()) p.cabeceras.emplace_back(kCabeceraPuntoEmision, extras.punto_emision);
  p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
  p.timeout_ms = timeout_ms;
  p.timeout_conexion_ms = std::min<long>(3000, timeout_ms);
  return p;
}

// The body the server answered (an object with `ok`), whatever its status
// (a refused key answers 422, a wrong token 401), having taken the secret it
// hands; nothing when nothing came.
std::optional<json> cuerpo_del_servidor(const Context& ctx, const std::string& terminal, const HttpRespuesta& r) {
  if (!r.ok) return std::nullopt;
  tomar_secreto_de_sesion(ctx, terminal, r);
  json cuerpo = json::parse(r.cuerpo, nullptr, false);
  if (!cuerpo.is_object() || !cuerpo.contains("ok")) return std::nullopt;
  return cuerpo;
}

// The reply of `comando` on the server, called as `terminal`: the whole
// body when the server answered one, or nothing when it could not be asked.
std::optional<json> pedir_al_servidor(const Context& ctx, const std::string& terminal, const std::string& comando,
                                      const json& args, long timeout_ms) {
  auto p = peticion_al_servidor(ctx, terminal, comando, args, timeout_ms);
  if (!p) return std::nullopt;
  auto r = http_request(*p);
  if (r.estado != 200) return std::nullopt;
  return cuerpo_del_servidor(ctx, terminal, r);
}

// Who the server says is signed in at `terminal` (an object, or null for
// nobody); `sin_servidor` when the server cannot be asked or does not answer.
Result<json> sesion_en_el_servidor(const Context& ctx, const std::string& terminal, std::string_view sin_servidor) {
  {
    auto c = ctx.db->lock();
    if (ajustes::servidor_url(*c).empty())
      return fail(TipoError::Invalido, "Esta caja no tiene servidor configurado; revise Configuración > Red y Multi-Terminal.");
  }
  auto cuerpo = pedir_al_servidor(ctx, terminal, "obtener_sesion_actual", json::object(), 5000);
  if (!cuerpo || cuerpo->value("ok", false) != true) return fail(TipoError::Invalido, std::string(sin_servidor));
  return cuerpo->contains("data") && (*cuerpo)["data"].is_object() ? (*cuerpo)["data"] : json();
}

SesionActiva sesion_de(const json& s) {
  auto texto = [&](const char* k) {
    auto it = s.find(k);
    if (it == s.end()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  // The user's id too: what a command records carries who did it.
  auto id = s.find("usuario_id");
  const int64_t usuario_id = id != s.end() && id->is_number_integer() ? id->get<int64_t>() : 0;
  return SesionActiva{usuario_id, texto("nombre"), texto("rol"), texto("permisos")};
}

// The id this till keeps for itself on the server, if any.
std::optional<std::string> terminal_propio(OfflineDb& offline) {
  return offline.lock()->scalar_text("SELECT value FROM cache_config WHERE key = 'terminal_id'");
}

Result<void> exigir_supervisor(Context& ctx, OfflineDb& offline, std::string terminal) {
  if (auto propio = terminal_propio(offline)) terminal = *propio;
  auto s = sesion_en_el_servidor(
      ctx, terminal, "Para reintentar o descartar una operación rechazada se necesita el servidor. Intente cuando haya conexión.");
  if (!s) return fail(s.error());
  if (!s->is_object())
    return fail(TipoError::Invalido, "Inicie sesión como supervisor para reintentar o descartar una operación rechazada.");
  SesionActiva sesion = sesion_de(*s);
  if (sesion.rol != "ADMIN" && !tiene_permiso(sesion, "anular_ventas"))
    return fail(TipoError::Prohibido,
                "Solo un supervisor puede reintentar o descartar una operación rechazada. Pida a un supervisor que "
                "inicie sesión en esta caja.");
  return {};
}

// Who the server last named signed in at this till, as it named them (the
// page's own reading of a session): kept in the till's offline database so
// that a till restarted while its server is away keeps the session its
// server still holds for it, and goes on selling. Erased when the server
// says nobody is signed in here. It opens nothing at the server: every call
// there still carries the session's secret.
constexpr const char* kClaveSesionConocida = "sesion_conocida";

void recordar_sesion_de_la_caja(OfflineDb& offline, const json& sesion) {
  auto c = offline.lock();
  if (sesion.is_object())
    c->run("INSERT OR REPLACE INTO cache_config (key, value) VALUES (?1, ?2)", kClaveSesionConocida, sesion.dump());
  else
    c->run("DELETE FROM cache_config WHERE key = ?1", kClaveSesionConocida);
}

std::optional<json> sesion_conocida_de_la_caja(OfflineDb& offline) {
  auto t = offline.lock()->scalar_text("SELECT value FROM cache_config WHERE key = ?1", kClaveSesionConocida);
  if (!t) return std::nullopt;
  auto s = rec::leer_json(*t);
  if (!s || !s->is_object()) return std::nullopt;
  return *s;
}

// Who is signed in at this till, as its page reads it: as the server says
// (and kept), or, while the server cannot be asked, as it last said when the
// till still holds the session's secret; null for nobody. Without its
// server and with nothing kept, the refusal that says the server is away.
Result<json> leer_sesion_de_la_caja(const Context& ctx) {
  if (!ctx.offline) return json();
  auto propio = terminal_propio(*ctx.offline);
  if (!propio) return json();
  auto s = sesion_en_el_servidor(ctx, *propio, kSinServidorParaLaSesion);
  if (s) {
    recordar_sesion_de_la_caja(*ctx.offline, *s);
    return *s;
  }
  if (!secreto_de_sesion(ctx, *propio).empty())
    if (auto conocida = sesion_conocida_de_la_caja(*ctx.offline)) return *conocida;
  return fail(s.error());
}

// The user signed in on the server at this till (under the id the till
// keeps), for the commands the till runs itself; nothing on an installation
// that is no client till or a till that never named itself to its server.
// Without its server the till goes by the session it last knew (see
// leer_sesion_de_la_caja); knowing none, it says the server is away rather
// than asking a signed-in cashier to sign in.
Result<std::optional<SesionActiva>> sesion_de_esta_caja(const Context& ctx) {
  if (!ctx.offline) return std::optional<SesionActiva>();
  try {
    auto s = leer_sesion_de_la_caja(ctx);
    if (!s) return fail(s.error());
    if (!s->is_object()) return std::optional<SesionActiva>();
    return std::optional<SesionActiva>(sesion_de(*s));
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::optional<SesionActiva>();
  }
}

// The page's reading of who is signed in at this till (see
// leer_sesion_de_la_caja), in the form of the server's own reading.
Result<std::optional<SesionConPermisos>> obtener_sesion_de_la_caja(Context& ctx, SinArgs) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto s = leer_sesion_de_la_caja(ctx);
  if (!s) return fail(s.error());
  if (!s->is_object()) return std::nullopt;
  try {
    return rec::read<SesionConPermisos>(*s);
  } catch (const std::exception&) {
    return fail(Error::interno("El servidor respondió una sesión que esta caja no sabe leer."));
  }
}

// A refused operation goes back to the queue (the reason was mended on the
// server), with the same key: it is still done at most once.
Result<std::nullptr_t> reintentar_operacion_offline(Context& ctx, DecisionArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  if (auto r = exigir_supervisor(ctx, **o, a.terminal); !r) return fail(r.error());
  auto c = (*o)->lock();
  if (c->run("UPDATE cola_operaciones SET estado = 'PENDIENTE' WHERE id = ?1 AND estado = 'ERROR'", a.id) == 0)
    return fail(TipoError::Invalido, "La operación no está rechazada: no hay nada que reintentar");
  return nullptr;
}

// A refused operation that will not be done: kept in the file, out of the queue.
Result<std::nullptr_t> descartar_operacion_offline(Context& ctx, DecisionArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  if (auto r = exigir_supervisor(ctx, **o, a.terminal); !r) return fail(r.error());
  auto c = (*o)->lock();
  if (c->run("UPDATE cola_operaciones SET estado = 'DESCARTADA' WHERE id = ?1 AND estado = 'ERROR'", a.id) == 0)
    return fail(TipoError::Invalido, "Solo se puede descartar una operación que el servidor rechazó");
  return nullptr;
}

struct TerminoArgs {
  std::string termino;
  POS_RECORD(TerminoArgs, POS_ALL, POS_REQ(termino))
};

Result<std::vector<ProductoOffline>> buscar_productos_offline(Context& ctx, TerminoArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  const std::string patron = "%" + a.termino + "%";
  auto st = c->prepare(R"(SELECT id, codigo, nombre, precio_venta, iva_porcentaje, stock_actual, stock_minimo,
                          categoria_nombre, codigo_barras, COALESCE(incluye_iva, 0), COALESCE(requiere_serie, 0) FROM cache_productos
                          WHERE nombre LIKE ?1 OR codigo LIKE ?1 OR codigo_barras LIKE ?1 LIMIT 50)");
  st.bind_all(patron);
  std::vector<ProductoOffline> out;
  while (st.step()) {
    ProductoOffline p;
    p.id = st.i64(0);
    p.codigo = st.opt_text(1);
    p.nombre = st.text(2);
    p.precio_venta = st.num(3);
    p.iva_porcentaje = st.num(4);
    p.stock_actual = st.num(5);
    p.stock_minimo = st.num(6);
    p.categoria_nombre = st.opt_text(7);
    p.codigo_barras = st.opt_text(8);
    p.incluye_iva = st.i64(9) != 0;
    p.requiere_serie = st.i64(10) != 0;
    out.push_back(std::move(p));
  }
  return out;
}

struct GuardarSecuencialesArgs {
  std::string tipo_documento;
  int64_t desde = 0;
  int64_t hasta = 0;
  POS_RECORD(GuardarSecuencialesArgs, POS_ALL, POS_REQ(tipo_documento), POS_REQ(desde), POS_REQ(hasta))
};

Result<std::nullptr_t> guardar_secuenciales_reservados(Context& ctx, GuardarSecuencialesArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  if (a.desde < 1 || a.hasta < a.desde) return fail(TipoError::Invalido, "El bloque de números reservados no es válido");
  auto c = (*o)->lock();
  // The server's answer is the block as it holds it (from its next free
  // number): it replaces the copy. The same block keeps the numbers this
  // till already took from it for sales still waiting in its queue.
  c->run(R"(INSERT INTO secuenciales_reservados (tipo_documento, desde, hasta, actual) VALUES (?1, ?2, ?3, ?2)
           ON CONFLICT(tipo_documento) DO UPDATE SET
             actual = CASE WHEN hasta = excluded.hasta THEN MAX(actual, excluded.desde) ELSE excluded.desde END,
             desde = excluded.desde, hasta = excluded.hasta)",
         a.tipo_documento, a.desde, a.hasta);
  return nullptr;
}

struct TipoDocumentoOfflineArgs {
  std::string tipo_documento;
  POS_RECORD(TipoDocumentoOfflineArgs, POS_ALL, POS_REQ(tipo_documento))
};

Result<int64_t> obtener_secuencial_offline(Context& ctx, TipoDocumentoOfflineArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  std::optional<int64_t> actual, hasta;
  try {
    auto st = c->prepare("SELECT actual, hasta FROM secuenciales_reservados WHERE tipo_documento = ?1");
    st.bind_all(a.tipo_documento);
    if (st.step()) {
      actual = st.i64(0);
      hasta = st.i64(1);
    }
  } catch (const DbError&) {
  }
  if (!actual) return fail(TipoError::Invalido, fmt::format("No hay secuenciales reservados para {}", etiqueta_codigo(a.tipo_documento)));
  if (*actual > *hasta) return fail(TipoError::Invalido, "Se agotaron los secuenciales reservados. Reconecte al servidor.");
  c->run("UPDATE secuenciales_reservados SET actual = actual + 1 WHERE tipo_documento = ?1", a.tipo_documento);
  return *actual;
}

// What is left of the kept block of a type.
struct EstadoSecuenciales {
  int64_t desde = 0;
  int64_t hasta = 0;
  int64_t actual = 0;
  int64_t restantes = 0;
  POS_RECORD(EstadoSecuenciales, POS_ALL, POS_REQ(desde), POS_REQ(hasta), POS_REQ(actual), POS_REQ(restantes))
};

Result<std::optional<EstadoSecuenciales>> estado_secuenciales_offline(Context& ctx, TipoDocumentoOfflineArgs a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto c = (*o)->lock();
  auto st = c->prepare("SELECT desde, hasta, actual FROM secuenciales_reservados WHERE tipo_documento = ?1");
  st.bind_all(a.tipo_documento);
  if (!st.step()) return std::nullopt;
  EstadoSecuenciales e{st.i64(0), st.i64(1), st.i64(2), 0};
  e.restantes = std::max<int64_t>(0, e.hasta - e.actual + 1);
  return e;
}

struct SincronizarArgs {
  std::string productos_json;
  POS_RECORD(SincronizarArgs, POS_ALL, POS_REQ(productos_json))
};

double numero_de(const json& p, const char* k) {
  auto it = p.find(k);
  return it != p.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The whole cache is replaced in one transaction: a failure leaves the
// previous copy. Answers how many products were written.
Result<int64_t> sincronizar(Context& ctx, const SincronizarArgs& a) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  json lista;
  try {
    lista = json::parse(a.productos_json);
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, std::string("Error parseando productos: ") + e.what());
  }
  if (!lista.is_array()) return fail(TipoError::Invalido, "Error parseando productos: se esperaba una lista");
  auto c = (*o)->lock();
  Transaction tx(*c);
  c->run("DELETE FROM cache_productos");
  int64_t escritos = 0;
  constexpr const char* kInsertar = R"(INSERT OR IGNORE INTO cache_productos (id, codigo, codigo_barras, nombre, precio_venta,
      iva_porcentaje, stock_actual, stock_minimo, categoria_nombre, es_servicio, incluye_iva, requiere_serie,
      tipo_producto, componentes_por_serie)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14))";
  for (const auto& p : lista) {
    if (!p.is_object()) continue;
    auto ins = c->prepare(kInsertar);
    std::optional<int64_t> id;
    if (auto it = p.find("id"); it != p.end() && it->is_number_integer()) id = it->get<int64_t>();
    ins.bind(1, id);
    ins.bind(2, texto_de(p, "codigo"));
    ins.bind(3, texto_de(p, "codigo_barras"));
    ins.bind(4, texto_de(p, "nombre").value_or(""));
    ins.bind(5, numero_de(p, "precio_venta"));
    ins.bind(6, numero_de(p, "iva_porcentaje"));
    ins.bind(7, numero_de(p, "stock_actual"));
    ins.bind(8, numero_de(p, "stock_minimo"));
    ins.bind(9, texto_de(p, "categoria_nombre"));
    auto es = p.find("es_servicio");
    ins.bind(10, es != p.end() && es->is_boolean() && es->get<bool>());
    auto ii = p.find("incluye_iva");
    ins.bind(11, ii != p.end() && ii->is_boolean() && ii->get<bool>());
    auto rs = p.find("requiere_serie");
    ins.bind(12, rs != p.end() && rs->is_boolean() && rs->get<bool>());
    ins.bind(13, texto_de(p, "tipo_producto"));
    auto cs = p.find("componentes_por_serie");
    ins.bind(14, cs != p.end() && cs->is_array() ? std::optional<std::string>(cs->dump()) : std::nullopt);
    ins.step();
    escritos += c->changes();
  }
  tx.commit();
  return escritos;
}

Tarea<Result<int64_t>> sincronizar_cache_productos(Context& ctx, SincronizarArgs a) { co_return sincronizar(ctx, a); }

// The last operation with a key this till sent to its server (a sale, a
// drawer's opening): its command, its key and whether its reply reached the
// page. Kept in the till's offline database, written before the operation
// leaves, so that a till that died before the reply can ask its server,
// which keeps every key it did with its reply, whether it was done.
constexpr const char* kClaveUltimaOperacion = "ultima_operacion";

void anotar_operacion_enviada(const Context& ctx, const std::string& comando, const std::string& clave) {
  if (!ctx.offline) return;
  try {
    ctx.offline->lock()->run("INSERT OR REPLACE INTO cache_config (key, value) VALUES (?1, ?2)", kClaveUltimaOperacion,
                             json{{"comando", comando}, {"clave", clave}, {"vista", false}}.dump());
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

std::optional<json> ultima_operacion_guardada(OfflineDb& offline) {
  auto t = offline.lock()->scalar_text("SELECT value FROM cache_config WHERE key = ?1", kClaveUltimaOperacion);
  if (!t) return std::nullopt;
  auto v = rec::leer_json(*t);
  if (!v || !v->is_object() || !(*v)["clave"].is_string() || !(*v)["comando"].is_string()) return std::nullopt;
  return *v;
}

// The reply of the operation `clave` reached the page: the cashier saw it.
void anotar_respuesta_vista(const Context& ctx, const std::string& clave) {
  if (!ctx.offline) return;
  try {
    auto u = ultima_operacion_guardada(*ctx.offline);
    if (!u || (*u)["clave"] != clave) return;
    (*u)["vista"] = true;
    ctx.offline->lock()->run("UPDATE cache_config SET value = ?2 WHERE key = ?1", kClaveUltimaOperacion, u->dump());
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

// What became of the till's last operation whose reply its page never saw.
struct UltimaOperacion {
  std::string comando;
  std::string clave;
  // REGISTRADA: the server did it (`respuesta` is its reply); NO_REGISTRADA:
  // the server never did it; EN_COLA: it waits in this till's queue, which
  // sends it again with its key; SIN_SABER: the server cannot be asked now.
  std::string estado;
  std::optional<json> respuesta;
  POS_RECORD(UltimaOperacion, POS_ALL, POS_REQ(comando), POS_REQ(clave), POS_REQ(estado), POS_OPT(respuesta))
};

// The till's last operation whose reply never reached its page (the till
// died, or the link failed, before it), as its server tells it; nothing when
// every reply was seen. Told once: a reading that knows what became of it
// marks it seen.
Result<std::optional<UltimaOperacion>> ultima_operacion_de_la_caja(Context& ctx, SinArgs) {
  auto o = offline_de(ctx);
  if (!o) return fail(o.error());
  auto u = ultima_operacion_guardada(**o);
  if (!u || u->value("vista", false)) return std::nullopt;
  UltimaOperacion r{(*u)["comando"].get<std::string>(), (*u)["clave"].get<std::string>(), "SIN_SABER", std::nullopt};
  if ((*o)->lock()->scalar_i64(std::string("SELECT COUNT(*) FROM cola_operaciones WHERE clave = ?1 AND ") + kSinEnviar,
                               r.clave).value_or(0) > 0) {
    r.estado = "EN_COLA";
    return r;
  }
  auto terminal = terminal_propio(**o);
  if (!terminal) return r;
  auto cuerpo = pedir_al_servidor(ctx, *terminal, "estado_operacion", json{{"clave", r.clave}, {"comando", r.comando}}, 5000);
  if (!cuerpo || cuerpo->value("ok", false) != true || !(*cuerpo)["data"].is_object()) return r;
  const json& d = (*cuerpo)["data"];
  r.estado = d.value("hecha", false) ? "REGISTRADA" : "NO_REGISTRADA";
  if (d.contains("respuesta") && !d["respuesta"].is_null()) r.respuesta = d["respuesta"];
  anotar_respuesta_vista(ctx, r.clave);
  return r;
}

// A call of the page of a client till to its server. The page never holds
// the network token nor the session secret: it calls here, and this back end
// sends the call on with both, as this till, and answers what the server
// answered (`recibido` false when nothing came: no server set, unreachable,
// or silent within the wait).
struct EnviarAlServidorArgs {
  std::string comando;
  std::optional<json> args;
  std::optional<std::string> clave;     // the operation's idempotency key
  std::optional<std::string> terminal;  // the page's own id, used only while the till keeps none
  std::optional<std::string> establecimiento;
  std::optional<std::string> punto_emision;
  std::optional<int64_t> espera_ms;
  POS_RECORD(EnviarAlServidorArgs, POS_ALL, POS_REQ(comando), POS_OPT(args), POS_OPT(clave), POS_OPT(terminal),
             POS_OPT(establecimiento), POS_OPT(punto_emision), POS_OPT(espera_ms))
};

struct EnvioAlServidor {
  bool recibido = false;
  std::optional<json> cuerpo;  // the server's reply body: {"ok":…, "data"|"error"…}
  POS_RECORD(EnvioAlServidor, POS_ALL, POS_REQ(recibido), POS_OPT(cuerpo))
};

// The sequence of a sales note's number ("NV-000000054": 54); nothing for any other text.
std::optional<int64_t> secuencial_de_la_nota_de_venta(std::string_view numero) {
  constexpr std::string_view prefijo = "NV-";
  if (!numero.starts_with(prefijo) || numero.size() == prefijo.size() || numero.size() > prefijo.size() + 15) return std::nullopt;
  int64_t n = 0;
  for (char ch : numero.substr(prefijo.size())) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// A sale the server numbered from this till's block moves the till's copy of
// the block past it, so that a sale queued while the server is away takes the
// number the server would give next.
void seguir_numero_de_la_venta(Context& ctx, const json& cuerpo) {
  if (!ctx.offline || cuerpo.value("ok", false) != true || !cuerpo.contains("data") || !cuerpo["data"].is_object()) return;
  const json& data = cuerpo["data"];
  if (!data.contains("venta") || !data["venta"].is_object()) return;
  const auto numero = data["venta"].value("numero", std::string());
  auto n = secuencial_de_la_nota_de_venta(numero);
  if (!n) return;
  try {
    ctx.offline->lock()->run(R"(UPDATE secuenciales_reservados SET actual = MAX(actual, ?1 + 1)
                               WHERE tipo_documento = 'NOTA_VENTA' AND ?1 BETWEEN desde AND hasta)",
                             *n);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

constexpr int64_t kEsperaMinimaMs = 500;
constexpr int64_t kEsperaMaximaMs = 120000;
constexpr int64_t kEsperaPorDefectoMs = 15000;

Tarea<Result<EnvioAlServidor>> enviar_al_servidor(Context& ctx, EnviarAlServidorArgs a) {
  std::optional<std::string> terminal;
  if (ctx.offline) {
    try {
      terminal = terminal_propio(*ctx.offline);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  if (!terminal && a.terminal && id_de_ventana(*a.terminal)) terminal = a.terminal;
  if (!terminal) co_return EnvioAlServidor{};
  const long espera = static_cast<long>(std::clamp(a.espera_ms.value_or(kEsperaPorDefectoMs), kEsperaMinimaMs, kEsperaMaximaMs));
  // Only values of their own form become headers: a key of the key's format,
  // a point of two codes of three digits (the server refuses a malformed one
  // itself); nothing else the page sends reaches the request.
  Extras extras;
  if (a.clave && !a.clave->empty()) {
    if (!idempotencia::clave_valida(*a.clave)) co_return fail(Error::invalido("La clave de la operación no es válida"));
    extras.clave = *a.clave;
  }
  if (a.establecimiento && a.punto_emision && numeracion::codigo_valido(*a.establecimiento) &&
      numeracion::codigo_valido(*a.punto_emision)) {
    extras.establecimiento = *a.establecimiento;
    extras.punto_emision = *a.punto_emision;
  }
  auto p = peticion_al_servidor(ctx, *terminal, a.comando, a.args && !a.args->is_null() ? *a.args : json::object(),
                                espera, extras);
  if (!p) co_return EnvioAlServidor{};
  // An operation with a key is on the till's disk before it leaves: a till
  // that dies before the reply asks its server about it at its next start.
  if (!extras.clave.empty()) anotar_operacion_enviada(ctx, a.comando, extras.clave);
  HttpRespuesta r = co_await http_request_tarea(std::move(*p));
  auto cuerpo = cuerpo_del_servidor(ctx, *terminal, r);
  if (!cuerpo) co_return EnvioAlServidor{};
  if (!extras.clave.empty()) anotar_respuesta_vista(ctx, extras.clave);
  if (a.comando == "registrar_venta") seguir_numero_de_la_venta(ctx, *cuerpo);
  co_return EnvioAlServidor{true, std::move(*cuerpo)};
}

}  // namespace

void impedir_espera_en_cola(const std::string& comando, NegativaDeEspera negativa) {
  std::lock_guard lock(g_esperas_mutex);
  esperas()[comando] = negativa;
}

Result<json> invocar_en_el_servidor(const Context& ctx, const std::string& comando, const json& args,
                                    const std::string& sin_conexion, long timeout_ms) {
  if (!ctx.offline) return fail(TipoError::Invalido, sin_conexion);
  std::optional<std::string> terminal;
  try {
    terminal = terminal_propio(*ctx.offline);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (!terminal) return fail(TipoError::Invalido, sin_conexion);
  auto cuerpo = pedir_al_servidor(ctx, *terminal, comando, args, timeout_ms);
  if (!cuerpo) return fail(TipoError::Invalido, sin_conexion);
  if (cuerpo->value("ok", false) != true) {
    auto e = cuerpo->find("error");
    return fail(TipoError::Invalido, e != cuerpo->end() && e->is_string() ? e->get<std::string>() : sin_conexion);
  }
  return cuerpo->contains("data") ? (*cuerpo)["data"] : json();
}

std::shared_ptr<OfflineDb> abrir_offline_db_en(const std::filesystem::path& ruta) {
  std::error_code ec;
  if (ruta.has_parent_path()) std::filesystem::create_directories(ruta.parent_path(), ec);
  auto db = Database::open(ruta);
  {
    auto c = db->lock();
    c->exec(kEsquema);
    // The key of each operation, made when it was first attempted.
    c->try_exec("ALTER TABLE cola_operaciones ADD COLUMN clave TEXT");
    // Whether a cached price includes the tax, so an offline line is priced as online.
    c->try_exec("ALTER TABLE cache_productos ADD COLUMN incluye_iva INTEGER NOT NULL DEFAULT 0");
    // Whether a cached product is sold by serial, which only the server can sell.
    c->try_exec("ALTER TABLE cache_productos ADD COLUMN requiere_serie INTEGER NOT NULL DEFAULT 0");
    // How a cached product is sold (simple, fixed or flexible combo) and its
    // combo components told by serial, which only the server can sell either.
    c->try_exec("ALTER TABLE cache_productos ADD COLUMN tipo_producto TEXT");
    c->try_exec("ALTER TABLE cache_productos ADD COLUMN componentes_por_serie TEXT");
    c->try_exec("CREATE INDEX IF NOT EXISTS idx_cola_estado ON cola_operaciones(estado, id)");
  }
  return std::make_shared<OfflineDb>(std::move(db));
}

std::shared_ptr<OfflineDb> abrir_offline_db(const std::filesystem::path& data_dir) {
  try {
    return abrir_offline_db_en(data_dir / "offline.db");
  } catch (const std::exception&) {
    return nullptr;
  }
}

void register_offline(CommandRegistry& reg) {
  // Why the queue's commands need nobody signed in here.
  static constexpr const char* kColaPropia =
      "the till's own offline queue: on a client till the user signs in on the server, never here";
  fijar_sesion_de_la_caja(sesion_de_esta_caja);
  reg.add<EncolarArgs, int64_t>(Declaracion{"encolar_operacion", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia),
                                [&reg](Context& ctx, EncolarArgs a) { return encolar_operacion(reg, ctx, std::move(a)); });
  reg.add(Declaracion{"listar_cola_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), listar_cola_offline);
  reg.add(Declaracion{"marcar_operacion_enviada", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), marcar_operacion_enviada);
  reg.add(Declaracion{"marcar_operacion_error", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), marcar_operacion_error);
  reg.add(Declaracion{"contar_cola_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), contar_cola_offline);
  reg.add(Declaracion{"buscar_productos_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), buscar_productos_offline);
  reg.add(Declaracion{"guardar_secuenciales_reservados", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), guardar_secuenciales_reservados);
  reg.add(Declaracion{"obtener_secuencial_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), obtener_secuencial_offline);
  reg.add(Declaracion{"sincronizar_cache_productos", Modo::Async, Area::Red}.de_la_caja().libre(kColaPropia), sincronizar_cache_productos);
  reg.add(Declaracion{"estado_secuenciales_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), estado_secuenciales_offline);
  reg.add(Declaracion{"reintentar_operacion_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), reintentar_operacion_offline);
  reg.add(Declaracion{"descartar_operacion_offline", Modo::Sync, Area::Red}.de_la_caja().libre(kColaPropia), descartar_operacion_offline);
  reg.add(Declaracion{"enviar_al_servidor", Modo::Async, Area::Red}.de_la_caja().libre(
              "a client till's page reaches its server through its own back end, which adds the network token and "
              "the session secret; the server decides what each call may do"),
          enviar_al_servidor);
  reg.add(Declaracion{"ultima_operacion_de_la_caja", Modo::Sync, Area::Red}.de_la_caja().con_sesion(),
          ultima_operacion_de_la_caja);
  reg.add(Declaracion{"obtener_sesion_de_la_caja", Modo::Sync, Area::Red}.de_la_caja().lista_acotada("the user's own permissions").libre(
              "the sign-in screen of a client till asks who its server has signed in there"),
          obtener_sesion_de_la_caja);
  reg.add(Declaracion{"obtener_id_terminal", Modo::Sync, Area::Red}.de_la_caja().libre("a client till names itself to its server before anyone signs in"), obtener_id_terminal);
}

}  // namespace pos
