#pragma once
// Who is signed in at a client till. There the user signs in on the server,
// in the till's session kept there, so the till's own back end holds no
// session; the commands that run on the till itself (its printing, its link
// to the server) are admitted for the user the server names.
#include <optional>

#include "app/context.hpp"

namespace pos {

// Answers the user signed in on the server at the till of `ctx` (nothing
// when `ctx` is no client till's, or the server cannot say).
using SesionDeLaCaja = std::optional<SesionActiva> (*)(const Context& ctx);

// Sets the answer; the network area sets it when it registers its commands.
void fijar_sesion_de_la_caja(SesionDeLaCaja f);

// The user the server names for this till's window, or nothing.
std::optional<SesionActiva> sesion_de_la_caja(const Context& ctx);

}  // namespace pos
