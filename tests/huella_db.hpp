#pragma once
// Every row of every table of the database, as one text: a command refused or
// failed part-way must leave it exactly as it was. The tables are read from
// sqlite_master, so a table added later is covered without anyone listing it;
// sqlite_sequence too, which shows a row added and taken away again.
#include <string>
#include <vector>

#include "db/database.hpp"

namespace pos::test {

// The order a table's rows are read in to be compared: its rowid, or for a
// table kept in its key's order (WITHOUT ROWID), that key's columns.
inline std::string orden_de_sus_filas(Conn& c, const std::string& tabla) {
  std::string clave;
  auto st = c.prepare("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
  st.bind(1, tabla);
  const bool sin_rowid =
      c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE name = ?1 AND sql LIKE '%WITHOUT ROWID%'", tabla).value_or(0) > 0;
  if (!sin_rowid) return "rowid";
  while (st.step()) clave += (clave.empty() ? "\"" : ", \"") + st.text(0) + "\"";
  return clave;
}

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
    auto st = c->prepare("SELECT * FROM \"" + t + "\" ORDER BY " + orden_de_sus_filas(*c, t));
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
