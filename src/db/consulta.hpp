#pragma once
// A prepared statement read by position under the rules of db/filas.hpp, for
// the listings of every area: required and "null when unreadable" are
// Rigor::Tipada, "null when NULL" is Rigor::TipadaEstricta. A failed read
// throws DbError with a text that names the column, so a listing fails whole
// instead of returning part of its rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos {

class Consulta {
 public:
  // Prepares `sql` on the locked connection. Throws DbError.
  Consulta(Conn& c, std::string_view sql);

  template <class... A>
  Consulta& bind_all(const A&... a) {
    st_.bind_all(a...);
    return *this;
  }
  // Binds one parameter by number (statements whose parameters vary).
  template <class T>
  Consulta& bind(int i, const T& v) {
    st_.bind(i, v);
    return *this;
  }
  // Advances one row; true when a row is available. Throws DbError.
  bool step() { return st_.step(); }

  // Required.
  int64_t entero(int col) const;
  double numero(int col) const;
  std::string texto(int col) const;
  // Null when NULL.
  std::optional<int64_t> entero_o_nulo(int col) const;
  std::optional<double> numero_o_nulo(int col) const;
  std::optional<std::string> texto_o_nulo(int col) const;
  // Null when NULL or unreadable.
  std::optional<int64_t> entero_legible(int col) const;
  std::optional<double> numero_legible(int col) const;
  std::optional<std::string> texto_legible(int col) const;

 // The statement, for the record reader (db/filas.hpp).
  const Stmt& stmt() const { return st_; }

 private:
  Stmt st_;
};

}  // namespace pos
