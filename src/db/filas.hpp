#pragma once
// Reading result rows into values and records. Every reader of a row goes
// through leer_columna(): what a column accepts is decided here once, by
// the strictness the caller names, and a failed read names the column the
// way the database layer does ("Invalid column type Null at index: 3,
// name: total").
//
// A record (records/record.hpp) is filled by column name: each column of the
// row whose name (its alias, or the bare column name) equals a field's key
// fills that field; columns without a field are left alone, and fields
// without a column keep their value. A non-optional field is required, an
// optional one may be missing from the row. Columns are read in position
// order, so the first that fails decides the error.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "db/database.hpp"
#include "records/record.hpp"

namespace pos {

// Thrown for a NULL in a required column read with Rigor::Convertida.
struct ColumnaNula : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace filas {

enum class Rigor {
  // A value must have its field's storage class: INTEGER for an integer,
  // INTEGER or REAL for a number, TEXT for a text, BLOB for bytes. A required column fails
  // (DbError, SQLITE_MISMATCH) on NULL or another class; an optional one
  // reads as null then. The listings read this way: a listing fails whole
  // instead of showing a number where a name belongs.
  Tipada,
  // As Tipada, except that an optional column fails on another class and
  // is null only when NULL.
  TipadaEstricta,
  // Any non-NULL value is converted the way SQLite converts it (a text
  // amount reads as its number); a required column fails on NULL
  // (ColumnaNula), an optional one is null then. Printed documents read
  // this way: they print what is stored.
  Convertida,
  // Any value is converted the way SQLite converts it, and a NULL in a
  // required column reads as 0 or the empty text; an optional one is null
  // only when NULL. The cash register reads its own rows this way.
  Libre,
};

enum class Clase { Entero, Numero, Texto, Bytes };

// True when the value of column `col` has the storage class of `k`.
bool encaja(const Stmt& st, int col, Clase k);
// Throws DbError(SQLITE_MISMATCH) naming the column's class, index and name.
[[noreturn]] void tipo_invalido(const Stmt& st, int col);
// Throws ColumnaNula naming the column's index and name.
[[noreturn]] void columna_nula(const Stmt& st, int col);

template <class T>
constexpr Clase clase_de() {
  if constexpr (std::is_same_v<T, int64_t>)
    return Clase::Entero;
  else if constexpr (std::is_same_v<T, double>)
    return Clase::Numero;
  else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
    return Clase::Bytes;
  else
    return Clase::Texto;
}

template <class T>
T valor_de(const Stmt& st, int col) {
  if constexpr (std::is_same_v<T, int64_t>)
    return st.i64(col);
  else if constexpr (std::is_same_v<T, double>)
    return st.num(col);
  else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
    return st.blob(col);
  else
    return st.text(col);
}

// The value of column `col` of the current row as T (int64_t, double,
// std::string or the bytes of a BLOB), required.
template <class T>
T requerida(const Stmt& st, int col, Rigor r) {
  switch (r) {
    case Rigor::Tipada:
    case Rigor::TipadaEstricta:
      if (!encaja(st, col, clase_de<T>())) tipo_invalido(st, col);
      break;
    case Rigor::Convertida:
      if (st.is_null(col)) columna_nula(st, col);
      break;
    case Rigor::Libre:
      break;
  }
  return valor_de<T>(st, col);
}

// The value of column `col` as T, or nothing.
template <class T>
std::optional<T> opcional(const Stmt& st, int col, Rigor r) {
  if (st.is_null(col)) return std::nullopt;
  switch (r) {
    case Rigor::Tipada:
      if (!encaja(st, col, clase_de<T>())) return std::nullopt;
      break;
    case Rigor::TipadaEstricta:
      if (!encaja(st, col, clase_de<T>())) tipo_invalido(st, col);
      break;
    case Rigor::Convertida:
    case Rigor::Libre:
      break;
  }
  return valor_de<T>(st, col);
}

// A required text field that reads as a fixed value where it holds nothing
// usable: NULL, or under either typed rigor a value of another class.
struct Predeterminado {
  std::string_view campo;
  std::string_view valor;
};

// Fills field `campo` of `r` from column `col`; `predeterminado` is the
// field's fixed value when it has one.
template <class R, class M>
void leer_campo(const Stmt& st, int col, R& r, const rec::Field<R, M>& campo, Rigor rigor,
                const Predeterminado* predeterminado) {
  if constexpr (rec::is_optional<M>::value) {
    using T = typename M::value_type;
    if constexpr (std::is_same_v<T, bool>) {
      auto v = opcional<int64_t>(st, col, rigor);
      r.*(campo.member) = v ? std::optional<bool>(*v != 0) : std::nullopt;
    } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
      r.*(campo.member) = opcional<T>(st, col, rigor);
    }
  } else if constexpr (std::is_same_v<M, bool>) {
    // Flags are stored as 0/1 integers.
    r.*(campo.member) = requerida<int64_t>(st, col, rigor) != 0;
  } else if constexpr (std::is_same_v<M, int64_t> || std::is_same_v<M, double> || std::is_same_v<M, std::string> ||
                       std::is_same_v<M, std::vector<uint8_t>>) {
    if constexpr (std::is_same_v<M, std::string>) {
      if (predeterminado) {
        const Rigor suave = rigor == Rigor::TipadaEstricta ? Rigor::Tipada : rigor;
        r.*(campo.member) = opcional<M>(st, col, suave).value_or(std::string(predeterminado->valor));
        return;
      }
    }
    r.*(campo.member) = requerida<M>(st, col, rigor);
  }
}

// The rows of one statement read into records of R (see above): which field
// each column fills is worked out once, from the statement's column names,
// instead of for every row. For the long listings:
//
//   filas::Lector<Fila> lector(st, filas::Rigor::Tipada);
//   while (st.step()) out.push_back(lector.leer());
template <rec::IsRecord R>
class Lector {
 public:
  Lector(const Stmt& st, Rigor rigor, std::initializer_list<Predeterminado> predeterminados = {})
      : st_(st), rigor_(rigor) {
    const int n = st.columns();
    for (int col = 0; col < n; ++col) {
      const std::string nombre = st.column_name(col);
      int campo = -1, i = 0;
      std::apply([&](const auto&... f) { ((campo = campo < 0 && f.key == nombre ? i : campo, ++i), ...); },
                 R::record_fields());
      if (campo < 0) continue;
      std::optional<Predeterminado> p;
      for (const auto& x : predeterminados)
        if (x.campo == nombre) p = x;
      columnas_.push_back({col, campo, p});
    }
  }

  // Fills the fields of `r` from the statement's current row.
  void leer_en(R& r) const {
    for (const auto& c : columnas_) {
      int i = 0;
      std::apply(
          [&](const auto&... f) {
            ((i++ == c.campo ? leer_campo(st_, c.col, r, f, rigor_, c.predeterminado ? &*c.predeterminado : nullptr)
                             : void()),
             ...);
          },
          R::record_fields());
    }
  }
  R leer() const {
    R r{};
    leer_en(r);
    return r;
  }

 private:
  struct Columna {
    int col;
    int campo;  // index in R::record_fields()
    std::optional<Predeterminado> predeterminado;
  };
  const Stmt& st_;
  Rigor rigor_;
  std::vector<Columna> columnas_;
};

// Fills the fields of `r` from the current row by column name (see above).
template <rec::IsRecord R>
void leer(const Stmt& st, R& r, Rigor rigor, std::initializer_list<Predeterminado> predeterminados = {}) {
  Lector<R>(st, rigor, predeterminados).leer_en(r);
}

template <rec::IsRecord R>
R leer(const Stmt& st, Rigor rigor, std::initializer_list<Predeterminado> predeterminados = {}) {
  R r{};
  leer(st, r, rigor, predeterminados);
  return r;
}

}  // namespace filas
}  // namespace pos

// Whether the payment-voucher column `col` (a text literal naming it) holds a
// voucher: an SQL expression of 0 or 1. The listings answer this, as
// `tiene_comprobante`, instead of the picture; obtener_comprobante_pago
// answers the picture of one payment.
#define POS_TIENE_COMPROBANTE(col) "(" col " IS NOT NULL AND " col " != '')"
