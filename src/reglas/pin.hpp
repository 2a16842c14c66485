#pragma once
// The PIN rule, once: the form of a PIN, how a stored one is checked, and who
// in service holds a given PIN (sign-in, the administrator's approval of a
// price change, the supervisor's approval of a cash closing, the check that a
// new PIN is not taken, the demonstration users).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "util/credencial.hpp"

namespace pos::reglas {

// Whether `pin` has the form of a user's PIN: 4 to 6 ASCII digits.
bool forma_de_pin(std::string_view pin);

// The PIN behind a stored pair of the older, fast form, found by trying every
// PIN of the accepted form (at most 1,110,000 hashes, the short ones first);
// none for a PIN of any other form, and none for a PIN stored with the slow
// derivation, which no search recovers.
std::optional<std::string> pin_guardado(const std::string& salt, const std::string& hash);

// What a successful sign-in with a PIN or a password does to a stored hash of
// the older, fast form: replaces it in place with the slow one
// (credencial_de_clave), now that the key is known. Nothing for a hash that
// is already slow. Throws DbError. Caller holds the lock.
enum class ClaveDeUsuario { Pin, Password };
void renovar_clave(Conn& c, int64_t usuario_id, ClaveDeUsuario cual, std::string_view clave, std::string_view hash);

// Name of the first administrator in service (lowest id) whose PIN is `pin`
// exactly as given, or none. Throws DbError. Caller holds the lock.
std::optional<std::string> administrador_con_pin(Conn& c, std::string_view pin);

// Name of a user, other than `excluir`, whose PIN is `pin`, or none: users
// out of service count too, so a user brought back never shares a PIN with
// one in service (a slow hash cannot be searched for its PIN then). Throws
// DbError when the users cannot be read. Caller holds the lock.
std::optional<std::string> pin_en_uso(Conn& c, std::string_view pin, std::optional<int64_t> excluir);

// The PIN of the administrator created on an empty user table: `bandera`
// (the start-up flag) when it is four digits, else `pin_admin_inicial=NNNN`
// in the installation file `instalacion.conf` of the data folder `dir`, else
// 8526. Reads the file; never fails.
std::string pin_admin_inicial(const std::optional<std::string>& bandera, const std::filesystem::path& dir);

}  // namespace pos::reglas
