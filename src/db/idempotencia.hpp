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
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos::idempotencia {

// Creates the table of keys when missing (run by the schema pass).
void asegurar_esquema(Conn& c);

// The reply stored for `clave`, when an operation with that key was done.
std::optional<std::string> respuesta(Conn& c, std::string_view clave);

// Records the key with the command's name and its reply, inside the caller's
// transaction. A key already recorded throws DbError (a unique constraint),
// so the caller's transaction rolls back and the first reply stands.
void anotar(Conn& c, std::string_view clave, std::string_view comando, std::string_view respuesta);

// Whether a text is a usable key: 8 to 128 characters of letters, digits, '-'
// and '_'.
bool clave_valida(std::string_view clave);

}  // namespace pos::idempotencia
