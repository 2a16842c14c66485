#pragma once
// The pieces the handlers of the phones' API share with the router: a
// request as the router hands it over and the table row of a route.
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "movil/api.hpp"
#include "movil/rutas.hpp"
#include "records/record.hpp"

namespace pos::movil {

// What the routes of the phone's own session (sign-in, profile, push
// address) are handed: they read the phone's tokens themselves. Defined in
// movil/estado_sesion.hpp, which only they and the router include.
struct Estado;

class Puerta;

// A path segment or query value that is a whole decimal number (one leading
// "+" allowed) into `v`; false for anything else.
inline bool entero_valido(std::string_view s, int64_t& v) {
  std::string_view d = s;
  if (!d.empty() && d[0] == '+') d.remove_prefix(1);
  if (d.empty() || d[0] == '+') return false;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
  return ec == std::errc() && p == d.data() + d.size();
}

// One request, its parts already read and checked by the router.
struct Llamada {
  const httplib::Request& req;
  std::vector<int64_t> params;               // the path's :name segments, in order
  std::map<std::string, std::string> query;  // keys of the route's query record, once each
  json cuerpo;                               // the JSON body (null when the route takes none)
  // The phone's user, admitted by the router under the needs of the commands
  // the route stands for (unset on the routes of the phone's own session).
  std::optional<UsuarioApp> usuario;

  template <class T>
  T leer() const {
    return rec::read<T>(cuerpo);
  }
  std::optional<int64_t> query_i64(const std::string& clave) const {
    auto it = query.find(clave);
    if (it == query.end()) return std::nullopt;
    int64_t v = 0;
    const char* b = it->second.data();
    if (!it->second.empty() && *b == '+') ++b;
    std::from_chars(b, it->second.data() + it->second.size(), v);
    return v;
  }
  std::optional<std::string> query_texto(const std::string& clave) const {
    auto it = query.find(clave);
    if (it == query.end()) return std::nullopt;
    return it->second;
  }
};

// A route that stands for commands is handed the door (`Puerta`): the one
// way to run them, and nothing that reaches a table, a connection, the
// server or a context, so it cannot read an area but through a command. A
// route of the phone's own session is handed its state instead, and names
// no command (the router refuses a route that mixes the two).
using Manejador = Api<json> (*)(Puerta&, const Llamada&);
using ManejadorDeSesion = Api<json> (*)(Estado&, const Llamada&);

// A reply already written as JSON text (a long listing a command wrote): the
// router sends its bytes as they are instead of writing a tree. Carried as a
// binary value, which no reply tree holds otherwise.
inline json texto_json(std::string texto) { return json::binary(json::binary_t::container_type(texto.begin(), texto.end())); }

// How a route reads its query.
enum class Consulta {
  Ninguna,  // ignored
  Libre,    // every key as text (the last of a repeated key)
  VentasDia,
  Compras,
  Busqueda,
};

// The JSON body a route takes: none, or one that must fit a record.
using Validador = void (*)(const json&);

// A route is a command of the back end, or a named composition of commands:
// `comandos` names them, and the router admits the phone's user only when
// every one of them is declared for the network and its declared need (the
// need the window's screens have) holds for that user, before the handler
// runs. Only the routes of the phone's own session (sign-in, profile, push
// address) name none.
//
// A route of the phone's own work (taking orders, the kitchen, charging, the
// owner's figures) also needs the phone's permission its screen in the app
// stands for (`movil`): an administrator, or a user holding one of its keys;
// otherwise 403 with its text. Where that key is the whole of what the route
// needs (`abre_comandos`), it stands for the declared needs of the route's
// commands on this route alone: the owner's dashboard reads the reports'
// figures for whoever holds dueno_dashboard.
struct PermisoMovil {
  std::vector<std::string_view> claves = {};  // any one of them will do; none: only the commands' needs
  std::string texto = {};                     // the refusal
  bool abre_comandos = false;
};

struct DefRuta {
  const char* metodo;
  const char* patron;
  std::variant<Manejador, ManejadorDeSesion> manejar;
  Validador cuerpo = nullptr;  // null: the route reads no body
  Consulta consulta = Consulta::Ninguna;
  std::vector<std::string_view> comandos = {};
  PermisoMovil movil = {};
  // The route checks a PIN or a password a person typed: only then may it
  // try one, always under the installation's PIN limits
  // (usuarios/limite_intentos.hpp), with the caller's address.
  bool verifica_pin = false;
};

// `d` declared to check a PIN.
inline DefRuta verifica_pin(DefRuta d) {
  d.verifica_pin = true;
  return d;
}

// The phone's need of one key, with its refusal "Falta permiso: <key>".
PermisoMovil permiso_movil(std::string_view clave);

template <class T>
void validar(const json& j) {
  (void)rec::read<T>(j);
}

// Runs the area's own command `nombre` for the phone's user `u` (a session of
// its own, so what the command records carries that user) and gives its reply
// data; a refusal becomes an ApiError whose status is its kind's on the
// phones' API (estado_http_movil: the one table of statuses), and an
// operation key of another operation 422. The one way a route calls a command.
Api<json> comando(Puerta& e, const UsuarioApp& u, const std::string& nombre, const json& args,
                  const std::string& clave_idempotencia = {});

// The refusal of a command's failed reply `r` (as the endpoint wrote it), with
// the status of its kind on the phones' API.
std::unexpected<ApiError> fallo_del_comando(const RespuestaHttp& r);

// The same for the caller of the route `ll` (llamante: the user the router
// admitted): what a route that stands for a command does with it, so a
// handler neither finds its caller nor picks a status by hand, and never
// reaches an area's function but through its declared command.
Api<json> comando(Puerta& e, const Llamada& ll, const std::string& nombre, const json& args,
                  const std::string& clave_idempotencia = {});

// The command's reply as the endpoint wrote it (status and JSON text), for a
// route that hands a long listing on as it was written.
RespuestaHttp comando_en_texto(Puerta& e, const UsuarioApp& u, const std::string& nombre, const json& args);

// Tells the phones of the users holding `permiso` (and the administrators')
// through the push service; returns at once (movil/push.hpp).
void notificar(Puerta& e, std::string_view permiso, const std::string& titulo, const std::string& cuerpo,
               std::optional<json> datos);

class Puerta {
 public:
  Puerta(ServidorLan& srv, Opciones op) : srv_(srv), op_(std::move(op)) {}
  Puerta(const Puerta&) = delete;
  Puerta& operator=(const Puerta&) = delete;

 private:
  friend Api<json> comando(Puerta&, const UsuarioApp&, const std::string&, const json&, const std::string&);
  friend RespuestaHttp comando_en_texto(Puerta&, const UsuarioApp&, const std::string&, const json&);
  friend void notificar(Puerta&, std::string_view, const std::string&, const std::string&, std::optional<json>);
  ServidorLan& srv_;
  Opciones op_;
};

// The operation key (header Idempotency-Key) a phone sends with a request
// that moves money or stock, so that a retry answers the first result; empty
// when none was sent. A key out of its format is refused (400).
Api<std::string> clave_de_operacion(const Llamada& ll);

// The caller of a route that stands for commands: the user the router admitted.
Api<UsuarioApp> llamante(Puerta& e, const Llamada& ll);

// The caller of a route of the phone's own session: the token's user (401
// without one).
Api<UsuarioApp> llamante(Estado& e, const Llamada& ll);

// The handlers of each group of routes, in the router's order.
std::vector<DefRuta> rutas_sesion();
std::vector<DefRuta> rutas_caja();
std::vector<DefRuta> rutas_panel();
std::vector<DefRuta> rutas_catalogo();
std::vector<DefRuta> rutas_mesas();
std::vector<DefRuta> rutas_servicio();

}  // namespace pos::movil
