#pragma once
// The settings store: the `config` table of text keys and text values.
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos {

// The value of `key`, or `def` when the row is missing, its value is NULL or
// the read fails. An empty stored value is returned as the empty text.
// Inside a transaction, a failure that ends it is thrown (tolerar_fallo).
// Caller holds the Database lock.
std::string leer_config(Conn& c, std::string_view key, std::string_view def);

// The value of `key` when a non-NULL row exists. Caller holds the lock.
std::optional<std::string> leer_config_opt(Conn& c, std::string_view key);

// Whether demonstration mode is on: the setting `demo_activo` is exactly "1"
// ("true" or "1 " are not). A missing row or a failed read means it is off.
// Caller holds the lock.
bool demo_activo(Conn& c);

// INSERT OR REPLACE of one key. Throws DbError. Caller holds the lock.
void guardar_config_valor(Conn& c, std::string_view key, std::string_view value);

}  // namespace pos
