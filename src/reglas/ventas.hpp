#pragma once
// Business rules about sales that more than one area applies: which sales
// count as money taken in, and how much of a sale came in cash. The SQL
// rules are string-literal fragments so that every query stays one literal
// (and one cached statement); `t` is the table prefix of `ventas` in the
// query, "v." or "" (an empty literal).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos::reglas {

// One part of a split payment, as much as the cash rule needs of it.
struct ParteDePago {
  std::string_view forma_pago;
  double monto = 0;
};

// The cash part of a sale: what it put into the open session's expected
// cash. A split payment brings in its parts written "EFECTIVO" (exactly so:
// the parts are stored as given); otherwise a cash sale brings in its whole
// total unless it was sold on credit. Registration applies it to the sale
// being written, voiding to the stored sale to take the same amount back.
double parte_en_efectivo(const std::vector<ParteDePago>& partes, std::string_view forma_pago, bool a_credito,
                         double total);

}  // namespace pos::reglas
