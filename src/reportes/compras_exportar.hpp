#pragma once
// The purchases report's export, written by the back end from the whole filter.
#include "app/registry.hpp"

namespace pos {

// exportar_compras.
void register_reportes_compras(CommandRegistry& reg);

}  // namespace pos
