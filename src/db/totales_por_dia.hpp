#pragma once
// What the totals kept per day by triggers of the reports' own share: whether
// their triggers are all in place, and the schema pass's step that builds
// them again when they are not.
#include <string>

#include "db/database.hpp"
#include "util/registro.hpp"

namespace pos {

// True when every trigger named is in the database.
template <size_t N>
bool triggers_en_su_lugar(Conn& c, const char* const (&nombres)[N]) {
  std::string lista;
  for (const char* nombre : nombres) lista += std::string(lista.empty() ? "'" : ", '") + nombre + "'";
  try {
    return c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (" + lista + ")")
               .value_or(0) == static_cast<int64_t>(N);
  } catch (const DbError&) {
    return false;
  }
}

// Builds totals again with `reconstruir` when `al_dia` says they may have
// missed writes, once; a failure is logged with what they are and the pass
// goes on (the report then reads what the totals hold).
inline void reconstruir_si_faltan(Conn& c, bool (*al_dia)(Conn&), void (*reconstruir)(Conn&), const char* que) {
  if (al_dia(c)) return;
  try {
    reconstruir(c);
  } catch (const DbError& e) {
    log_error("No se pudieron preparar {}: {}", que, e.what());
  }
}

}  // namespace pos
