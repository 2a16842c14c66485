#pragma once
// The failures of a record that a person meets: a record that is not
// there, named as the person names it, and a value another record already
// holds. The command boundary answers the first as no_encontrado and the
// second as conflicto, each with its own text.
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos {

// A row a step needs that is not there, named as the person names the record
// ("Orden de servicio no encontrada"). A DbError of code 0, so what tolerated
// a missing row still does; the command boundary answers it as no_encontrado
// with this text, the one way a missing record reaches a person.
class FilaNoEncontrada : public DbError {
 public:
  explicit FilaNoEncontrada(const std::string& texto) : DbError(0, texto) {}
};

// The text of a failed read of a record: a missing row's own text, else
// `registro` ("Venta no encontrada") and the database's text.
inline std::string texto_de_lectura(const std::exception& e, std::string_view registro) {
  if (dynamic_cast<const FilaNoEncontrada*>(&e)) return e.what();
  return std::string(registro) + ": " + e.what();
}

// Whether `e` is a uniqueness failure (a UNIQUE index or a primary key), and
// the text a person reads for it, naming the record and the field that
// already hold the value ("Ya existe un cliente con esa identificación.").
bool es_fallo_de_unicidad(const DbError& e);
std::string texto_de_unicidad(const DbError& e);

}  // namespace pos
