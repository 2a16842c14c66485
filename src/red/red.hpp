#pragma once
// The commands of the shop's network kept in this area: the reservation of
// number blocks for terminals, and the client terminal's offline database.
#include "app/registry.hpp"

namespace pos {

void register_red(CommandRegistry& reg);

}  // namespace pos
