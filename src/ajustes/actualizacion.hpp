#pragma once
// Updates of the application: the channel check, the stable check, the
// installation of what it found, and the restart.
#include "app/registry.hpp"

namespace pos {

void register_actualizacion(CommandRegistry& reg);

}  // namespace pos
