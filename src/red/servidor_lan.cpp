#include "red/servidor_lan.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/servicios_fondo.hpp"
#include "db/idempotencia.hpp"
#include "db/sesiones_red.hpp"
#include "records/record.hpp"
#include "reglas/numeracion.hpp"
#include "util/credencial.hpp"
#include "util/servidor_http.hpp"
#include "usuarios/usuarios.hpp"
#include "util/texto.hpp"

namespace pos {

// ---------------------------------------------------------------- token

TokenRed TokenRed::de_guardado(std::string_view guardado) {
  auto p = guardado.find('$');
  if (p == std::string_view::npos || p == 0 || p + 1 >= guardado.size()) return {};
  return {std::string(guardado.substr(0, p)), std::string(guardado.substr(p + 1))};
}

TokenRed TokenRed::de_texto(std::string_view token) {
  if (token.empty()) return {};
  auto c = credencial_nueva(token);
  return {c.salt, c.hash};
}

bool TokenRed::coincide(std::string_view candidato) const {
  return !vacio() && coincide_credencial(salt, candidato, hash);
}

// ---------------------------------------------------------------- server

namespace {

constexpr const char* kPing = "/api/v1/ping";
constexpr const char* kInvoke = "/api/v1/invoke";
constexpr const char* kTextoPing = "zarquentovila-pos-server";
constexpr const char* kTipoJson = "application/json";

// A header value holding anything but a tab or visible ASCII counts as absent.
std::string valor_visible(const std::string& v) {
  for (unsigned char ch : v)
    if (ch != '\t' && (ch < 0x20 || ch > 0x7E)) return {};
  return v;
}

bool id_de_terminal_valido(std::string_view s) {
  if (s.size() < 16 || s.size() > 128) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
  });
}

void responder(httplib::Response& res, int estado, std::string cuerpo, const char* tipo = kTipoJson) {
  res.status = estado;
  res.body = std::move(cuerpo);
  res.set_header("Content-Type", tipo);
}

std::string respuesta_fallida(const std::string& texto) {
  return json{{"ok", false}, {"error", texto}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A call to /invoke: the command's name and its arguments.
struct Sobre {
  std::string command;
  std::optional<json> args;
  POS_RECORD(Sobre, POS_ALL, POS_REQ(command), POS_OPT(args))
};

}  // namespace

ServidorLan::ServidorLan(const Context& base, const CommandRegistry& reg, TokenRed token, Opciones op)
    : base_(base), reg_(reg), token_(std::move(token)), op_(op) {
  ServidorHttp::Opciones so;
  so.hilos = op_.hilos;
  so.cabeceras_fijas = {
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Methods", "*"},
      // Authorization is never covered by "*": it is named.
      {"Access-Control-Allow-Headers", "Authorization, Content-Type, Idempotency-Key, X-Pos-Terminal, X-Pos-Establecimiento, X-Pos-Punto-Emision, *"},
  };
  svr_ = std::make_unique<ServidorHttp>(so);
  base_.llamante = Llamante::Terminal;
  base_.emit = nullptr;
  base_.clave_idempotencia.clear();

  const bool con_invoke = !token_.vacio();
  svr_->set_admision([this, con_invoke](const httplib::Request& req) {
    using A = ServidorHttp::Admision;
    // A preflight never reaches a route, whatever the path or the token.
    if (req.method == "OPTIONS" && req.has_header("Access-Control-Request-Method")) return A::rechazar(204, "");
    if (req.path == kPing && req.method != "GET" && req.method != "HEAD") return A::rechazar(405, "");
    if (req.path == kInvoke && con_invoke) {
      if (req.method != "POST") return A::rechazar(405, "");
      // Size first, then the type: an oversized body is never read, whatever it claims to be.
      if (auto largo = req.get_header_value("Content-Length");
          !largo.empty() && largo.size() < 19 && std::all_of(largo.begin(), largo.end(), ::isdigit) &&
          std::stoull(largo) > op_.limite_cuerpo)
        return A::rechazar(413, "El cuerpo de la petición es demasiado grande");
      if (!es_tipo_json(req.get_header_value("Content-Type")))
        return A::rechazar(415, cuerpo_error(Error::invalido(std::string(kTextoCuerpoNoJson))), kTipoJson);
      return A::admitir(op_.limite_cuerpo);
    }
    return A::admitir(op_.limite_cuerpo);
  });

  svr_->Get(kPing, [](const httplib::Request&, httplib::Response& res) {
    responder(res, 200, kTextoPing, "text/plain; charset=utf-8");
  });
  if (con_invoke)
    svr_->Post(kInvoke, [this](const httplib::Request& req, httplib::Response& res) { invocar(req, res); });
}

ServidorLan::~ServidorLan() { detener(); }

void ServidorLan::montar(const std::vector<Ruta>& rutas) { montar_rutas(*svr_, rutas); }
std::vector<std::pair<std::string, std::string>> ServidorLan::rutas() const { return svr_->rutas(); }

Result<int> ServidorLan::escuchar(const std::string& host, int puerto) { return svr_->escuchar(host, puerto); }
void ServidorLan::servir() { svr_->servir(); }
void ServidorLan::detener() {
  if (svr_) svr_->detener();
}

ServidorLan::Terminal& ServidorLan::terminal_cargado(const std::string& terminal) {
  if (auto it = sesiones_.find(terminal); it != sesiones_.end()) return it->second;
  // First call since the server started: the session kept for it, if any.
  std::optional<sesiones_red::SesionGuardada> guardada;
  try {
    auto c = base_.db->lock();
    guardada = sesiones_red::leer(*c, terminal);
  } catch (const std::exception&) {
  }
  // Terminals are few; ids nobody signs in with are let go beyond that.
  if (sesiones_.size() > 4096) std::erase_if(sesiones_, [](const auto& par) { return !par.second.sesion->get(); });
  auto& t = sesiones_[terminal];
  t.sesion = std::make_shared<SesionState>();
  if (guardada) {
    t.sesion->set(guardada->sesion);
    t.huella = guardada->huella_secreto;
  }
  return t;
}

std::shared_ptr<SesionState> ServidorLan::sesion_de(const std::string& terminal) {
  std::lock_guard l(mu_);
  return terminal_cargado(terminal).sesion;
}

std::shared_ptr<SesionState> ServidorLan::sesion_para(const std::string& terminal, std::string_view secreto,
                                                      bool& propia, bool& ocupada) {
  const std::string huella = secreto.empty() ? std::string() : sha256_hex(secreto);
  std::lock_guard l(mu_);
  auto& t = terminal_cargado(terminal);
  ocupada = t.sesion->get() && !t.huella.empty();
  propia = t.sesion->get() && !t.huella.empty() && !huella.empty() && iguales_en_tiempo_constante(huella, t.huella);
  return propia ? t.sesion : std::make_shared<SesionState>();
}

void ServidorLan::fijar_sesion(const std::string& terminal, std::shared_ptr<SesionState> sesion, std::string huella) {
  std::lock_guard l(mu_);
  auto& t = terminal_cargado(terminal);
  t.sesion = std::move(sesion);
  t.huella = std::move(huella);
}

std::string ServidorLan::terminal_de(const httplib::Request& req) const {
  std::string id = req.get_header_value(kCabeceraTerminal);
  if (id_de_terminal_valido(id)) return "t:" + id;
  return "ip:" + req.remote_addr;
}

void ServidorLan::invocar(const httplib::Request& req, httplib::Response& res) {
  // A body that cannot be read as a call answers the reader's text, with the
  // status of an invalid input from the one table.
  const auto mal_enviado = [&](const Error& e) { return responder(res, estado_http(e.tipo), cuerpo_error(e)); };
  auto leido = rec::leer_json(req.body);
  if (!leido) return mal_enviado(leido.error());
  // Read as a record: a key given twice (two commands in one call) is refused,
  // never settled by whichever came last.
  Sobre sobre;
  try {
    sobre = rec::read<Sobre>(*leido);
  } catch (const rec::ReadError& e) {
    return mal_enviado(Error::invalido(e.what()));
  }

  // The same for a key given twice inside the arguments.
  if (sobre.args && sobre.args->is_object())
    if (auto d = sobre.args->find(rec::kDuplicateKeys); d != sobre.args->end() && d->is_array() && !d->empty()) {
      rec::ReadError repetido(rec::ReadError::Motivo::Repetido, (*d)[0].get<std::string>());
      repetido.en_campo("args");
      return mal_enviado(Error::invalido(repetido.what()));
    }

  std::string autorizacion = valor_visible(req.get_header_value("Authorization"));
  constexpr std::string_view kBearer = "Bearer ";
  if (!autorizacion.starts_with(kBearer) || !token_.coincide(std::string_view(autorizacion).substr(kBearer.size())))
    return responder(res, 401, respuesta_fallida("Token inválido"));

  const std::string& nombre = sobre.command;
  const json args = sobre.args && !sobre.args->is_null() ? *sobre.args : json::object();
  const std::string terminal = terminal_de(req);

  auto ctx = std::make_shared<Context>(base_);
  // The terminal's header names it; only its secret makes the call its signed-in user's.
  bool propia = false, ocupada = false;
  ctx->sesion = sesion_para(terminal, valor_visible(req.get_header_value(kCabeceraSesion)), propia, ocupada);
  ctx->terminal = terminal;
  // Wrong PINs and passwords count by the address a call comes from, never by
  // the terminal header its caller picks (the commands that check one count them).
  ctx->direccion = req.remote_addr;
  // The till's own point numbers what it registers and emits; a point that
  // is not two codes of three digits would number documents nobody set up.
  const std::string est = valor_visible(req.get_header_value(kCabeceraEstablecimiento));
  const std::string pto = valor_visible(req.get_header_value(kCabeceraPuntoEmision));
  if (!est.empty() || !pto.empty()) {
    if (!numeracion::codigo_valido(est) || !numeracion::codigo_valido(pto))
      return responder(res, 200,
                       respuesta_fallida("El establecimiento y el punto de emisión de este terminal deben ser códigos "
                                         "de tres dígitos. Revíselos en Configuración > Red y Multi-Terminal."));
    ctx->establecimiento_propio = est;
    ctx->punto_emision_propio = pto;
  }

  // A key sent with characters outside its format is refused, never taken for no key.
  const std::string clave_enviada = req.get_header_value(kCabeceraIdempotencia);
  std::string clave = valor_visible(clave_enviada);
  const std::string remitente = idempotencia::origen(Llamante::Terminal, terminal);
  if (!clave_enviada.empty()) {
    if (!idempotencia::clave_valida(clave))
      return responder(res, 200, respuesta_fallida("La clave de la operación no es válida"));
    // A key is this till's for this one command: another till's, a phone's
    // or another command's is refused before anything runs. A retry of the
    // same operation runs the command, which answers its first reply (or
    // fails, and the first reply is answered below); never a reply stored
    // for another operation.
    std::optional<Error> rechazo;
    {
      auto c = base_.db->lock();
      rechazo = idempotencia::rechazo_de_clave(*c, clave, remitente, nombre);
    }
    if (rechazo) return responder(res, 422, cuerpo_error(*rechazo));
    ctx->clave_idempotencia = clave;
  }

  auto antes = ctx->sesion->get();
  auto diferida = svr_->diferir();
  // The status of the failure's kind says whether the command went through;
  // the till itself is always answered 200 with the body.
  llamar_comando(reg_, *ctx, nombre, args.dump(), EstadosHttp::PorTipo,
                 [this, diferida, ctx, clave, terminal, remitente, nombre, antes, propia, ocupada](RespuestaHttp r) {
                   bool ok = r.estado == 200;
                   auto despues = ctx->sesion->get();
                   // A sign-in without the secret over a till's open session
                   // takes nothing from it: the terminal id travels in clear.
                   // Only an administrator may take the terminal over.
                   if (!propia && ocupada && despues && despues->rol != "ADMIN") {
                     r = {200, cuerpo_error(Error(kTextoTerminalOcupado, TipoError::Conflicto))};
                     ok = false;
                     despues.reset();
                   }
                   // A sign-in hands the till a new secret; a sign-out in the
                   // terminal's own session forgets it. A call without the
                   // secret changes the terminal's session only by signing in.
                   const bool cambio = propia
                                           ? (antes ? antes->usuario_id : -1) != (despues ? despues->usuario_id : -1)
                                           : despues.has_value();
                   std::string secreto;
                   if (cambio) {
                     if (despues) secreto = secreto_aleatorio();
                     const std::string huella = despues ? sha256_hex(secreto) : std::string();
                     fijar_sesion(terminal, ctx->sesion, huella);
                     // It outlives a restart of the server.
                     try {
                       auto c = base_.db->lock();
                       sesiones_red::guardar(*c, terminal, despues, huella);
                     } catch (const std::exception&) {
                     }
                   }
                   // A key refused as another operation's stays refused.
                   const bool ajena = r.estado == 422;
                   // The stored reply goes only to the session that made it:
                   // a call without the till's secret is answered as its
                   // command answers it ("Debe iniciar sesión").
                   if (!ok && !ajena && !clave.empty() && propia) {
                     // Done before, or the same key running at the same
                     // time: the one that committed first answers for both.
                     std::optional<std::string> previa;
                     try {
                       auto c = base_.db->lock();
                       previa = idempotencia::respuesta(*c, clave, remitente, nombre);
                     } catch (const std::exception&) {
                     }
                     if (previa) r = {200, R"({"ok":true,"data":)" + *previa + "}"};
                   }
                   httplib::Response respuesta;
                   responder(respuesta, ajena ? 422 : 200, std::move(r.cuerpo));
                   if (!secreto.empty()) respuesta.set_header(kCabeceraSesion, secreto);
                   diferida.responder(std::move(respuesta));
                 });
}

// ---------------------------------------------------------------- start-up

namespace {

std::mutex g_mu;
std::vector<std::function<std::vector<Ruta>(ServidorLan&)>> g_montajes;
std::shared_ptr<ServidorLan> g_servidor;
EscuchaRed g_escucha;

}  // namespace

EscuchaRed escucha_red() {
  std::lock_guard l(g_mu);
  return g_escucha;
}

void agregar_rutas_red(std::function<std::vector<Ruta>(ServidorLan&)> rutas) {
  std::lock_guard l(g_mu);
  g_montajes.push_back(std::move(rutas));
}

void iniciar_servidor_lan(const Context& base, const CommandRegistry& reg, const std::string& host, uint16_t puerto,
                          std::string token) {
  TokenRed t = TokenRed::de_guardado(token);
  if (t.vacio()) t = TokenRed::de_texto(token);
  auto servidor = std::make_shared<ServidorLan>(base, reg, std::move(t));
  {
    std::lock_guard l(g_mu);
    for (const auto& m : g_montajes) servidor->montar(m(*servidor));
  }
  std::fprintf(stderr, "[Zarquentovila Server] Iniciando servidor en %s:%u\n", host.c_str(), puerto);
  auto r = servidor->escuchar(host, puerto);
  if (!r) {
    if (r.error().texto().find("in use") != std::string::npos || r.error().texto().find("en uso") != std::string::npos)
      std::fprintf(stderr,
                   "[Zarquentovila Server] AVISO: el puerto %u ya está en uso (¿otra instancia de Zarquentovila "
                   "abierta?). La app funcionará normalmente, pero el servidor Multi-POS/app móvil no estará "
                   "disponible en esta sesión.\n",
                   puerto);
    else
      std::fprintf(stderr, "[Zarquentovila Server] No se pudo iniciar el servidor en el puerto %u: %s\n", puerto,
                   r.error().texto().c_str());
    return;
  }
  std::fprintf(stderr, "[Zarquentovila Server] Servidor activo en puerto %u\n", puerto);
  {
    std::lock_guard l(g_mu);
    g_servidor = servidor;
    g_escucha = {host, static_cast<int64_t>(puerto), true, host != "127.0.0.1"};
  }
  std::thread([servidor] { servidor->servir(); }).detach();
}

void detener_servidor_lan() {
  std::shared_ptr<ServidorLan> s;
  {
    std::lock_guard l(g_mu);
    s = std::move(g_servidor);
    g_escucha = {};
  }
  if (s) s->detener();
}

}  // namespace pos
