#include "app/servicios_fondo.hpp"

#include <cstdio>

namespace pos {

void iniciar_servidor_lan(std::shared_ptr<Database>, std::shared_ptr<SesionState>, uint16_t puerto, std::string) {
  std::printf("[Zarquentovila Server] Servidor LAN no disponible en esta versión (puerto %u)\n", puerto);
}

void iniciar_anuncio_mdns(const std::string&, uint16_t, const std::string&, bool, bool) {
  std::printf("[mDNS] Anuncio de servicio no disponible en esta versión\n");
}

}  // namespace pos
