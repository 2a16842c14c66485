/*
 * Checks a column's storage class for the typed reads and words the errors of a failed read; the
 * readers test with encaja() before they throw, while the statement is still on its row.
 */
#include "db/filas.hpp"

#include <sqlite3.h>

namespace pos::filas {

// NULL matches no class, so a required typed read of it ends in tipo_invalido().
bool encaja(const Stmt& st, int col, Clase k) {
  int t = st.tipo(col);
  switch (k) {
    case Clase::Entero:
      return t == SQLITE_INTEGER;
    case Clase::Numero:
      return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    case Clase::Texto:
      return t == SQLITE_TEXT;
    case Clase::Bytes:
      return t == SQLITE_BLOB;
  }
  return false;
}

void tipo_invalido(const Stmt& st, int col) {
  // Stays for SQLITE_BLOB, the one class without a case.
  const char* clase = "Blob";
  switch (st.tipo(col)) {
    case SQLITE_NULL:
      clase = "Null";
      break;
    case SQLITE_INTEGER:
      clase = "Integer";
      break;
    case SQLITE_FLOAT:
      clase = "Real";
      break;
    case SQLITE_TEXT:
      clase = "Text";
      break;
  }
  throw DbError(SQLITE_MISMATCH, std::string("Invalid column type ") + clase + " at index: " + std::to_string(col) +
                                     ", name: " + st.column_name(col));
}

// A catch of DbError does not take this one.
void columna_nula(const Stmt& st, int col) {
  throw ColumnaNula("Invalid column type Null at index: " + std::to_string(col) + ", name: " + st.column_name(col));
}

}  // namespace pos::filas
