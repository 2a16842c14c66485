#pragma once
// What every route of the phones' API shares: its error value and reply,
// the device token that names the calling phone's user, who may use the app
// and the phone's own session for the commands it calls.
//
// A phone signs in (auth/pin, auth/password) and gets a device token; only the
// token's SHA-256 digest is kept (table app_tokens). Every protected route
// turns the "Authorization: Bearer <token>" header into the caller
// (autenticar) and runs under a session of that user, never the desktop's.
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "app/context.hpp"
#include "app/json.hpp"
#include "db/database.hpp"

namespace pos::movil {

// The error of every handler: an HTTP status and the text the phone shows.
// Its body is {"ok": false, "error": text}, `ok` first.
struct ApiError {
  int status = 400;
  std::string error;
  // The kind of an area's refusal, as the command named it ("no_encontrado"…);
  // empty for the phone API's own refusals.
  std::string tipo = {};
};

template <class T>
using Api = std::expected<T, ApiError>;

inline std::unexpected<ApiError> api_error(int status, std::string texto) {
  return std::unexpected(ApiError{status, std::move(texto)});
}
// A failure of an area's operation, with the status of its kind.
std::unexpected<ApiError> api_error(const Error& e);
// A request refused by a check of the handler (400).
inline std::unexpected<ApiError> error_solicitud(std::string texto) { return api_error(400, std::move(texto)); }
// A fault of ours met while answering (a database or file failure): the
// status of an internal failure, its own text only in the log (it may hold
// the database's words or a path).
std::unexpected<ApiError> error_sql(const std::exception& e);

// The body of an error reply.
std::string cuerpo_error_api(const std::string& texto);

// The caller a device token resolves to.
struct UsuarioApp {
  int64_t id = 0;
  std::string nombre;
  std::string rol;
  std::vector<std::string> permisos;  // granted keys, ascending
  std::string permisos_texto;         // the user's permission object as stored
  int64_t token_id = 0;
  std::string direccion;  // the phone's network address

  bool es_admin() const { return rol == "ADMIN"; }
  bool tiene(std::string_view clave) const;
};

// The keys of a permission object whose value is exactly JSON true, in byte
// order; a text that is not a JSON object grants nothing.
std::vector<std::string> permisos_concedidos(std::string_view texto);

// The nine keys of which a user who is not an administrator needs one to use
// the phone app.
bool tiene_permiso_app_movil(const std::vector<std::string>& permisos);

// Whether a user of role `rol` with the permission object `permisos` may use
// the phone app: an administrator, or a holder of one of those keys. The one
// rule of the phones' sign-in, their user picker and the settings card.
bool puede_usar_app_movil(std::string_view rol, std::string_view permisos);

// The reference by which the phones' user picker names user `id`, and by
// which the sign-in routes take the chosen user back: a phone holds no token
// yet, so the picker gives no user's id, role or administrator flag. A keyed
// digest of the id under a key drawn when this program starts: it tells
// nothing of the id, cannot be made from an id, and changes with every start
// (a phone reads the picker again on its sign-in screen).
std::string referencia_de_usuario(int64_t id);
// The active user whose reference is `referencia`, if any. Throws DbError.
std::optional<int64_t> usuario_de_referencia(Database& db, std::string_view referencia);

// The token of an "Authorization: Bearer <token>" header: the header must
// hold only visible ASCII and tabs and begin with exactly "Bearer "; the
// token is the rest, trimmed. Empty when there is none.
std::string token_presentado(const httplib::Request& req);

// A new device token: a random version 4 UUID in its 36-character form.
std::string token_nuevo();

// The caller of a protected route, or 401.
Api<UsuarioApp> autenticar_token_app(Database& db, const httplib::Request& req);

// A Context for the phone's user: the installation's database and services,
// and a session of the phone's user of its own, so whatever a command records
// carries that user, not the desktop's.
Context contexto_de(const Context& base, const UsuarioApp& u);

}  // namespace pos::movil
