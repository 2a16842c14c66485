/*
 * Adds the device commands to whichever registry it is given; a process-wide flag keeps later
 * calls from adding the routes again.
 */
#include "movil/movil.hpp"

#include <mutex>

#include "movil/dispositivos.hpp"
#include "movil/rutas.hpp"
#include "red/servidor_lan.hpp"

namespace pos {

void register_movil(CommandRegistry& reg) {
  movil::register_dispositivos(reg);
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    agregar_rutas_red([](ServidorLan& srv) { return movil::crear_rutas_movil(srv); });
  });
}

}  // namespace pos
