#pragma once
// The phones' API (waiters, technicians and owners on the shop's network):
// its routes on the LAN server and the desktop's commands of paired devices.
#include "app/registry.hpp"

namespace pos {

// Mounts the phones' API on the LAN server (once per process) and registers
// the device commands.
void register_movil(CommandRegistry& reg);

}  // namespace pos
