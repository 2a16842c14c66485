#pragma once
// Filling a kept total from the rows in ranges of its source's ids, so that a
// long rebuild tells the waiting page the rows done of the rows to do. Each
// range's groups are added to what the table already holds (its key from
// the table itself, every other column a sum), so the ranges together give
// exactly what the whole fill gives: every measure is a sum of whole numbers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/database.hpp"

namespace pos {

struct LlenadoPorTramos {
  // The kept table and the columns the fill gives, in its SELECT's order.
  const char* tabla;
  const char* columnas;
  // The whole fill (one of the *_DE_LAS_FILAS statements).
  const char* seleccion;
  // The table whose ids the ranges walk ("ventas", "movimientos_inventario").
  const char* fuente;
  // Each text of `seleccion` that reads `fuente` (it must be there exactly
  // once) and what it becomes to read one range: ?1 the id the range starts
  // after, ?2 its last id. tramo_de() writes the usual one.
  std::vector<std::pair<std::string, std::string>> cortes;
};

// `(SELECT * FROM tabla WHERE id > ?1 AND id <= ?2) AS alias`: the rows of one
// range in place of the table (SQLite reads it as the table itself).
std::string tramo_de(const char* tabla, const char* alias);

// Runs every fill, one range at a time, telling the schema pass's observer
// the rows of the sources done of the rows to do (all the fills together).
// Throws DbError; throws std::logic_error when a text to cut is not in its
// fill exactly once. Caller holds the lock, inside the rebuild's transaction.
void llenar_por_tramos(Conn& c, const std::vector<LlenadoPorTramos>& llenados);

// The rows a range holds (100,000; tests make it small so that a rebuild
// walks several ranges).
void fijar_filas_por_tramo(int64_t filas);

}  // namespace pos
