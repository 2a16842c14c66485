#pragma once
// Verification of the bank transfers customers declare when they pay a sale:
// the administrator's decision, the forced verification, the count of those
// still waiting and the listings of the verification screen. A decision moves
// no money; it changes only the verification columns.
#include "app/registry.hpp"

namespace pos {

// Adds the transfer-verification commands.
void register_transferencias(CommandRegistry& reg);

}  // namespace pos
