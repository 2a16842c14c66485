#pragma once
// Expenses paid out of the cash drawer: recording and deletion against the
// open cash session, and the listings and summaries of the expense screens.
#include "app/registry.hpp"

namespace pos {

// Adds the expense commands.
void register_gastos(CommandRegistry& reg);

}  // namespace pos
