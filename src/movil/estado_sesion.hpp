#pragma once
// The state the routes of the phone's own session are handed (sign-in,
// profile, push address): they read and write the phone's tokens on the
// database themselves, and name no command. Only those routes and the
// router include this; a route that stands for commands gets the door
// (`Puerta`, movil/enrutador.hpp), which holds no database.
#include "movil/enrutador.hpp"

namespace pos::movil {

struct Estado {
  ServidorLan& srv;
  Opciones op;

  Database& db() const { return *srv.base().db; }
  const Context& base() const { return srv.base(); }
};

}  // namespace pos::movil
