/*
 * Stores which user is signed in at each terminal and which terminals an administrator has signed
 * in at. Both tables are keyed by sha256_hex of the terminal's id, so leer, guardar, conocer and
 * conocido hash the id they receive first; a query with the raw id would find nothing.
 */
#include "db/sesiones_red.hpp"

#include "util/credencial.hpp"

namespace pos::sesiones_red {

void asegurar_esquema(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_sesiones_red (
  terminal TEXT PRIMARY KEY,
  usuario_id INTEGER NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  huella_secreto TEXT NOT NULL DEFAULT ''
))");
  // A database made before sessions carried their secret.
  c.try_exec("ALTER TABLE pos_sesiones_red ADD COLUMN huella_secreto TEXT NOT NULL DEFAULT ''");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_terminales_conocidos (
  terminal TEXT PRIMARY KEY,
  usuario_id INTEGER NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
))");
}

std::optional<SesionGuardada> leer(Conn& c, std::string_view terminal) {
  // The join hides the session of a deactivated user without deleting its row. NULL permissions
  // read as an empty JSON object.
  auto st = c.prepare(R"(SELECT u.id, u.nombre, u.rol, u.permisos, s.huella_secreto FROM pos_sesiones_red s
                         JOIN usuarios u ON u.id = s.usuario_id AND u.activo = 1 WHERE s.terminal = ?1)");
  st.bind_all(sha256_hex(terminal));
  if (!st.step()) return std::nullopt;
  return SesionGuardada{SesionActiva{st.i64(0), st.text(1), st.text(2), st.is_null(3) ? std::string("{}") : st.text(3)},
                        st.text(4)};
}

void guardar(Conn& c, std::string_view terminal, const std::optional<SesionActiva>& s,
             std::string_view huella_secreto) {
  const std::string clave = sha256_hex(terminal);
  // There is one row per terminal, so a new sign-in replaces the earlier user and secret hash.
  // Forgetting a session leaves pos_terminales_conocidos alone, so the till stays known.
  if (s)
    c.run(R"(INSERT OR REPLACE INTO pos_sesiones_red (terminal, usuario_id, updated_at, huella_secreto)
             VALUES (?1, ?2, datetime('now','localtime'), ?3))",
          clave, s->usuario_id, std::string(huella_secreto));
  else
    c.run("DELETE FROM pos_sesiones_red WHERE terminal = ?1", clave);
}

void conocer(Conn& c, std::string_view terminal, int64_t usuario_id) {
  // OR IGNORE keeps the first user and date when a terminal is recorded again.
  c.run("INSERT OR IGNORE INTO pos_terminales_conocidos (terminal, usuario_id) VALUES (?1, ?2)", sha256_hex(terminal),
        usuario_id);
}

bool conocido(Conn& c, std::string_view terminal) {
  return c.scalar_i64("SELECT 1 FROM pos_terminales_conocidos WHERE terminal = ?1", sha256_hex(terminal)).has_value();
}

}  // namespace pos::sesiones_red
