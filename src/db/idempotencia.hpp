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
#include "records/record.hpp"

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

// The reply `comando` stored for `clave`, read back as the command's reply
// record; nothing when the key is empty or unknown. Looked up under the lock
// that will record the key, so a retry can never slip between the two.
template <class T>
std::optional<T> respuesta_previa(Conn& c, std::string_view clave, std::string_view comando) {
  if (clave.empty()) return std::nullopt;
  auto r = c.scalar_text("SELECT respuesta FROM pos_idempotencia WHERE clave = ?1 AND comando = ?2", clave, comando);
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
