#pragma once
// The failures of a record that a person meets: a record that is not
// there, named as the person names it, and a value another record already
// holds. The command boundary answers the first as no_encontrado and the
// second as conflicto, each with its own text.
#include <string>
#include <string_view>

#include "app/json.hpp"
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

// A failed read of a record as the person meets it: a missing row is "not
// found", with its own text; anything else (the database busy or failing, a
// stored value of another type) is a fault of ours, "internal", whose own
// words stay in the log. The one way a caught failure of a read becomes a
// reply: a catch of a database failure never names "not found" by hand (a
// test walks every catch of the sources).
Error fallo_de_lectura(const std::exception& e);

// The text of a read that failed for a reason the person cannot act on.
inline constexpr std::string_view kTextoFalloDeLectura =
    "No se pudieron leer los datos por un error interno. Vuelva a intentarlo; si persiste, revise el registro del sistema.";

// What a person reads of a database failure: our own texts as they are, the
// engine's (in English, maybe naming a column or a file) in its words.
std::string texto_fallo_de_base(const DbError& e);

// Whether `e` is a uniqueness failure (a UNIQUE index or a primary key), and
// the text a person reads for it, naming the record and the field that
// already hold the value ("Ya existe un cliente con esa identificación.").
bool es_fallo_de_unicidad(const DbError& e);
std::string texto_de_unicidad(const DbError& e);

}  // namespace pos
