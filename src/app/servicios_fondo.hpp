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

class CommandRegistry;

// LAN server for other terminals and the mobile API, serving `reg`'s network
// commands on the database of `base`; `token` is the stored token (its salted
// hash, or a client terminal's token in clear). Returns at once.
// It listens on `host` (127.0.0.1 for this machine only, 0.0.0.0 for the
// shop's network).
void iniciar_servidor_lan(const Context& base, const CommandRegistry& reg, const std::string& host, uint16_t puerto,
                          std::string token);
// Stops the LAN server started above (before the registry it serves goes).
void detener_servidor_lan();
// mDNS announcement of the installation; returns at once.
void iniciar_anuncio_mdns(const std::string& instancia, uint16_t puerto, const std::string& negocio,
                          bool restaurante, bool app_movil);
// The client terminal's offline database (offline.db in the data folder), or
// null when it cannot be opened.
std::shared_ptr<OfflineDb> abrir_offline_db(const std::filesystem::path& data_dir);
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
