#include "app/servicios_fondo.hpp"

namespace pos {

std::shared_ptr<OfflineDb> abrir_offline_db() { return nullptr; }

}  // namespace pos
