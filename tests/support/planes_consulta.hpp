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

// The plan of one statement, one detail per line ("SEARCH v USING INDEX ...").
inline std::string plan_de(Database& db, const std::string& sentencia) {
  auto c = db.lock();
  auto st = c->prepare("EXPLAIN QUERY PLAN " + sentencia);
  std::string plan;
  while (st.step()) plan += st.text(3) + "\n";
  return plan;
}

// True when the plan reads `tabla` (by its alias in the statement) from end
// to end: a SCAN of the table itself, or of a whole index of it.
inline bool recorre_entera(const std::string& plan, const std::string& alias) {
  size_t pos = 0;
  while ((pos = plan.find("SCAN " + alias, pos)) != std::string::npos) {
    size_t fin = pos + 5 + alias.size();
    if (fin == plan.size() || plan[fin] == ' ' || plan[fin] == '\n') return true;
    pos = fin;
  }
  return false;
}

}  // namespace pos::test
