#pragma once
// Outgoing HTTP(S) requests (libcurl), certificate checks always on.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "util/tarea.hpp"

namespace pos {

struct HttpPeticion {
  std::string metodo = "GET";  // GET, POST, PUT, DELETE, PATCH
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::string cuerpo;
  long timeout_ms = 30000;          // whole transfer
  long timeout_conexion_ms = 10000;  // connection phase
  std::string archivo_ca;  // PEM file of the authorities to trust instead of the system's (tests' fakes)
};

struct HttpRespuesta {
  bool ok = false;      // the exchange completed (any status)
  long estado = 0;      // HTTP status
  std::string cuerpo;
  std::string error;    // transport error text when !ok
  bool timeout = false; // the time-out ran out
  std::map<std::string, std::string> cabeceras;  // lower-case names
  bool respuesta_iniciada = false;  // a status line arrived, even if the transfer failed after it
  bool peticion_enviada = false;    // the whole request went out: the server may have acted on it
};

// Performs one request; never throws. Safe to call from several threads at
// once. Blocks the calling thread until the answer or the time-out.
HttpRespuesta http_request(const HttpPeticion& p);

// The same request without a thread of the caller waiting for it: it runs on
// the process's network thread, which calls `fin` with the answer. `fin` must
// not wait on anything (it hands the answer on).
void http_request_async(HttpPeticion p, std::function<void(HttpRespuesta)> fin);

// The request as a step of a Tarea: the task is suspended, holding no
// thread, until the answer is in.
Tarea<HttpRespuesta> http_request_tarea(HttpPeticion p);

// Calls `fn` on the network thread once `espera` has passed.
void al_cabo_de(std::chrono::milliseconds espera, std::function<void()> fn);

// A pause of a Tarea: the task is suspended, holding no thread, for `espera`.
inline auto pausa(std::chrono::milliseconds espera) {
  return suspender([espera](std::function<void()> seguir) { al_cabo_de(espera, std::move(seguir)); });
}

// A transport failure of libcurl (its CURLcode) as a Spanish sentence that
// says what happened and what to do; libcurl's own texts are English and
// technical, and they reach people through the screens.
std::string mensaje_error_red(int codigo_curl);

// An HTTP status other than success, the same way ("El servidor respondió con
// un error (estado 503). Intente de nuevo en unos minutos.").
std::string mensaje_estado_http(long estado);

// Percent-encodes a text for a URL query or form value.
std::string url_encode(const std::string& s);

}  // namespace pos
