#include "printing/columnas.hpp"

namespace pos::impresion {

namespace {

void exigir(const Stmt& st, int col) {
  if (st.is_null(col))
    throw ColumnaNula("Invalid column type Null at index: " + std::to_string(col) + ", name: " + st.column_name(col));
}

}  // namespace

std::string texto_requerido(const Stmt& st, int col) {
  exigir(st, col);
  return st.text(col);
}

double numero_requerido(const Stmt& st, int col) {
  exigir(st, col);
  return st.num(col);
}

int64_t entero_requerido(const Stmt& st, int col) {
  exigir(st, col);
  return st.i64(col);
}

}  // namespace pos::impresion
