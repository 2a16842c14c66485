#include "respaldo/respaldo.hpp"

namespace pos {

namespace {

// The database file's path; takes no lock, so it answers while a long task holds it.
Result<std::string> obtener_ruta_db(Context& ctx, SinArgs) { return ctx.db->path().string(); }

}  // namespace

void register_respaldo(CommandRegistry& reg) { reg.add({"obtener_ruta_db", Modo::Sync, 27}, obtener_ruta_db); }

}  // namespace pos
