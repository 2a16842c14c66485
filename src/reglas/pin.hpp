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

// The PIN behind a stored pair, found by trying every PIN of the accepted form
// (at most 1,110,000 hashes, the short ones first); none for a PIN of any
// other form.
std::optional<std::string> pin_guardado(const std::string& salt, const std::string& hash);

// Name of the first administrator in service (lowest id) whose PIN is `pin`
// exactly as given, or none. Throws DbError. Caller holds the lock.
std::optional<std::string> administrador_con_pin(Conn& c, std::string_view pin);

// Name of a user in service, other than `excluir`, whose PIN is `pin`, or
// none. Throws DbError when the users cannot be read. Caller holds the lock.
std::optional<std::string> pin_en_uso(Conn& c, std::string_view pin, std::optional<int64_t> excluir);

// The PIN of the administrator created on an empty user table: `bandera`
// (the start-up flag) when it is four digits, else `pin_admin_inicial=NNNN`
// in the installation file `instalacion.conf` of the data folder `dir`, else
// 8526. Reads the file; never fails.
std::string pin_admin_inicial(const std::optional<std::string>& bandera, const std::filesystem::path& dir);

}  // namespace pos::reglas
