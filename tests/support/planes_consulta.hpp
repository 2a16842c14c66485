#pragma once
// The query plans of the statements a command really runs: the statements are
// caught on the connection while the command runs, with their bound values
// written in, and each is then explained. For checks that a listing a person
// waits for reads through an index on a shop-sized database.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/database.hpp"

namespace pos::test {

// The statements run on `db` while `f` runs, with their values written in:
// on the main connection and on the reading one of the reports.
template <class F>
std::vector<std::string> sentencias_de(Database& db, F&& f) {
  std::vector<std::string> sentencias;
  auto al_empezar = [](unsigned, void* ctx, void* p, void*) -> int {
    if (char* s = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
      static_cast<std::vector<std::string>*>(ctx)->push_back(s);
      sqlite3_free(s);
    }
    return 0;
  };
  sqlite3* principal = db.lock()->raw();
  sqlite3* lectura = db.lectura()->raw();
  sqlite3_trace_v2(principal, SQLITE_TRACE_STMT, al_empezar, &sentencias);
  if (lectura != principal) sqlite3_trace_v2(lectura, SQLITE_TRACE_STMT, al_empezar, &sentencias);
  f();
  {
    auto c = db.lock();
    sqlite3_trace_v2(c->raw(), 0, nullptr, nullptr);
  }
  auto r = db.lectura();
  sqlite3_trace_v2(r->raw(), 0, nullptr, nullptr);
  return sentencias;
}

// The voids of sales of earlier months that a report takes off their days
// are read from an index of the voided sales alone (idx_pos_ventas_anuladas,
// idx_pos_ventas_anuladas_en_su_dia),
// beside the figures kept per day (POS_CON_ANULACIONES) or in a statement of
// their own. `lee_anulaciones_en_su_dia` says a statement reads them;
// `solo_anulaciones_en_su_dia` that it reads nothing else.
inline bool lee_anulaciones_en_su_dia(const std::string& sentencia) {
  return sentencia.find("anulada_at AS fecha") != std::string::npos;
}
inline bool solo_anulaciones_en_su_dia(const std::string& sentencia) {
  return lee_anulaciones_en_su_dia(sentencia) &&
         sentencia.find("UNION ALL SELECT * FROM (WITH ventas AS") == std::string::npos;
}

// The plan of the voids' part of a statement that reads figures kept per day
// beside them, one detail per line.
inline std::string plan_de_las_anulaciones(Database& db, const std::string& sentencia);

// The plan of one statement, one detail per line ("SEARCH v USING INDEX ...").
// Of a table kept per day read with the voids beside it (the second member
// of a UNION ALL that reads a voids' index), the plan is the kept table's
// alone: plan_de_las_anulaciones gives the other.
inline std::string plan_de(Database& db, const std::string& sentencia, bool anulaciones = false) {
  struct Paso {
    int id, padre;
    std::string detalle;
  };
  std::vector<Paso> pasos;
  {
    auto c = db.lock();
    auto st = c->prepare("EXPLAIN QUERY PLAN " + sentencia);
    while (st.step()) pasos.push_back({static_cast<int>(st.i64(0)), static_cast<int>(st.i64(1)), st.text(3)});
  }
  // Whether step k lies under the step `raiz`.
  const auto bajo = [&](size_t k, int raiz) {
    for (int id = pasos[k].id; id != 0;) {
      if (id == raiz) return true;
      int padre = 0;
      for (const auto& p : pasos)
        if (p.id == id) padre = p.padre;
      id = padre;
    }
    return false;
  };
  std::vector<int> de_anulaciones;
  for (size_t k = 0; k < pasos.size(); ++k) {
    if (pasos[k].detalle != "UNION ALL") continue;
    for (size_t j = 0; j < pasos.size(); ++j)
      if (bajo(j, pasos[k].id) && pasos[j].detalle.find("idx_pos_ventas_anuladas") != std::string::npos) {
        de_anulaciones.push_back(pasos[k].id);
        break;
      }
  }
  std::string plan;
  for (size_t k = 0; k < pasos.size(); ++k) {
    bool es = false;
    for (int raiz : de_anulaciones) es = es || bajo(k, raiz);
    if (es == anulaciones) plan += pasos[k].detalle + "\n";
  }
  return plan;
}

inline std::string plan_de_las_anulaciones(Database& db, const std::string& sentencia) {
  return plan_de(db, sentencia, true);
}

// True when the plan reads `tabla` (by its alias in the statement) from end
// to end: a SCAN of the table itself, or of a whole index of it.
inline bool recorre_entera(const std::string& plan, const std::string& alias) {
  // A name the plan makes of a subquery (a co-routine, a materialized view)
  // is no table: its rows are the subquery's, read by its own steps.
  for (const std::string de : {"CO-ROUTINE ", "MATERIALIZE "}) {
    const size_t k = plan.find(de + alias);
    const size_t fin = k + de.size() + alias.size();
    if (k != std::string::npos && (fin == plan.size() || plan[fin] == '\n')) return false;
  }
  size_t pos = 0;
  while ((pos = plan.find("SCAN " + alias, pos)) != std::string::npos) {
    size_t fin = pos + 5 + alias.size();
    if (fin == plan.size() || plan[fin] == ' ' || plan[fin] == '\n') return true;
    pos = fin;
  }
  return false;
}

}  // namespace pos::test
