#include "app/config_store.hpp"

namespace pos {

std::optional<std::string> leer_config_opt(Conn& c, std::string_view key) {
  try {
    return c.scalar_text("SELECT value FROM config WHERE key = ?1", key);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

bool demo_activo(Conn& c) {
  try {
    return c.scalar_text("SELECT value FROM config WHERE key = 'demo_activo'") == std::optional<std::string>("1");
  } catch (const DbError&) {
    return false;
  }
}

std::string leer_config(Conn& c, std::string_view key, std::string_view def) {
  auto v = leer_config_opt(c, key);
  return v ? *v : std::string(def);
}

void guardar_config_valor(Conn& c, std::string_view key, std::string_view value) {
  c.run("INSERT OR REPLACE INTO config (key, value) VALUES (?1, ?2)", key, value);
}

}  // namespace pos
