#pragma once
// The router of the phones' API, mounted on the LAN server's listener (one
// HTTP server core, one port). Every path is written in full under
// /api/v1/app/.
//
// Serving one request:
//  1. the path is matched whole; a `:name` segment takes one segment, and a
//     literal segment wins over a parameter at the same place; no route: 404
//     with an empty body;
//  2. only the matched path's methods are served (GET also answers HEAD);
//     another method: 405 with an Allow header;
//  3. the request's parts are read before the handler runs, so a malformed
//     one is refused whether or not a token came with it: a path parameter
//     that is not an integer (400 "Invalid URL: "), a query that does not fit
//     (400 "Failed to deserialize query string: "), and for a JSON body: a
//     content type that is not JSON (415), a body over 2 MiB (413), text that
//     is not JSON (400), JSON that does not fit the route's record, a field
//     given twice included (422). These refusals are plain text;
//  4. the handler authenticates the device token (401), checks permissions
//     (403) and answers 200 with a JSON object, or {"ok": false, "error": ...}.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/endpoint.hpp"
#include "red/servidor_lan.hpp"
#include "util/http_client.hpp"

namespace pos::movil {

struct Opciones {
  size_t limite_cuerpo = 2 * 1024 * 1024;
  // Called with the push service's answer once a notification has gone (tests).
  std::function<void(const HttpRespuesta&)> fin_push;
};

// The API's routes, to mount on `srv` (ServidorLan::montar).
std::vector<Ruta> crear_rutas_movil(ServidorLan& srv, Opciones op = {});

// Method and path of every route, in the order they are registered.
std::vector<std::pair<std::string, std::string>> tabla_rutas_movil();

// A route with the commands it stands for (none: a route of the phone's own
// session).
struct RutaDeComandos {
  std::string metodo, patron;
  std::vector<std::string> comandos;
  // The phone's permission the route also needs (any one key; none: only
  // the commands' needs), and whether it stands for the commands' needs.
  std::vector<std::string> claves_movil;
  bool abre_comandos = false;
  // Handed the phone's own session's state rather than the door of the
  // commands (only the routes of the phone's own session are).
  bool de_la_sesion = false;
};
std::vector<RutaDeComandos> comandos_de_rutas_movil();

// Method and path of every route declared to check a PIN or a password.
std::vector<std::pair<std::string, std::string>> rutas_movil_que_verifican_pin();

}  // namespace pos::movil
