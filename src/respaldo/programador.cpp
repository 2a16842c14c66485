#include <cstdio>

#include "app/servicios_fondo.hpp"

namespace pos {

void programador_respaldo(std::shared_ptr<Database>) {
  std::printf("[Zarquentovila Backup] Respaldo programado no disponible en esta versión\n");
}

}  // namespace pos
