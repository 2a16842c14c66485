#pragma once
// Who is signed in at a client till. There the user signs in on the server,
// in the till's session kept there, so the till's own back end holds no
// session; the commands that run on the till itself (its printing, its link
// to the server) are admitted for the user the server names.
#include <optional>

#include "app/context.hpp"

namespace pos {

// Answers the user signed in on the server at the till of `ctx` (nothing
// when `ctx` is no client till's, or nobody is signed in there), or the
// refusal that says the server cannot be reached: a till without its server
// does not know who is signed in, which is not the same as nobody.
using SesionDeLaCaja = Result<std::optional<SesionActiva>> (*)(const Context& ctx);

// Sets the answer; the network area sets it when it registers its commands.
void fijar_sesion_de_la_caja(SesionDeLaCaja f);

// The user the server names for this till's window, nothing, or the refusal
// that the server cannot be reached.
Result<std::optional<SesionActiva>> sesion_de_la_caja(const Context& ctx);

}  // namespace pos
