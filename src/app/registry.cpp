#include <utility>
#include "app/registry.hpp"

#include "app/sesion_caja.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>

#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "db/fallos_de_registro.hpp"
#include "util/money.hpp"
#include "db/idempotencia.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

// Asynchronous commands wait on outside services; a few at a time is plenty
// for one shop, and a queue of this depth absorbs a batch of documents.
constexpr std::size_t kTrabajadores = 4;
constexpr std::size_t kColaMaxima = 64;
constexpr const char* kTextoBusquedaLarga = "El texto de búsqueda es demasiado largo. Escriba uno más corto.";
constexpr const char* kTextoReferencia = "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.";
constexpr const char* kColaLlena = "Hay demasiadas tareas en curso; intente de nuevo en un momento";

thread_local const Context* t_contexto_con_pin = nullptr;

// The tables that hold what a document says: its row and its lines, for the
// six electronic kinds and the internal return, and the purchase a
// withholding voucher rests on.
constexpr std::string_view kTablasDeDocumentos[] = {
    "ventas",        "venta_detalles",     "notas_credito",         "nota_credito_detalles",
    "notas_debito",  "nota_debito_motivos", "liquidaciones_compra", "liquidacion_compra_detalles",
    "retenciones_emitidas", "retencion_emitida_detalles", "compras", "compra_detalles",
};

std::atomic<bool> t_vigilancia_activa{false};
std::atomic<bool> t_vigilancia_respuestas{false};

// What a watched command wrote of the documents' tables on this thread.
struct EscriturasDeDocumentos {
  bool sin_declarar = false;                         // the command declares neither events nor why not
  bool documentos = false;                           // its writes to the documents' tables are watched
  std::set<std::pair<std::string, int64_t>> nuevas;  // rows it inserted
  std::string cambiada;                              // the first table of a row it changed without a declaration
  std::string escrita;                               // the first table of any row it inserted or changed
};
thread_local EscriturasDeDocumentos* t_escrituras = nullptr;

void al_escribir_documento(void*, int op, const char*, const char* tabla, sqlite3_int64 fila) {
  EscriturasDeDocumentos* w = t_escrituras;
  if (!w) return;
  const std::string_view t(tabla);
  if (w->escrita.empty() && op != SQLITE_DELETE) w->escrita = t;
  if (!w->documentos) return;
  if (std::find(std::begin(kTablasDeDocumentos), std::end(kTablasDeDocumentos), t) == std::end(kTablasDeDocumentos))
    return;
  if (op == SQLITE_INSERT) {
    w->nuevas.emplace(std::string(t), fila);
    return;
  }
  // A row it made itself is still its own creation.
  if (w->sin_declarar && w->cambiada.empty() && !w->nuevas.contains({std::string(t), fila})) w->cambiada = t;
}

// While it lives, the writes of this thread's command to the documents'
// tables are watched (when the registry watches at all).
class VigilaDocumentos {
 public:
  // `respuesta`: whether the command's reply is a record that declares
  // nothing of what it is (the watch of replies notes any row it writes).
  VigilaDocumentos(bool sin_declarar, bool respuesta) : previo_(t_escrituras) {
    propio_.documentos = t_vigilancia_activa.load();
    if (!propio_.documentos && !(respuesta && t_vigilancia_respuestas.load())) return;
    propio_.sin_declarar = sin_declarar;
    t_escrituras = &propio_;
  }
  ~VigilaDocumentos() { t_escrituras = previo_; }
  VigilaDocumentos(const VigilaDocumentos&) = delete;
  VigilaDocumentos& operator=(const VigilaDocumentos&) = delete;
  const std::string& cambiada() const { return propio_.cambiada; }
  const std::string& escrita() const { return propio_.escrita; }

 private:
  EscriturasDeDocumentos* previo_;
  EscriturasDeDocumentos propio_;
};

// The arguments a paged command runs with (app/paginas.hpp): its page is
// never larger than its declared size, whatever `limite` the caller names.
// `payload` itself when it asks for no more; else `copia`, with the size.
const json& con_pagina_acotada(const std::string& name, const json& payload, json& copia) {
  const int64_t tope = tope_de_pagina(name);
  if (tope <= 0 || !payload.is_object()) return payload;
  const auto it = payload.find("limite");
  if (it == payload.end() || !it->is_number()) return payload;
  const double pedido = it->get<double>();
  if (pedido >= 0 && pedido <= static_cast<double>(tope)) return payload;
  copia = payload;
  copia["limite"] = tope;
  return copia;
}
thread_local std::string_view t_comando_que_genera;
thread_local std::optional<SesionActiva> t_quien_genera;

// While it lives, the command running on this thread is `ctx`'s, if its
// declaration says it checks a PIN, and `name`, if it writes a generated file.
class EnCurso {
 public:
  EnCurso(const Rasgos& r, const Context& ctx, const std::string& name)
      : previo_(t_contexto_con_pin), previo_genera_(t_comando_que_genera), previo_quien_(std::move(t_quien_genera)) {
    t_contexto_con_pin = r.verifica_pin ? &ctx : nullptr;
    t_comando_que_genera = r.genera_archivo ? std::string_view(name) : std::string_view();
    t_quien_genera.reset();
  }
  ~EnCurso() {
    t_contexto_con_pin = previo_;
    t_comando_que_genera = previo_genera_;
    t_quien_genera = std::move(previo_quien_);
  }
  EnCurso(const EnCurso&) = delete;
  EnCurso& operator=(const EnCurso&) = delete;

 private:
  const Context* previo_;
  std::string_view previo_genera_;
  std::optional<SesionActiva> previo_quien_;
};

template <class Run, class... Out>
auto run_guarded(const Run& run, Context& ctx, const std::string& name, const json& payload, Out&... out)
    -> decltype(run(ctx, payload, out...)) {
  try {
    return run(ctx, payload, out...);
  } catch (const CommandError& e) {
    return fail(TipoError::Invalido, e.what());
  } catch (const idempotencia::ClaveAjena& e) {
    return fail(idempotencia::error_clave_ajena(e.what()));
  } catch (const rec::ArgsError& e) {
    // Arguments that do not read as the command's record.
    return fail(TipoError::Invalido, e.what());
  } catch (const ImporteInvalido& e) {
    // An amount a person typed that leads out of a shop's range.
    return fail(TipoError::Invalido, e.what());
  } catch (const FilaNoEncontrada& e) {
    // The one way a missing record reaches a person: its own text, its kind.
    return fail(Error::no_encontrado(e.what()));
  } catch (const DbError& e) {
    // A search text longer than the database matches is the person's to shorten.
    if (std::string_view(e.what()).find("LIKE or GLOB pattern too complex") != std::string_view::npos)
      return fail(TipoError::Invalido, kTextoBusquedaLarga);
    // A value another record already holds is the person's to change.
    if (es_fallo_de_unicidad(e)) return fail(Error::conflicto(texto_de_unicidad(e)));
    // A record named by id that is not there, or one still named by others
    // that would be taken away: the database does not say which.
    if (std::string_view(e.what()).starts_with("FOREIGN KEY constraint failed"))
      return fail(Error::conflicto(kTextoReferencia));
    return fail(TipoError::Interno, e.what());
  } catch (const std::exception& e) {
    return fail(TipoError::Interno, e.what());
  } catch (...) {
    return fail(TipoError::Interno, "error interno del comando " + name);
  }
}

// The TypeScript value of what a command needs.
std::string acceso_ts(const Necesidades& n) {
  switch (n.acceso) {
    case Acceso::Libre:
      return "{ acceso: 'libre' }";
    case Acceso::Sesion:
      return "{ acceso: 'sesion' }";
    case Acceso::Admin:
      return "{ acceso: 'admin' }";
    case Acceso::Permiso:
    case Acceso::SinDeclarar:
      break;
  }
  std::string lista;
  for (const auto& p : n.permisos) lista += (lista.empty() ? "'" : ", '") + p + "'";
  return "{ acceso: 'permiso', permisos: [" + lista + "] }";
}

}  // namespace

const Context* contexto_con_pin() { return t_contexto_con_pin; }
const Context* fijar_contexto_con_pin(const Context* ctx) { return std::exchange(t_contexto_con_pin, ctx); }

bool ve_costos_el_llamante(const Context& ctx) { return ctx.sesion && tiene_permiso(ctx.sesion->get(), "ver_costos"); }

std::string_view comando_que_genera() { return t_comando_que_genera; }

std::optional<SesionActiva> quien_genera() { return t_quien_genera; }

void anotar_quien_genera(const Context& admitido) {
  if (t_comando_que_genera.empty()) return;
  t_quien_genera = admitido.sesion ? admitido.sesion->get() : std::nullopt;
}

CommandRegistry::CommandRegistry() : tasks_(std::make_unique<TaskRunner>(kTrabajadores, kColaMaxima)) {}

CommandRegistry::~CommandRegistry() { stop(); }

void CommandRegistry::abortar_registro(const std::string& motivo) {
  log_error("{}", motivo);
  std::abort();
}

void CommandRegistry::comprobar_acceso(const Declaracion& d) {
  const std::string nombre(d.nombre);
  switch (d.acceso) {
    case Acceso::SinDeclarar:
      abortar_registro("el comando " + nombre + " no declara qué necesita quien lo llama");
    case Acceso::Libre:
      if (d.motivo_libre.empty()) abortar_registro("el comando abierto " + nombre + " no dice por qué está abierto");
      break;
    case Acceso::Permiso:
      if (d.permisos[0].empty()) abortar_registro("el comando " + nombre + " pide un permiso sin nombrarlo");
      break;
    case Acceso::Sesion:
    case Acceso::Admin:
      break;
  }
  // The PIN limits follow the command on its own thread.
  if (d.con_pin && d.modo != Modo::Sync) abortar_registro("el comando " + nombre + " verifica un PIN y no es síncrono");
  // What a till keeps for later is done by the server.
  if (d.en_cola && !d.red) abortar_registro("el comando encolable " + nombre + " no se puede llamar desde la red");
}

CommandRegistry::Entry CommandRegistry::entrada(const Declaracion& d) {
  comprobar_acceso(d);
  Entry e;
  e.modo = d.modo;
  e.area = static_cast<int>(d.area);
  e.red = d.red;
  e.rasgos = {d.con_pin, d.en_cola, d.en_servidor, d.genera, d.lectura, d.en_caja};
  for (const auto& ev : d.eventos)
    if (ev.tipo >= 0) e.eventos.push_back(ev);
  e.sin_evento = std::string(d.sin_evento);
  e.acotada = std::string(d.acotada);
  e.lectura_del_registro = std::string(d.lectura_del_registro);
  e.resultado = std::string(d.resultado);
  if (!e.acotada.empty() && tope_de_pagina(d.nombre) > 0)
    abortar_registro("el comando paginado " + std::string(d.nombre) + " no puede declarar su lista acotada");
  std::vector<std::string> permisos;
  for (auto p : d.permisos)
    if (!p.empty()) permisos.emplace_back(p);
  e.nec = std::make_shared<const Necesidades>(Necesidades{
      d.acceso, std::move(permisos), std::string(d.motivo_libre),
      std::string(d.sin_sesion.empty() ? kTextoSinSesion : d.sin_sesion),
      std::string(!d.sin_permiso.empty()       ? d.sin_permiso
                  : d.acceso == Acceso::Admin ? kTextoSoloAdmin
                                              : kTextoSinPermiso)});
  return e;
}

void CommandRegistry::insert(std::string name, Entry e) {
  if (map_.contains(name)) {
    log_error("comando registrado dos veces: {}", name);
    std::abort();
  }
  order_.push_back(name);
  map_.emplace(std::move(name), std::move(e));
}

Modo CommandRegistry::modo(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? Modo::Sync : it->second.modo;
}

int CommandRegistry::area(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? 0 : it->second.area;
}

bool CommandRegistry::de_red(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it != map_.end() && it->second.red;
}

Rasgos CommandRegistry::rasgos(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? Rasgos{} : it->second.rasgos;
}

namespace {

// What a client till's window refuses: neither its server takes it from
// another machine (nor replays it from the till's queue), nor is it the
// till's own. The shop's data are the server's, not in the till's database.
bool fuera_de_una_caja(bool de_red, const Rasgos& r) { return !de_red && !r.encolable && !r.de_la_caja; }

}  // namespace

bool CommandRegistry::fuera_de_la_caja(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it != map_.end() && fuera_de_una_caja(it->second.red, it->second.rasgos);
}

const Necesidades* CommandRegistry::necesidades(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? nullptr : it->second.nec.get();
}

namespace {

// The user `n` is checked against, or the refusal.
Result<std::optional<SesionActiva>> sesion_admitida(const Necesidades& n, const Context& ctx, bool& de_la_caja) {
  de_la_caja = false;
  if (n.acceso == Acceso::Libre) return std::nullopt;
  auto s = ctx.sesion ? ctx.sesion->get() : std::nullopt;
  // A client till's window: its user signed in on the server.
  if (!s && ctx.llamante == Llamante::Ventana) {
    auto en_el_servidor = sesion_de_la_caja(ctx);
    if (!en_el_servidor) return std::unexpected(std::move(en_el_servidor.error()));
    s = std::move(*en_el_servidor);
    de_la_caja = s.has_value();
  }
  if (!s) return fail(TipoError::SinSesion, n.sin_sesion);
  if (n.acceso == Acceso::Admin && s->rol != "ADMIN") return fail(TipoError::Prohibido, n.sin_permiso);
  if (n.acceso == Acceso::Permiso &&
      std::none_of(n.permisos.begin(), n.permisos.end(), [&](const std::string& p) { return tiene_permiso(s, p); }))
    return fail(TipoError::Prohibido, n.sin_permiso);
  return s;
}

}  // namespace

Result<void> admitir_necesidades(const Necesidades& n, const Context& ctx) {
  bool de_la_caja = false;
  auto s = sesion_admitida(n, ctx, de_la_caja);
  if (!s) return std::unexpected(std::move(s.error()));
  return {};
}

Result<Context*> contexto_admitido(const Necesidades& n, Context& ctx, std::optional<Context>& propio) {
  bool de_la_caja = false;
  auto s = sesion_admitida(n, ctx, de_la_caja);
  if (!s) return std::unexpected(std::move(s.error()));
  if (!de_la_caja) return &ctx;
  // The handler reads the user it was admitted as, in a session of this call
  // alone: the window's own stays empty, as the till's sign-in lives on the
  // server.
  propio.emplace(ctx);
  propio->sesion = std::make_shared<SesionState>();
  propio->sesion->set(std::move(*s));
  return &*propio;
}

Result<void> CommandRegistry::admitir_llamante(const Entry& e, const Context& ctx, const std::string& name) const {
  // Checked before the arguments are read: a caller from another machine
  // learns nothing of a command that is not for it.
  if (ctx.llamante != Llamante::Ventana && !e.red)
    return fail(TipoError::Prohibido, "Comando '" + name + "' no disponible en modo red");
  // A client till's window: what is neither sent to the server nor the
  // till's own is done at the shop's main till, and what only the server
  // does is not done on the till's own data.
  if (ctx.llamante == Llamante::Ventana && ctx.offline && fuera_de_una_caja(e.red, e.rasgos))
    return fail(TipoError::Prohibido, std::string(kTextoEnLaCajaPrincipal));
  if (ctx.llamante == Llamante::Ventana && ctx.offline && e.rasgos.solo_servidor)
    return fail(TipoError::Prohibido, std::string(kTextoSoloServidor));
  return {};
}

void CommandRegistry::dispatch(Context& ctx, const std::string& name, const json& pedido,
                               std::function<void(Result<json>)> reply) const {
  json acotado;
  const json& payload = con_pagina_acotada(name, pedido, acotado);
  auto it = map_.find(name);
  if (it == map_.end()) {
    // Another machine is told the same of a name that does not exist as of
    // one that is not for it.
    if (ctx.llamante != Llamante::Ventana)
      reply(fail(TipoError::NoEncontrado, "Comando '" + name + "' no disponible en modo red"));
    else
      reply(fail(TipoError::NoEncontrado, "Command " + name + " not found"));
    return;
  }
  const Entry& e = it->second;
  if (auto admitido = admitir_llamante(e, ctx, name); !admitido) {
    reply(std::unexpected(std::move(admitido.error())));
    return;
  }
  if (e.modo == Modo::Sync) {
    Result<json> r = [&] {
      EnCurso en_curso(e.rasgos, ctx, name);
      return responder(e, ctx, name, payload);
    }();
    reply(std::move(r));
    return;
  }
  // The task owns copies of what it needs (the entry outlives it: stop() in
  // the destructor waits for every task), so the caller is free at once.
  auto shared_reply = std::make_shared<std::function<void(Result<json>)>>(std::move(reply));
  if (e.run_tarea) {
    // The command's Context lives until its last step: the task's copy is
    // gone once the first step suspends.
    auto c = std::make_shared<Context>(ctx);
    TaskRunner* runner = tasks_.get();
    bool queued = tasks_->submit([&e, c, name, payload, shared_reply, runner]() {
      runner->empieza_tarea();
      auto fin = [c, name, shared_reply, runner](std::optional<Result<json>> r, std::exception_ptr error) {
        if (error) {
          r = run_guarded([&](Context&, const json&) -> Result<json> { std::rethrow_exception(error); }, *c, name,
                          json());
        }
        (*shared_reply)(std::move(*r));
        runner->termina_tarea();
      };
      Tarea<Result<json>> t;
      try {
        t = e.run_tarea(*c, payload);
      } catch (...) {
        fin(std::nullopt, std::current_exception());
        return;
      }
      std::move(t).arrancar(*runner, std::move(fin));
    });
    if (!queued) (*shared_reply)(fail(TipoError::Conflicto, kColaLlena));
    return;
  }
  bool queued = tasks_->submit([&e, ctx, name, payload, shared_reply]() mutable {
    Result<json> r = [&] {
      EnCurso en_curso(e.rasgos, ctx, name);
      return responder(e, ctx, name, payload);
    }();
    (*shared_reply)(std::move(r));
  });
  if (!queued) (*shared_reply)(fail(TipoError::Conflicto, kColaLlena));
}

Result<json> CommandRegistry::responder(const Entry& e, Context& ctx, const std::string& name, const json& payload) {
  json valor;
  json* destino = &valor;
  std::string* sin_texto = nullptr;
  const bool respuesta_sin_declarar =
      e.responde_un_registro && e.lectura_del_registro.empty() && e.resultado.empty();
  VigilaDocumentos vigila(e.eventos.empty() && e.sin_evento.empty(), respuesta_sin_declarar);
  Result<void> r = run_guarded(e.run, ctx, name, payload, destino, sin_texto);
  if (!vigila.cambiada().empty())
    return fail(TipoError::Interno, "El comando " + name + " cambió la tabla " + vigila.cambiada() +
                                        " de un documento sin declarar qué evento de su ciclo es");
  if (!r) return std::unexpected(std::move(r.error()));
  if (respuesta_sin_declarar && t_vigilancia_respuestas.load() && !vigila.escrita().empty())
    return fail(TipoError::Interno, "El comando " + name + " escribió en la tabla " + vigila.escrita() +
                                        " y responde un registro sin declarar qué lectura lo da "
                                        "(responde_registro) ni qué es su respuesta (responde_resultado)");
  return valor;
}

std::vector<EventoDeDocumento> CommandRegistry::eventos(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? std::vector<EventoDeDocumento>{} : it->second.eventos;
}

std::string_view CommandRegistry::cambia_sin_evento(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? std::string_view() : std::string_view(it->second.sin_evento);
}

std::string_view CommandRegistry::lista_acotada(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? std::string_view() : std::string_view(it->second.acotada);
}

void CommandRegistry::vigilar_documentos(Conn& c, bool si) {
  if (si) sqlite3_update_hook(c.raw(), al_escribir_documento, nullptr);
  t_vigilancia_activa.store(si);
}

void CommandRegistry::vigilar_respuestas(Conn& c, bool si) {
  if (si) sqlite3_update_hook(c.raw(), al_escribir_documento, nullptr);
  t_vigilancia_respuestas.store(si);
}

std::string_view CommandRegistry::responde_registro(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? std::string_view() : std::string_view(it->second.lectura_del_registro);
}

std::string_view CommandRegistry::responde_resultado(std::string_view name) const {
  auto it = map_.find(std::string(name));
  return it == map_.end() ? std::string_view() : std::string_view(it->second.resultado);
}

void CommandRegistry::comprobar_respuesta(const std::string& name, const Entry& e) {
  if (!e.lectura_del_registro.empty() && !e.resultado.empty())
    abortar_registro("el comando " + name + " declara a la vez qué lectura da su respuesta y otro resultado");
  if ((!e.lectura_del_registro.empty() || !e.resultado.empty()) && !e.responde_un_registro)
    abortar_registro("el comando " + name + " declara qué es su respuesta, que no es un registro");
}

Result<json> CommandRegistry::invoke(Context& ctx, const std::string& name, const json& payload) const {
  auto done = std::make_shared<std::promise<Result<json>>>();
  auto fut = done->get_future();
  dispatch(ctx, name, payload, [done](Result<json> r) { done->set_value(std::move(r)); });
  return fut.get();
}

Result<std::string> CommandRegistry::invoke_texto(Context& ctx, const std::string& name, const json& pedido,
                                                  std::string inicio) const {
  json acotado;
  const json& payload = con_pagina_acotada(name, pedido, acotado);
  auto it = map_.find(name);
  if (it == map_.end() || it->second.modo != Modo::Sync) {
    // Unknown names and asynchronous commands take the usual way.
    auto r = invoke(ctx, name, payload);
    if (!r) return std::unexpected(std::move(r.error()));
    rec::write_text(*r, inicio);
    return inicio;
  }
  if (auto admitido = admitir_llamante(it->second, ctx, name); !admitido) return std::unexpected(std::move(admitido.error()));
  Result<void> r = [&] {
    EnCurso en_curso(it->second.rasgos, ctx, name);
    json* sin_valor = nullptr;
    std::string* texto = &inicio;
    return run_guarded(it->second.run, ctx, name, payload, sin_valor, texto);
  }();
  if (!r) return std::unexpected(std::move(r.error()));
  return inicio;
}

void CommandRegistry::stop() { tasks_->stop(); }

CommandRegistry::RespuestaDeclarada CommandRegistry::respuesta_declarada(std::string_view name) const {
  const auto it = map_.find(std::string(name));
  if (it == map_.end()) return {};
  rec::TsTypes types;
  RespuestaDeclarada r;
  r.tipo = it->second.result_ts(types);
  r.records = types.campos();
  return r;
}

std::string CommandRegistry::typescript() const {
  rec::TsTypes types;
  std::vector<std::string> names = order_;
  std::sort(names.begin(), names.end());
  std::string map, red, acceso, pin, cola, servidor;
  for (const auto& n : names) {
    const Entry& e = map_.at(n);
    std::string args = e.args_ts(types);
    std::string result = e.result_ts(types);
    map += "  " + n + ": { args: " + args + "; result: " + result + " };\n";
    if (e.red) red += "  '" + n + "',\n";
    if (e.rasgos.verifica_pin) pin += "  '" + n + "',\n";
    if (e.rasgos.encolable) cola += "  '" + n + "',\n";
    if (e.rasgos.solo_servidor) servidor += "  '" + n + "',\n";
    acceso += "  " + n + ": " + acceso_ts(*e.nec) + ",\n";
  }
  return "// Generated from the command declarations of the back end; do not edit.\n"
         "// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing a declaration.\n\n" +
         types.imports() +
         "// A command that takes no arguments.\n"
         "export type SinArgs = Record<string, never>;\n\n" +
         types.interfaces() + "export interface Comandos {\n" + map + "}\n\n" +
         "// The commands another machine of the shop's network may call: on a client\n"
         "// terminal these go to the server, every other command runs here.\n"
         "export const COMANDOS_DE_RED: ReadonlySet<string> = new Set<keyof Comandos>([\n" + red + "]);\n\n" +
         "// The commands that check a PIN a person typed (under the shop's PIN limits).\n"
         "export const COMANDOS_CON_PIN: ReadonlySet<string> = new Set<keyof Comandos>([\n" + pin + "]);\n\n" +
         "// The commands a client terminal keeps in its queue when the server cannot\n"
         "// be reached; the bridge then answers the queued marker in place of the result.\n"
         "export const COMANDOS_ENCOLABLES = [\n" + cola + "] as const satisfies readonly (keyof Comandos)[];\n"
         "export type ComandoEncolable = (typeof COMANDOS_ENCOLABLES)[number];\n\n" +
         "// The commands only the server does, on its data: a client terminal never\n"
         "// runs them on its own. It sends those of COMANDOS_DE_RED to the server and\n"
         "// refuses the rest.\n"
         "export const COMANDOS_SOLO_SERVIDOR: ReadonlySet<string> = new Set<keyof Comandos>([\n" + servidor + "]);\n\n" +
         "// What each command needs of its caller; `permisos` are alternatives.\n"
         "export type AccesoComando =\n"
         "  | { readonly acceso: 'libre' }\n"
         "  | { readonly acceso: 'sesion' }\n"
         "  | { readonly acceso: 'permiso'; readonly permisos: readonly string[] }\n"
         "  | { readonly acceso: 'admin' };\n\n"
         "export const ACCESO_COMANDOS: { readonly [C in keyof Comandos]: AccesoComando } = {\n" + acceso + "};\n";
}

}  // namespace pos
