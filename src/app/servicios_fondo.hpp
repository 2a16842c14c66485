#pragma once
// Background services started at start-up. Each lives in its own area; until
// an area is built its entry point logs that the service is not available and
// starts nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "db/database.hpp"
#include "app/context.hpp"
#include "app/sesion.hpp"

namespace pos {

class OfflineDb;

// LAN server for other terminals and the mobile API; returns at once.
void iniciar_servidor_lan(std::shared_ptr<Database> db, std::shared_ptr<SesionState> sesion, uint16_t puerto,
                          std::string token);
// mDNS announcement of the installation; returns at once.
void iniciar_anuncio_mdns(const std::string& instancia, uint16_t puerto, const std::string& negocio,
                          bool restaurante, bool app_movil);
// The client terminal's offline database, or null when it cannot be opened.
std::shared_ptr<OfflineDb> abrir_offline_db();
// A service running on a thread of its own; destroying it stops it and waits
// for its thread.
class ServicioEnMarcha {
 public:
  virtual ~ServicioEnMarcha() = default;
};
// Starts the backup scheduler on its own thread; it runs until the returned
// object is destroyed (at shutdown).
std::unique_ptr<ServicioEnMarcha> programador_respaldo(const Context& ctx);

}  // namespace pos
