#pragma once
// Opening of the installation's database: location, connection settings, the
// schema pass and the opening-time fixes.
#include <filesystem>
#include <memory>
#include <string>

#include "db/database.hpp"
#include "db/esquema.hpp"

namespace pos {

// Where the database lives: `ZarquentovilaPOS/zarquentovila-pos.db` under the
// data folder (see data_dir.hpp).
std::filesystem::path ruta_db(const std::filesystem::path& data_dir);

// The first administrator's PIN when the installation chose none; anyone who
// read the manual knows it.
inline constexpr const char* kPinAdminDeFabrica = "8526";

// The connection's settings every open of the shop's database runs first:
// WAL, FULL sync (a sale the cashier was told is saved survives a power cut,
// which NORMAL in WAL mode does not promise), foreign keys, a busy wait.
inline constexpr const char* kAjustesDeConexion =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -8000; "
    "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;";

struct OpcionesApertura {
  // PIN of the administrator created when the user table is empty.
  std::string pin_admin_inicial = kPinAdminDeFabrica;
  // Told where the schema pass is (the window's waiting page shows it).
  ObservadorEsquema observar;
};

// Adds the administrator "ADMINISTRADOR" with `pin` when the user table is
// empty; does nothing otherwise, nor when the table cannot be read or written.
void crear_primer_admin(Conn& c, const std::string& pin);

// Creates the folder, opens and configures the connection (WAL, FULL sync,
// 8000 KiB cache, foreign keys, 5 s busy time-out), runs the schema pass and
// the opening-time fixes, and makes sure an administrator exists. Throws
// DbError with SQLite's message when the file cannot be opened or the schema
// pass fails. A new (empty) database gets its whole schema in one
// transaction: one synced commit instead of hundreds, and a first start cut
// short leaves the file empty, for the next start to do again.
std::shared_ptr<Database> abrir_db(const std::filesystem::path& file, const OpcionesApertura& op = {});

}  // namespace pos
