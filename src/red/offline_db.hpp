#pragma once
// A client terminal's own small database, offline.db in its data folder: a
// copy of the server's products (searched when the server cannot be
// reached), the queue of operations made meanwhile (replayed when it answers
// again, each with the key made when it was first attempted, so a replay
// whose reply is lost is never done twice), and blocks of sales-note numbers
// reserved from the server, kept until used.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/registry.hpp"
#include "db/database.hpp"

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

// The commands a client terminal's page calls on its offline database.
void register_offline(CommandRegistry& reg);

}  // namespace pos
