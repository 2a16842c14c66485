#pragma once
// The signed-in user of each terminal of the shop's network, kept so that a
// restart of the server does not sign every till out (a till replaying its
// queue after the restart still sells as its user), and the terminals an
// administrator signed in at. A terminal is named by
// the hash of the random id it sends, never by the id itself; its session by
// the hash of the secret the server handed that till when it signed in,
// never by the secret itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/sesion.hpp"
#include "db/database.hpp"

namespace pos::sesiones_red {

// Creates the table when missing (run by the schema pass).
void asegurar_esquema(Conn& c);

// A kept session and the hash of its secret (empty for a session kept before
// tills carried one: nobody holds its secret, so the till signs in again).
struct SesionGuardada {
  SesionActiva sesion;
  std::string huella_secreto;
};

// The kept session of `terminal`, with the user's current name, role and
// permissions; nothing when none is kept or the user is no longer active.
std::optional<SesionGuardada> leer(Conn& c, std::string_view terminal);

// Keeps (or, with no session, forgets) the session of `terminal` and the hash
// of its secret.
void guardar(Conn& c, std::string_view terminal, const std::optional<SesionActiva>& s,
             std::string_view huella_secreto);

// Records that an administrator signed in at `terminal` (the owner let that
// till in): a till reserves numbers only once the server knows it.
void conocer(Conn& c, std::string_view terminal, int64_t usuario_id);
// Whether an administrator ever signed in at `terminal`.
bool conocido(Conn& c, std::string_view terminal);

}  // namespace pos::sesiones_red
