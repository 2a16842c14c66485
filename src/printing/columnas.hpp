#pragma once
// Required columns of the rows that tickets and cash reports read: a NULL
// stops the read of the row, any other value is converted the way SQLite
// converts it (a text amount reads as its number).
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/database.hpp"

namespace pos::impresion {

// Thrown for a NULL in a required column; what() names it the way the
// database layer does ("Invalid column type Null at index: 3, name: total").
struct ColumnaNula : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of column `col` of the current row. Throws ColumnaNula when it is NULL.
std::string texto_requerido(const Stmt& st, int col);
double numero_requerido(const Stmt& st, int col);
int64_t entero_requerido(const Stmt& st, int col);

}  // namespace pos::impresion
