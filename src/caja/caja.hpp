#pragma once
// Cash register: opening and closing of sessions (their expected cash is the
// rule of reglas/caja.hpp, efectivo_esperado), withdrawals,
// manual income, deposits in transit, the audit log, the session history and
// the session summary of the sales screen.
#include <cstdint>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/caja.hpp"

namespace pos {

// Whether the caller of `ctx` counts the drawer blind: the setting
// ocultar_monto_esperado_caja is on and the caller is not an administrator.
// What would tell them the expected cash of an open drawer leaves it out.
// Caller holds the Database lock (or a reading connection).
bool cierre_a_ciegas(Conn& c, const Context& ctx);

// `r` as the caller of `ctx` may read it: every reply that carries the
// expected cash of a drawer goes through here, so a blind counter is told it
// by none (records/caja.hpp, ocultar_esperado, says what is left out).
// Caller holds the Database lock (or a reading connection).
template <class R>
R segun_quien_cuenta(Conn& c, const Context& ctx, R r) {
  if (cierre_a_ciegas(c, ctx)) ocultar_esperado(r);
  return r;
}

// Adds the cash-register commands.
void register_caja(CommandRegistry& reg);

}  // namespace pos
