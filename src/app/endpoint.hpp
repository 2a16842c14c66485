#pragma once
// The one command endpoint: the body of an HTTP request becomes the argument
// record of a command, the registry runs it under the caller's Context, and
// its reply becomes the HTTP reply. The window's bridge mounts it today; the
// LAN terminals' and the phones' routes mount the same endpoint.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "app/registry.hpp"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace pos {

// How a failure reaches the caller's HTTP status. The window's page reads only
// the body (`ok`, `error`, `tipo`), so its bridge always answers 200; a
// network caller gets the status of the failure's kind as well.
enum class EstadosHttp { SiempreOk, PorTipo };

// The HTTP status of a failure's kind: 400 invalid, 401 not signed in, 403
// forbidden, 404 not found, 409 conflict and the refusals a person resolves
// (a PIN, a reason), 500 our own fault.
int estado_http(TipoError tipo);

// The status of a failure's kind on the phones' API: its app reads 400 for
// every refusal of the request itself (invalid, a conflict, a PIN or reason
// it needs); who the caller is, a thing not found and a fault of ours keep
// the statuses of estado_http.
int estado_http_movil(TipoError tipo);

// The body of a failed call: {"ok":false,"error":<text>,"tipo":<kind>} and,
// for a refusal the screen acts on, "datos".
std::string cuerpo_error(const Error& e);

// The refusal of a body sent as something other than JSON, at every network door.
inline constexpr std::string_view kTextoCuerpoNoJson =
    "El cuerpo de la petición debe enviarse como JSON (Content-Type: application/json)";

// What a person reads of a fault of ours whose own words (the database's, a
// library's, a path) stay in the log.
inline constexpr std::string_view kTextoFalloInterno =
    "Ocurrió un error interno. Vuelva a intentarlo; si persiste, revise el registro del sistema.";

struct RespuestaHttp {
  int estado = 200;
  std::string cuerpo;  // JSON text
};

// Runs `nombre` with the JSON object text `argumentos` (empty: no arguments)
// for the caller of `ctx`, and answers {"ok":true,"data":...} written once,
// straight from the command's typed reply, or the failure's body. Blocks until
// an asynchronous command has answered.
RespuestaHttp llamar_comando(const CommandRegistry& reg, Context& ctx, const std::string& nombre,
                             std::string_view argumentos, EstadosHttp estados);

// The same without waiting: the reply goes to `fin`, before this returns for
// a synchronous command, later and from the thread that finishes it for an
// asynchronous one. The calling thread (an HTTP worker) never waits on a
// command that waits on the network.
void llamar_comando(const CommandRegistry& reg, Context& ctx, const std::string& nombre,
                    std::string_view argumentos, EstadosHttp estados, std::function<void(RespuestaHttp)> fin);

// The same for a body that names the command itself: {"command": <name>,
// "args": {...}} (a network terminal's call).
RespuestaHttp llamar_invocacion(const CommandRegistry& reg, Context& ctx, std::string_view cuerpo,
                                EstadosHttp estados);

// One route of a listener: method, path pattern (a regular expression the
// whole decoded path must match) and its handler.
struct Ruta {
  enum class Metodo { Get, Post, Todos } metodo;  // Todos: every method, the handler sorts them
  std::string patron;
  std::function<void(const httplib::Request&, httplib::Response&)> manejar;
};

// Puts `rutas` on the server `svr` (the one HTTP server core), in order.
template <class Servidor>
void montar_rutas(Servidor& svr, const std::vector<Ruta>& rutas) {
  for (const auto& r : rutas) {
    if (r.metodo == Ruta::Metodo::Get) svr.Get(r.patron, r.manejar);
    else if (r.metodo == Ruta::Metodo::Post) svr.Post(r.patron, r.manejar);
    else svr.Todos(r.patron, r.manejar);
  }
}

}  // namespace pos
