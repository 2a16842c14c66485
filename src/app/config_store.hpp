#pragma once
// The settings store: the `config` table of text keys and text values. The
// only code that speaks SQL to that table; settings are read and written
// through the typed accessors of app/ajustes.hpp, and keys the table of
// settings does not know through these functions by key.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "db/filas.hpp"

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

// Sets the value of `key` only when its row exists; whether it did. Throws
// DbError. Caller holds the lock.
bool actualizar_config_valor(Conn& c, std::string_view key, std::string_view value);

// Sets the value of `key` only when its row holds the empty text; whether it
// did. Throws DbError. Caller holds the lock.
bool llenar_config_vacio(Conn& c, std::string_view key, std::string_view value);

// Inserts `value` only when `key` has no row (a seed). Throws DbError.
void sembrar_config_valor(Conn& c, std::string_view key, std::string_view value);

// Deletes the row of `key`. Throws DbError. Caller holds the lock.
void borrar_config(Conn& c, std::string_view key);

// Every row, in the order the database gives them, each read with `rigor`.
// Throws DbError (a value that is no text under Rigor::Tipada included).
std::vector<std::pair<std::string, std::string>> leer_todos_config(Conn& c, filas::Rigor rigor);

// Sets every setting whose key matches the SQL LIKE pattern `patron` to
// `value`, except the keys matching one of the patterns `salvo`. Throws
// DbError. Caller holds the lock.
void poner_config_segun_patron(Conn& c, std::string_view patron, std::string_view value,
                               const std::vector<std::string_view>& salvo);

}  // namespace pos
