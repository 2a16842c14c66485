#pragma once
// The command boundary: a registry of named commands, the decoding of their
// arguments and the dispatch of one call to one reply.
#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/area.hpp"
#include "app/context.hpp"
#include "app/json.hpp"
#include "app/tareas.hpp"
#include "records/record.hpp"
#include "records/typescript.hpp"

namespace pos {

// A failure whose text goes to the caller unchanged (argument errors, and any
// business error a command prefers to throw from deep inside its work).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using rec::SinArgs;

// Whether a command runs on the calling thread or as a task of its own that
// replies later (commands that wait on outside services).
enum class Modo { Sync, Async };

// Who may run a command: anyone (the sign-in screen's commands, each with the
// reason it is open), a signed-in user, a user holding a permission (or any
// of several), or an administrator. A declaration that says none of these is
// refused at registration: an omission never passes for a decision.
enum class Acceso { SinDeclarar, Libre, Sesion, Permiso, Admin };

// The most keys one command accepts as alternatives.
inline constexpr std::size_t kMaxPermisosAlternos = 3;

// One event of a document's life (the one table, reglas/ciclo_documento.hpp)
// that a command is: the codes of a reglas::TipoDocumento and a
// reglas::Evento, which live in a layer above this one.
struct EventoDeDocumento {
  int tipo = -1;
  int evento = -1;
  bool operator==(const EventoDeDocumento&) const = default;
};
// The most events one command declares (a void of the sale row is the void
// of its invoice and of its delivery guide).
inline constexpr std::size_t kMaxEventosPorComando = 4;

// What the catalogue says of a command: its exact name, its mode, its
// business area (app/area.hpp), and what it needs before its handler runs.
// The registry enforces the needs, so a handler never checks them again:
//
//   reg.add(Declaracion{"abrir_caja", Modo::Sync, Area::Caja}.con_sesion("Debe iniciar sesión para abrir la caja")
//               .desde_red(),
//           abrir_caja);
struct Declaracion {
  std::string_view nombre;
  Modo modo = Modo::Sync;
  Area area = Area::SinArea;
  Acceso acceso = Acceso::SinDeclarar;
  std::array<std::string_view, kMaxPermisosAlternos> permisos{};  // a user must hold one (Acceso::Permiso)
  std::string_view motivo_libre{};  // why anyone may call it (Acceso::Libre)
  bool red = false;                // another machine (terminal, phone) may call it
  std::string_view sin_sesion{};   // the refusal when nobody is signed in
  std::string_view sin_permiso{};  // the refusal when the user lacks the need
  // What a transport must know of it (see `Rasgos`).
  bool con_pin = false;
  bool en_cola = false;
  bool en_servidor = false;
  bool en_caja = false;
  bool genera = false;
  bool lectura = false;
  // The events of documents' lives it is (see `evento_de`), and why a
  // command that changes a document's rows is none (see `cambia_sin_evento`).
  std::array<EventoDeDocumento, kMaxEventosPorComando> eventos{};
  std::string_view sin_evento{};
  // What bounds the lists of its reply when they are none of the shop's
  // growing tables (see `lista_acotada`).
  std::string_view acotada{};
  // The read command whose answer its reply is (see `responde_registro`),
  // or what its reply is instead (see `responde_resultado`).
  std::string_view lectura_del_registro{};
  std::string_view resultado{};

  // Open to anyone, signed in or not; `motivo` says why (it is a programming
  // error to open a command without one).
  constexpr Declaracion libre(std::string_view motivo) const {
    Declaracion d = *this;
    d.acceso = Acceso::Libre;
    d.motivo_libre = motivo;
    return d;
  }
  // Needs a signed-in user; `texto` is the refusal without one.
  constexpr Declaracion con_sesion(std::string_view texto = {}) const {
    Declaracion d = *this;
    d.acceso = Acceso::Sesion;
    d.sin_sesion = texto;
    return d;
  }
  // Needs a user holding `clave` (administrators hold every key).
  constexpr Declaracion con_permiso(std::string_view clave, std::string_view texto = {}) const {
    Declaracion d = *this;
    d.acceso = Acceso::Permiso;
    d.permisos = {clave};
    d.sin_permiso = texto;
    return d;
  }
  // Needs a user holding any one of `claves`.
  constexpr Declaracion con_algun_permiso(std::array<std::string_view, kMaxPermisosAlternos> claves,
                                          std::string_view texto = {}) const {
    Declaracion d = *this;
    d.acceso = Acceso::Permiso;
    d.permisos = claves;
    d.sin_permiso = texto;
    return d;
  }
  // Needs an administrator.
  constexpr Declaracion solo_admin(std::string_view texto = {}) const {
    Declaracion d = *this;
    d.acceso = Acceso::Admin;
    d.sin_permiso = texto;
    return d;
  }
  // May be called from another machine of the shop's network.
  constexpr Declaracion desde_red() const {
    Declaracion d = *this;
    d.red = true;
    return d;
  }
  // Checks a PIN a person typed: only such a command may try one, always
  // under the installation's PIN limits (usuarios/limite_intentos.hpp).
  constexpr Declaracion verifica_pin() const {
    Declaracion d = *this;
    d.con_pin = true;
    return d;
  }
  // A client till may keep it for later when its server cannot be reached;
  // the server then does it once, by the key it was first sent with.
  constexpr Declaracion encolable() const {
    Declaracion d = *this;
    d.en_cola = true;
    return d;
  }
  // Only the server of the shop's network does it: a client till neither runs
  // it on its own data nor keeps it for later.
  constexpr Declaracion solo_servidor() const {
    Declaracion d = *this;
    d.en_servidor = true;
    return d;
  }
  // A client till runs it itself, for its own needs: on its own data (its
  // offline queue, its copy of the products, its reserved numbers, its id,
  // its settings and printers) or by asking its server for the shop's record
  // it prints or writes (a ticket, a cash report, an export). At a client
  // till every command neither callable from another machine nor the till's
  // own is refused (kTextoEnLaCajaPrincipal): the shop's data are the
  // server's, and the till's own database holds none of them.
  constexpr Declaracion de_la_caja() const {
    Declaracion d = *this;
    d.en_caja = true;
    return d;
  }
  // Only reads the shop's data: it reads through the reading connections
  // (Database::lectura()) and never takes the writing one, so a till's sale
  // never waits behind it. A suite walks every command so declared and
  // fails for one that takes the writing connection.
  constexpr Declaracion solo_lectura() const {
    Declaracion d = *this;
    d.lectura = true;
    return d;
  }
  // Is the event `ev` (a reglas::Evento) of documents of kind `tipo` (a
  // reglas::TipoDocumento): it voids, returns, credits, edits, deletes,
  // sends again or prints such a document, and refuses what the one table
  // refuses. The lifecycle test drives every command so declared against the
  // table, for every kind and state; a command that changes a document's rows
  // without a declaration is refused where the registry watches (tests):
  //
  //   reg.add(Declaracion{"anular_venta", ...}.evento_de(T::Factura, E::Anular).evento_de(T::GuiaRemision, E::Anular), f);
  template <class T, class E>
  constexpr Declaracion evento_de(T tipo, E ev) const {
    Declaracion d = *this;
    for (auto& e : d.eventos)
      if (e.tipo < 0) {
        e = {static_cast<int>(tipo), static_cast<int>(ev)};
        return d;
      }
    throw std::logic_error("demasiados eventos de documento en un comando");
  }
  // Changes rows of a document's tables without being an event of its life
  // (a payment's verification, a delivery's dispatch state, a draft's
  // deletion); `motivo` says why.
  constexpr Declaracion cambia_sin_evento(std::string_view motivo) const {
    Declaracion d = *this;
    d.sin_evento = motivo;
    return d;
  }
  // Its reply's lists hold what `motivo` says (one document's lines, what
  // the caller sent, a fixed set), never rows of a table that grows with the
  // shop's data, whatever the shop holds. The paged-reply walk calls every
  // command whose reply holds a list on a shop with more rows than a page
  // holds, except those so declared; a paged command is never one.
  constexpr Declaracion lista_acotada(std::string_view motivo) const {
    Declaracion d = *this;
    d.acotada = motivo;
    return d;
  }
  // Creates or saves a record and answers it: its reply is that record as
  // the read command `lectura` answers it once the command is done, read
  // back from what was stored, never made of what the caller sent. A suite
  // walks every command so declared, calls its read and fails for a field
  // that differs:
  //
  //   reg.add(Declaracion{"crear_gasto", ...}.responde_registro("obtener_gasto"), crear_gasto);
  constexpr Declaracion responde_registro(std::string_view lectura) const {
    Declaracion d = *this;
    d.lectura_del_registro = lectura;
    return d;
  }
  // Writes rows and answers a record that is none of the shop's stored
  // records: `motivo` says what it is (a closing's summary, how many rows an
  // import took, a sign-in's session). Where the registry watches (tests), a
  // synchronous command answering a record that writes a row without either
  // declaration fails.
  constexpr Declaracion responde_resultado(std::string_view motivo) const {
    Declaracion d = *this;
    d.resultado = motivo;
    return d;
  }
  // Writes a file among the generated files the window downloads (an
  // export, a backup in the default folder): the file is kept as this
  // command's, downloaded only by a user its needs admit, and replaced only
  // by this same command.
  constexpr Declaracion genera_archivo() const {
    Declaracion d = *this;
    d.genera = true;
    return d;
  }
};

// What a transport must know of a command, as its declaration says.
struct Rasgos {
  bool verifica_pin = false;   // tries a PIN a person typed
  bool encolable = false;      // a client till may queue it while offline
  bool solo_servidor = false;  // a client till must send it to the server
  bool genera_archivo = false; // writes a generated file the window downloads
  bool solo_lectura = false;   // only reads, never through the writing connection
  bool de_la_caja = false;     // a client till runs it itself (see Declaracion::de_la_caja)
};

// The Context of the command running on this thread when that command is
// declared to check a PIN; null otherwise. The PIN limits read the caller
// from it, so a PIN is never tried outside such a command.
const Context* contexto_con_pin();
// Makes `ctx` the one whose PIN may be tried on this thread (a door that is
// no command: usuarios/limite_intentos.hpp's PruebaDePin); the one before.
const Context* fijar_contexto_con_pin(const Context* ctx);

// The name of the command running on this thread when that command is
// declared to write a generated file; empty otherwise. A generated file is
// kept as the file of the command that wrote it.
std::string_view comando_que_genera();

// The signed-in user of the command running on this thread when that command
// is declared to write a generated file; none otherwise. A generated file is
// kept as the file of the user it was made for, too.
std::optional<SesionActiva> quien_genera();
// Notes the user of `admitido`, the Context a command writing generated files
// runs in once admitted, as quien_genera() (the registry calls it).
void anotar_quien_genera(const Context& admitido);

// Whether the caller of `ctx` may see costs (holds `ver_costos`; an
// administrator does): what every reply's cost fields (POS_COSTO) follow.
bool ve_costos_el_llamante(const Context& ctx);

// The default refusals of the needs.
inline constexpr std::string_view kTextoSinSesion = "Debe iniciar sesión";
inline constexpr std::string_view kTextoSoloAdmin = "Se requiere permisos de administrador";
inline constexpr std::string_view kTextoSinPermiso = "No tiene permiso para esta operación";
// The refusal, on a client till, of what only the server does.
inline constexpr std::string_view kTextoSoloServidor =
    "Esta operación necesita el equipo servidor: hágala en el equipo servidor. Desde este terminal no se puede "
    "registrar ni guardar para después.";

// The refusal, at a client till, of what the till neither sends to its
// server nor does itself: it is done at the shop's main till, the server.
inline constexpr std::string_view kTextoEnLaCajaPrincipal =
    "Esta opción se usa en la caja principal (el equipo servidor); desde esta caja no se puede hacer.";

// What a command needs of its caller, as the registry checks it once the
// arguments are read (an argument error is answered first, as the handler
// would have).
struct Necesidades {
  Acceso acceso = Acceso::SinDeclarar;
  std::vector<std::string> permisos;  // any one of them will do
  std::string motivo_libre;
  std::string sin_sesion;
  std::string sin_permiso;
};

// Nothing when the caller of `ctx` has what `n` asks; otherwise the refusal
// (kind SinSesion or Prohibido, with the declared text). Takes the session lock.
Result<void> admitir_necesidades(const Necesidades& n, const Context& ctx);

// Admits the caller of `ctx` as admitir_necesidades() does and answers the
// Context the handler runs in: `ctx` itself, or, at a client till whose
// window holds no session (its user signed in on the server), `propio` made
// from `ctx` with a session of the user the server names, the one admitted.
Result<Context*> contexto_admitido(const Necesidades& n, Context& ctx, std::optional<Context>& propio);

// A command declares itself once, where its area registers it:
//
//   struct AbrirCajaArgs {
//     double monto_inicial = 0;
//     std::optional<std::string> motivo_diferencia;
//     POS_RECORD(AbrirCajaArgs, POS_ALL, POS_REQ(monto_inicial), POS_OPT(motivo_diferencia))
//   };
//   Result<CajaSesion> abrir_caja(Context& ctx, AbrirCajaArgs a);
//   ...
//   reg.add(Declaracion{"abrir_caja", Modo::Sync, Area::Caja}.con_sesion(), abrir_caja);
//
// The handler's parameter is its argument record (read with rec::read_args:
// camelCase keys, the boundary's error texts, every argument decoded before
// the handler runs) and its result type is the reply (written with rec::write;
// `json` for a reply of free form). The registry entry, the catalogue line and
// the front end's TypeScript types all come from this one line.
class CommandRegistry {
 public:
  CommandRegistry();
  ~CommandRegistry();
  CommandRegistry(const CommandRegistry&) = delete;
  CommandRegistry& operator=(const CommandRegistry&) = delete;

  // An asynchronous command that waits on the network as a Tarea: it holds a
  // worker only while it computes, never while it waits.
  //
  //   Tarea<Result<ResultadoEmisionSri>> emitir(Context& ctx, EmitirArgs a);
  //   reg.add(Declaracion{"emitir", Modo::Async, Area::Facturacion}.con_sesion(), emitir);
  template <class A, class R>
  void add(Declaracion d, Tarea<Result<R>> (*handler)(Context&, A)) {
    using Args = std::remove_cvref_t<A>;
    static_assert(rec::IsRecord<Args>, "the arguments of a command are a record");
    std::string name(d.nombre);
    if (d.modo != Modo::Async) abortar_registro("un comando que espera en la red es asíncrono: " + name);
    Entry e = entrada(d);
    e.run_tarea = [handler, name, nec = e.nec](Context& c, const json& payload) {
      return correr_tarea<Args, R>(handler, name, nec, c, payload);
    };
    e.args_ts = [](rec::TsTypes& t) { return t.args_type<Args>(); };
    e.result_ts = [](rec::TsTypes& t) { return t.type<R>(); };
    e.responde_un_registro = es_registro<R>();
    comprobar_respuesta(name, e);
    insert(std::move(name), std::move(e));
  }

  template <class A, class R>
  void add(Declaracion d, Result<R> (*handler)(Context&, A)) {
    add<std::remove_cvref_t<A>, R>(d, [handler](Context& c, std::remove_cvref_t<A>&& a) { return handler(c, std::move(a)); });
  }

  // The same for a callable whose argument record and reply are named.
  template <class A, class R, class F>
  void add(Declaracion d, F handler) {
    static_assert(rec::IsRecord<A>, "the arguments of a command are a record");
    std::string name(d.nombre);
    Entry e = entrada(d);
    // One call answers in either reply form: a value, or its text.
    auto l = std::make_shared<Llamada<F>>(Llamada<F>{std::move(handler), name, e.nec});
    e.run = [l](Context& c, const json& payload, json* valor, std::string* texto) -> Result<void> {
      bool con_costos = false;
      Result<R> r = ejecutar<A, R>(l->handler, l->name, *l->nec, c, payload, con_costos);
      if (!r) return std::unexpected(std::move(r.error()));
      rec::CostosOcultos ocultos(!con_costos);
      if (texto) rec::write_text(*r, *texto);
      else if constexpr (std::is_same_v<R, json>) *valor = std::move(*r);
      else *valor = rec::write(*r);
      return {};
    };
    e.args_ts = [](rec::TsTypes& t) { return t.args_type<A>(); };
    e.result_ts = [](rec::TsTypes& t) { return t.type<R>(); };
    e.responde_un_registro = es_registro<R>();
    comprobar_respuesta(name, e);
    insert(std::move(name), std::move(e));
  }

  bool has(std::string_view name) const { return map_.contains(std::string(name)); }
  // Names in the order they were added.
  const std::vector<std::string>& names() const { return order_; }
  Modo modo(std::string_view name) const;
  int area(std::string_view name) const;
  // Whether another machine may call it (false for unknown names).
  bool de_red(std::string_view name) const;
  // What it needs of its caller, as declared (nullptr for unknown names).
  const Necesidades* necesidades(std::string_view name) const;
  // What a transport must know of it (all false for unknown names).
  Rasgos rasgos(std::string_view name) const;
  // Whether a client till's window refuses it: neither its server takes it
  // from another machine (nor replays it from the till's queue) nor is it the
  // till's own (false for unknown names).
  bool fuera_de_la_caja(std::string_view name) const;
  // The events of documents' lives it is, as declared (empty for unknown names).
  std::vector<EventoDeDocumento> eventos(std::string_view name) const;
  // Why it changes a document's rows without being an event; empty when undeclared.
  std::string_view cambia_sin_evento(std::string_view name) const;
  // What bounds the reply's lists of `name` as declared (`lista_acotada`);
  // empty for any other.
  std::string_view lista_acotada(std::string_view name) const;
  // The read command whose answer the reply of `name` is (`responde_registro`),
  // and what its reply is instead (`responde_resultado`); empty when undeclared.
  std::string_view responde_registro(std::string_view name) const;
  std::string_view responde_resultado(std::string_view name) const;

  // From now on every synchronous command of every registry is watched on
  // `c` (the write connection of the database the commands run on): one that
  // updates or deletes a row of a document's tables (kTablasDeDocumentos)
  // that it did not insert itself, without declaring itself an event of a
  // document's life or why it is none, fails with kind Interno and the name
  // of the table. The lifecycle tests watch; the application does not.
  // `si` false stops watching (the hook stays, idle). Caller holds the
  // connection's lock.
  static void vigilar_documentos(Conn& c, bool si = true);
  // From now on every synchronous command whose reply is a record is watched
  // on `c`: one that inserts or changes a row of any table without declaring
  // what its reply is (`responde_registro` or `responde_resultado`) fails with
  // kind Interno and the name of the table. The shared test fixture watches
  // every suite; the application does not. Caller holds the connection's lock.
  static void vigilar_respuestas(Conn& c, bool si = true);

  // Runs one call and hands its one reply to `reply`: synchronously for a sync
  // command, as a task of the bounded runner for an async one (a full queue
  // answers at once with an error). Unknown names answer "Command <name> not
  // found"; a call whose caller lacks what the command needs (a signed-in user,
  // a permission, this machine's window) is refused before the handler runs.
  // Never throws; the database stays usable after a failing command (its
  // transaction rolls back, its lock is released).
  void dispatch(Context& ctx, const std::string& name, const json& payload,
                std::function<void(Result<json>)> reply) const;

  // Convenience for tests and callers that can wait: dispatch and wait for the reply.
  Result<json> invoke(Context& ctx, const std::string& name, const json& payload = json::object()) const;

  // invoke() for a caller that sends the reply on as text: returns `inicio`
  // followed by the reply's JSON text, written straight from the command's
  // typed result (the same bytes as the reply's compact dump), so a listing of
  // tens of megabytes is never built as a JSON value.
  Result<std::string> invoke_texto(Context& ctx, const std::string& name, const json& payload,
                                   std::string inicio) const;

  // Waits for the asynchronous tasks already accepted; later ones are refused.
  void stop();

  // The front end's view of every command: the record interfaces, then the
  // `Comandos` map of name to { args; result }.
  std::string typescript() const;

  // The reply of `name` as declared: its TypeScript type ("unknown" for a
  // reply of free form) and the fields of every record it reaches, nested
  // ones included, with their cost marks. Empty for unknown names.
  struct RespuestaDeclarada {
    std::string tipo;
    std::map<std::string, std::vector<rec::TsTypes::CampoDeclarado>> records;
  };
  RespuestaDeclarada respuesta_declarada(std::string_view name) const;

 private:
  template <class F>
  struct Llamada {
    F handler;
    std::string name;
    std::shared_ptr<const Necesidades> nec;
  };
  // One call of a sync command up to its typed reply: its arguments read,
  // its caller admitted, its handler run.
  template <class A, class R, class F>
  // `con_costos` says whether the admitted caller may see costs.
  [[gnu::noinline]] static Result<R> ejecutar(F& h, const std::string& name, const Necesidades& nec, Context& c,
                                              const json& payload, bool& con_costos) {
    A args = rec::read_args<A>(payload, name);
    std::optional<Context> propio;
    auto admitido = contexto_admitido(nec, c, propio);
    if (!admitido) return std::unexpected(std::move(admitido.error()));
    anotar_quien_genera(**admitido);
    Result<R> r = h(**admitido, std::move(args));
    // Read once it has run: a sign-in answers as the user it signed in.
    con_costos = ve_costos_el_llamante(**admitido);
    return r;
  }
  template <class Args, class R, class H>
  static Tarea<Result<json>> correr_tarea(H handler, std::string name, std::shared_ptr<const Necesidades> nec,
                                          Context& c, json payload) {
    Args args = rec::read_args<Args>(payload, name);
    std::optional<Context> propio;
    auto admitido = contexto_admitido(*nec, c, propio);
    if (!admitido) co_return std::unexpected(std::move(admitido.error()));
    Result<R> r = co_await handler(**admitido, std::move(args));
    const bool con_costos = ve_costos_el_llamante(**admitido);
    if (!r) co_return std::unexpected(std::move(r.error()));
    if constexpr (std::is_same_v<R, json>) co_return std::move(*r);
    else {
      rec::CostosOcultos ocultos(!con_costos);
      co_return rec::write(*r);
    }
  }
  [[noreturn]] static void abortar_registro(const std::string& motivo);
  // Whether a reply of type R is a record, or an optional one.
  template <class R>
  struct EsRegistro : std::bool_constant<rec::IsRecord<R>> {};
  template <class R>
  struct EsRegistro<std::optional<R>> : std::bool_constant<rec::IsRecord<R>> {};
  template <class R>
  static constexpr bool es_registro() {
    return EsRegistro<R>::value;
  }
  struct Entry;
  // Aborts on a reply declaration that does not fit `e`'s reply.
  static void comprobar_respuesta(const std::string& name, const Entry& e);
  static void comprobar_acceso(const Declaracion& d);

  struct Entry {
    // A call of a command that does not wait as a Tarea: its reply as a value
    // into `valor`, or, when `texto` is given, as its JSON text appended there.
    std::function<Result<void>(Context&, const json&, json* valor, std::string* texto)> run;
    std::function<Tarea<Result<json>>(Context&, const json&)> run_tarea;  // a command that waits as a Tarea
    Modo modo = Modo::Sync;
    int area = 0;
    bool red = false;
    Rasgos rasgos;
    std::vector<EventoDeDocumento> eventos;
    std::string sin_evento;
    std::string acotada;
    std::string lectura_del_registro;
    std::string resultado;
    bool responde_un_registro = false;  // its reply is a record (or none of one)
    std::shared_ptr<const Necesidades> nec;
    std::string (*args_ts)(rec::TsTypes&) = nullptr;
    std::string (*result_ts)(rec::TsTypes&) = nullptr;
  };
  void insert(std::string name, Entry e);
  // An entry with what the declaration says (mode, area, needs), no handler
  // yet. Aborts on a declaration that does not say what its caller needs.
  static Entry entrada(const Declaracion& d);
  // The reply of `e`'s run as a value, every failure it throws answered as
  // its kind.
  static Result<json> responder(const Entry& e, Context& ctx, const std::string& name, const json& payload);
  // The refusal of a call from another machine to a command of this one's window.
  Result<void> admitir_llamante(const Entry& e, const Context& ctx, const std::string& name) const;

  std::unordered_map<std::string, Entry> map_;
  std::vector<std::string> order_;
  std::unique_ptr<TaskRunner> tasks_;
};

}  // namespace pos
