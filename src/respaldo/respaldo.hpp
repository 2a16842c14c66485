#pragma once
#include "app/registry.hpp"

namespace pos {

// Backup and restore commands.
void register_respaldo(CommandRegistry& reg);

}  // namespace pos
