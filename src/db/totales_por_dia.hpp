#pragma once
// What the totals kept per day by triggers of the reports' own share: whether
// their triggers are all in place, and the schema pass's step that builds
// them again when they are not.
#include <initializer_list>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/llenado_por_tramos.hpp"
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

// Drops every trigger named.
template <size_t N>
void quitar_triggers(Conn& c, const char* const (&nombres)[N]) {
  for (const char* nombre : nombres) c.exec(std::string("DROP TRIGGER IF EXISTS ") + nombre);
}

// Builds totals kept by triggers again, in one transaction: their triggers
// `nombres` dropped, their tables (`tablas`, each emptied) filled by
// `llenar` a range of rows at a time (the waiting page shows how far), and
// the triggers made again by `triggers`.
template <size_t N>
void reconstruir_totales(Conn& c, const char* const (&nombres)[N], const char* tablas,
                         const std::vector<LlenadoPorTramos>& llenar, std::initializer_list<const char*> triggers) {
  Transaction tx(c);
  quitar_triggers(c, nombres);
  c.exec(tablas);
  llenar_por_tramos(c, llenar);
  for (const char* sql : triggers) c.exec(sql);
  tx.commit();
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
