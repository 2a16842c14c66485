#pragma once
// Demonstration mode: the sample shop, its status and the way out of it.
#include "app/registry.hpp"

namespace pos {

// activar_demo, es_demo, salir_demo.
void register_demo(CommandRegistry& reg);

}  // namespace pos
