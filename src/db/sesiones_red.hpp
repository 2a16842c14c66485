#pragma once
// The signed-in user of each terminal of the shop's network, kept so that a
// restart of the server does not sign every till out (a till replaying its
// queue after the restart still sells as its user). A terminal is named by
// the hash of the random id it sends, never by the id itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/sesion.hpp"
#include "db/database.hpp"

namespace pos::sesiones_red {

// Creates the table when missing (run by the schema pass).
void asegurar_esquema(Conn& c);

// The kept session of `terminal`, with the user's current name, role and
// permissions; nothing when none is kept or the user is no longer active.
std::optional<SesionActiva> leer(Conn& c, std::string_view terminal);

// Keeps (or, with no session, forgets) the session of `terminal`.
void guardar(Conn& c, std::string_view terminal, const std::optional<SesionActiva>& s);

}  // namespace pos::sesiones_red
