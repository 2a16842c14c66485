#pragma once
// Every row of every table of the database, as one text: a command refused or
// failed part-way must leave it exactly as it was. The tables are read from
// sqlite_master, so a table added later is covered without anyone listing it;
// sqlite_sequence too, which shows a row added and taken away again.
#include <string>
#include <vector>

#include "db/database.hpp"

namespace pos::test {

inline std::string huella_db(Database& db) {
  auto c = db.lock();
  std::vector<std::string> tablas;
  {
    auto st = c->prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND (name NOT LIKE 'sqlite_%' OR name = 'sqlite_sequence') "
        "ORDER BY name COLLATE BINARY");
    while (st.step()) tablas.push_back(st.text(0));
  }
  std::string out;
  for (const auto& t : tablas) {
    out += t;
    out += '\n';
    auto st = c->prepare("SELECT * FROM \"" + t + "\" ORDER BY rowid");
    while (st.step()) {
      for (int i = 0; i < st.columns(); ++i) {
        out += st.is_null(i) ? "NULL" : st.text(i);
        out += '|';
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace pos::test
