#include "app/config_store.hpp"

#include "db/filas_config.hpp"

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

bool actualizar_config_valor(Conn& c, std::string_view key, std::string_view value) {
  return c.run("UPDATE config SET value = ?2 WHERE key = ?1", key, value) > 0;
}

bool llenar_config_vacio(Conn& c, std::string_view key, std::string_view value) {
  return c.run("UPDATE config SET value = ?2 WHERE key = ?1 AND value = ''", key, value) > 0;
}

void sembrar_config_valor(Conn& c, std::string_view key, std::string_view value) {
  c.run("INSERT OR IGNORE INTO config (key, value) VALUES (?1, ?2)", key, value);
}

void borrar_config(Conn& c, std::string_view key) { c.run("DELETE FROM config WHERE key = ?1", key); }

std::vector<std::pair<std::string, std::string>> leer_todos_config(Conn& c, filas::Rigor rigor) {
  std::vector<std::pair<std::string, std::string>> out;
  auto st = c.prepare(filas::kSelectAjustes);
  while (st.step()) {
    auto a = filas::leer_ajuste(st, rigor);
    out.emplace_back(std::move(a.key), std::move(a.value));
  }
  return out;
}

void poner_config_segun_patron(Conn& c, std::string_view patron, std::string_view value,
                               const std::vector<std::string_view>& salvo) {
  std::string sql = "UPDATE config SET value = ?1 WHERE key LIKE ?2";
  for (size_t i = 0; i < salvo.size(); ++i) sql += " AND key NOT LIKE ?" + std::to_string(i + 3);
  auto st = c.prepare(sql);
  st.bind(1, value);
  st.bind(2, patron);
  for (size_t i = 0; i < salvo.size(); ++i) st.bind(static_cast<int>(i + 3), salvo[i]);
  st.step();
}

}  // namespace pos
