#pragma once
// Cash register: opening and closing of sessions (their expected cash is the
// rule of reglas/caja.hpp, efectivo_esperado), withdrawals,
// manual income, deposits in transit, the audit log, the session history and
// the session summary of the sales screen.
#include <cstdint>

#include "db/database.hpp"
#include "app/registry.hpp"

namespace pos {

// Adds the cash-register commands.
void register_caja(CommandRegistry& reg);

}  // namespace pos
