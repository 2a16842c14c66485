#pragma once
// A client terminal's own small database, offline.db in its data folder: a
// copy of the server's products (searched when the server cannot be
// reached), the queue of operations made meanwhile (replayed when it answers
// again, each with the key made when it was first attempted, so a replay
// whose reply is lost is never done twice), and blocks of sales-note numbers
// reserved from the server, kept until used.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/catalogo.hpp"

namespace pos {

class OfflineDb {
 public:
  explicit OfflineDb(std::shared_ptr<Database> db) : db_(std::move(db)) {}
  Database::Lock lock() { return db_->lock(); }

 private:
  std::shared_ptr<Database> db_;
};

// Opens (creating when missing) the file at `ruta` with its tables. Throws DbError.
std::shared_ptr<OfflineDb> abrir_offline_db_en(const std::filesystem::path& ruta);

// What a client till answers, for the commands it runs itself under the user
// signed in at it on its server, while that server cannot be reached.
inline constexpr const char* kSinServidorParaLaSesion =
    "Sin conexión con el servidor: esta caja no puede confirmar quién inició sesión en ella. Revise la red y que el "
    "equipo servidor esté encendido, y vuelva a intentar.";

// The refusal to keep a call for later although its command may be queued
// (declared encolable): nothing when the call may wait. The area that owns
// such a command registers it for the calls its server could still refuse
// when the queue reaches it, so a till queues only what its server will do
// and tells the person at once of the rest.
// `copia` reads the till's copy of a product (nothing for one it does not
// hold), for a refusal that depends on what is sold.
struct ProductoEnCopia {
  std::string nombre;
  bool requiere_serie = false;
  std::string tipo_producto = "SIMPLE";
  // The combo's components (fixed, or to choose from) told by serial.
  std::vector<ComponentePorSerie> componentes_por_serie;
};
using CopiaDeProductos = std::function<std::optional<ProductoEnCopia>(int64_t producto_id)>;
using NegativaDeEspera = std::optional<std::string> (*)(const json& args, const CopiaDeProductos& copia);
void impedir_espera_en_cola(const std::string& comando, NegativaDeEspera negativa);

// The commands a client terminal's page calls on its offline database.
void register_offline(CommandRegistry& reg);

// Runs `comando` with `args` on this client till's server, as this till (the
// id it keeps for itself there, and the user signed in at it there), and
// gives the command's reply data. Fails with the server's own refusal text,
// or with `sin_conexion` when the server is not configured, cannot be reached
// or does not answer. Takes the Database lock only to read the settings.
Result<json> invocar_en_el_servidor(const Context& ctx, const std::string& comando, const json& args,
                                    const std::string& sin_conexion, long timeout_ms = 15000);

}  // namespace pos
