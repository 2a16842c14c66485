#pragma once
// Operations that a caller may send more than once (a terminal replaying its
// queue after a lost reply) carry a key made when the operation was first
// attempted. The command that does the work records the key with its reply in
// the same transaction as its effect; a later call with the same key gets the
// first reply back and changes nothing.
//
//   Transaction tx(c);
//   ... the command's writes ...
//   idempotencia::anotar(c, clave, "registrar_venta", respuesta_json);  // throws on a repeated key
//   tx.commit();
//
// Any area can use it: the key is the caller's, the reply is stored as text.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::idempotencia {

// Creates the table of keys when missing (run by the schema pass).
void asegurar_esquema(Conn& c);

// The refusal of a key that another operation already used.
inline constexpr const char* kClaveAjena =
    "La clave de esta operación ya se usó en otra operación. Vuelva a iniciar la operación para que lleve una clave "
    "nueva.";

// Thrown when a key is used for an operation other than its own; the
// command's transaction rolls back and the caller is refused with
// error_clave_ajena.
class ClaveAjena : public std::runtime_error {
 public:
  ClaveAjena() : std::runtime_error(kClaveAjena) {}
};

// The refusal of a key of another operation (`texto`, kClaveAjena by
// default): a conflict whose figures say so, which the HTTP endpoints
// answer with status 422.
inline Error error_clave_ajena(std::string texto = kClaveAjena) {
  return Error(std::move(texto), TipoError::Conflicto, json{{"clave_ajena", true}});
}

// Whether `e` is error_clave_ajena's refusal.
inline bool es_clave_ajena(const Error& e) {
  return e.tipo == TipoError::Conflicto && e.datos.is_object() && e.datos.value("clave_ajena", false);
}

// The reply stored for `clave`, when an operation with that key was done.
std::optional<std::string> respuesta(Conn& c, std::string_view clave);

// The reply `comando` stored for `clave` acting on `objeto` (what the
// operation acts on, such as an order, or "" when the command names nothing
// further); nothing when the key is unknown. A key belongs to one operation:
// one recorded by another command or on another object throws ClaveAjena, and
// nothing is done.
std::optional<std::string> respuesta_de(Conn& c, std::string_view clave, std::string_view comando,
                                        std::string_view objeto = "");

// Records the key with the command's name, what it acted on and its reply,
// inside the caller's transaction. A key already recorded throws ClaveAjena,
// so the caller's transaction rolls back and the first reply stands.
void anotar(Conn& c, std::string_view clave, std::string_view comando, std::string_view respuesta,
            std::string_view objeto = "");

// Whether a text is a usable key: 8 to 128 characters of letters, digits, '-'
// and '_'.
bool clave_valida(std::string_view clave);

// The reply `comando` stored for `clave`, read back as the command's reply
// record; nothing when the key is empty or unknown. Looked up under the lock
// that will record the key, so a retry can never slip between the two. A key
// of another operation throws as respuesta_de does.
template <class T>
std::optional<T> respuesta_previa(Conn& c, std::string_view clave, std::string_view comando) {
  if (clave.empty()) return std::nullopt;
  auto r = respuesta_de(c, clave, comando);
  if (!r) return std::nullopt;
  return rec::read<T>(rec::parse_json(*r));
}

// Records the reply of `comando` for `clave` (nothing for an empty key) in the
// caller's transaction, as anotar does.
template <class T>
void anotar_respuesta(Conn& c, std::string_view clave, std::string_view comando, const T& respuesta) {
  if (!clave.empty()) anotar(c, clave, comando, rec::write(respuesta).dump());
}

}  // namespace pos::idempotencia
