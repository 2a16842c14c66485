#pragma once
// The one list of business areas: the top of the program, the only place
// that knows every area.
#include "app/registry.hpp"

namespace pos {

// Adds the commands of every area to `reg`.
void register_all(CommandRegistry& reg);

}  // namespace pos
