#pragma once
// The book of money movements of a period: what came in (sales, confirmed
// collections of credit, cash income) and what went out (expenses,
// withdrawals, purchases, supplier payments, credit notes), newest first.
#include "app/registry.hpp"

namespace pos {

// Adds listar_libro_movimientos.
void register_libro_movimientos(CommandRegistry& reg);

}  // namespace pos
