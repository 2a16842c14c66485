/*
 * Keeps one row per operation key in pos_idempotencia, so that a repeated call can be answered
 * with the first reply. Lookups go through guardada, and del_mismo decides whether the row belongs
 * to the sender and command asking. A command asks respuesta_de for an earlier reply and, when
 * there is none, does its work and calls anotar in the same transaction. rechazo_de_clave and
 * respuesta report another operation's key without throwing ClaveAjena.
 */
#include "db/idempotencia.hpp"

namespace pos::idempotencia {

// A new table gets origen from the second ALTER, since the CREATE does not list it. It already has
// objeto, so there the first ALTER fails on a duplicate column and that failure must be tolerated.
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
  // Folders made before keys named who sent them.
  c.try_exec("ALTER TABLE pos_idempotencia ADD COLUMN origen TEXT NOT NULL DEFAULT ''");
  // Keys past their retention are let go by age.
  c.try_exec("CREATE INDEX IF NOT EXISTS idx_pos_idempotencia_created_at ON pos_idempotencia(created_at)");
}

std::string origen(Llamante llamante, std::string_view terminal) {
  switch (llamante) {
    case Llamante::Ventana:
      return "ventana";
    case Llamante::Terminal:
      return "terminal:" + std::string(terminal);
    case Llamante::Movil:
      return "movil";
  }
  return "";
}

namespace {

struct ClaveGuardada {
  std::string origen;
  std::string comando;
  std::string objeto;
  std::string respuesta;
};

std::optional<ClaveGuardada> guardada(Conn& c, std::string_view clave) {
  auto st = c.prepare("SELECT origen, comando, objeto, respuesta FROM pos_idempotencia WHERE clave = ?1");
  st.bind_all(clave);
  if (!st.step()) return std::nullopt;
  ClaveGuardada g;
  g.origen = st.text(0);
  g.comando = st.text(1);
  g.objeto = st.text(2);
  g.respuesta = st.text(3);
  return g;
}

// A key recorded before keys named who sent them belongs to whoever sends it.
bool del_mismo(const ClaveGuardada& g, std::string_view origen, std::string_view comando) {
  return (g.origen.empty() || g.origen == origen) && g.comando == comando;
}

}  // namespace

// Does not compare objeto, so a key that passes here can still make respuesta_de throw.
std::optional<Error> rechazo_de_clave(Conn& c, std::string_view clave, std::string_view origen,
                                      std::string_view comando) {
  auto g = guardada(c, clave);
  if (!g || del_mismo(*g, origen, comando)) return std::nullopt;
  return error_clave_ajena();
}

std::optional<std::string> respuesta(Conn& c, std::string_view clave, std::string_view origen,
                                     std::string_view comando) {
  auto g = guardada(c, clave);
  if (!g || !del_mismo(*g, origen, comando)) return std::nullopt;
  return std::move(g->respuesta);
}

std::optional<std::string> respuesta_de(Conn& c, std::string_view clave, std::string_view origen,
                                        std::string_view comando, std::string_view objeto) {
  auto g = guardada(c, clave);
  if (!g) return std::nullopt;
  // A key recorded for order "15" and sent again for order "16" throws here instead of returning
  // the reply about 15.
  if (!del_mismo(*g, origen, comando) || g->objeto != objeto) throw ClaveAjena();
  return std::move(g->respuesta);
}

void anotar(Conn& c, std::string_view clave, std::string_view origen, std::string_view comando,
            std::string_view respuesta, std::string_view objeto) {
  if (guardada(c, clave)) throw ClaveAjena();
  // Old keys go only when a new one is recorded. The modifier becomes '-7 days', and both sides
  // are local times in one text format, so comparing the texts compares the times.
  c.run("DELETE FROM pos_idempotencia WHERE created_at < datetime('now', 'localtime', '-' || ?1 || ' days')",
        kDiasDeRetencion);
  c.run("INSERT INTO pos_idempotencia (clave, origen, comando, respuesta, objeto) VALUES (?1, ?2, ?3, ?4, ?5)", clave,
        origen, comando, respuesta, objeto);
}

bool clave_valida(std::string_view clave) {
  // The limits count bytes: "venta-01" has 8 and passes, "venta-1" has 7 and fails.
  if (clave.size() < 8 || clave.size() > 128) return false;
  for (char ch : clave) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace pos::idempotencia
