#include "db/idempotencia.hpp"

namespace pos::idempotencia {

void asegurar_esquema(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_idempotencia (
  clave TEXT PRIMARY KEY,
  comando TEXT NOT NULL,
  respuesta TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
))");
}

std::optional<std::string> respuesta(Conn& c, std::string_view clave) {
  return c.scalar_text("SELECT respuesta FROM pos_idempotencia WHERE clave = ?1", clave);
}

void anotar(Conn& c, std::string_view clave, std::string_view comando, std::string_view respuesta) {
  c.run("INSERT INTO pos_idempotencia (clave, comando, respuesta) VALUES (?1, ?2, ?3)", clave, comando,
        respuesta);
}

bool clave_valida(std::string_view clave) {
  if (clave.size() < 8 || clave.size() > 128) return false;
  for (char ch : clave) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace pos::idempotencia
