#pragma once
// Cash register: opening and closing of sessions, expected cash, withdrawals,
// manual income, deposits in transit, the audit log, the session history and
// the session summary of the sales screen.
#include <cstdint>

#include "db/database.hpp"
#include "app/registry.hpp"

namespace pos {

// The cash that should be in the drawer of session `caja_id` now: initial
// amount + cash sales + cash parts of mixed sales + confirmed cash collections
// + manual income − expenses − withdrawals (closing deposits included).
// Recomputed from the movement tables, never taken from the running column.
// Only real sales count (not voided, not drafts, quotations or delivery
// guides). A term whose statement fails counts 0; never throws. May be
// negative. Caller holds the Database lock.
double calcular_efectivo_esperado_caja(Conn& c, int64_t caja_id);

// Whether the caller of `ctx` counts the drawer blind: the setting
// ocultar_monto_esperado_caja is on and the caller is not an administrator.
// What would tell them the expected cash of an open drawer leaves it out.
// Caller holds the Database lock (or a reading connection).
bool cierre_a_ciegas(Conn& c, const Context& ctx);

// Adds the cash-register commands.
void register_caja(CommandRegistry& reg);

}  // namespace pos
