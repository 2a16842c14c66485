#pragma once
// Required columns of the rows that tickets and cash reports read: a NULL
// stops the read of the row, any other value is converted the way SQLite
// converts it (a text amount reads as its number).
#include <cstdint>
#include <stdexcept>
#include <string>

#include "db/database.hpp"
#include "db/filas.hpp"

namespace pos::impresion {

// Thrown for a NULL in a required column (db/filas.hpp, Rigor::Convertida).
using pos::ColumnaNula;

// The value of column `col` of the current row. Throws ColumnaNula when it is NULL.
std::string texto_requerido(const Stmt& st, int col);
double numero_requerido(const Stmt& st, int col);
int64_t entero_requerido(const Stmt& st, int col);

}  // namespace pos::impresion
