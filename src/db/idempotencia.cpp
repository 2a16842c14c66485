#include "db/idempotencia.hpp"

namespace pos::idempotencia {

void asegurar_esquema(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_idempotencia (
  clave TEXT PRIMARY KEY,
  comando TEXT NOT NULL,
  respuesta TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  objeto TEXT NOT NULL DEFAULT ''
))");
  // Folders made before keys named what they act on.
  c.try_exec("ALTER TABLE pos_idempotencia ADD COLUMN objeto TEXT NOT NULL DEFAULT ''");
}

std::optional<std::string> respuesta(Conn& c, std::string_view clave) {
  return c.scalar_text("SELECT respuesta FROM pos_idempotencia WHERE clave = ?1", clave);
}

namespace {

struct ClaveGuardada {
  std::string comando;
  std::string objeto;
  std::string respuesta;
};

std::optional<ClaveGuardada> guardada(Conn& c, std::string_view clave) {
  auto st = c.prepare("SELECT comando, objeto, respuesta FROM pos_idempotencia WHERE clave = ?1");
  st.bind_all(clave);
  if (!st.step()) return std::nullopt;
  ClaveGuardada g;
  g.comando = st.text(0);
  g.objeto = st.text(1);
  g.respuesta = st.text(2);
  return g;
}

}  // namespace

std::optional<std::string> respuesta_de(Conn& c, std::string_view clave, std::string_view comando,
                                        std::string_view objeto) {
  auto g = guardada(c, clave);
  if (!g) return std::nullopt;
  if (g->comando != comando || g->objeto != objeto) throw ClaveAjena();
  return std::move(g->respuesta);
}

void anotar(Conn& c, std::string_view clave, std::string_view comando, std::string_view respuesta,
            std::string_view objeto) {
  if (guardada(c, clave)) throw ClaveAjena();
  c.run("INSERT INTO pos_idempotencia (clave, comando, respuesta, objeto) VALUES (?1, ?2, ?3, ?4)", clave, comando,
        respuesta, objeto);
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
