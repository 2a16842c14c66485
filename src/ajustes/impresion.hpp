#pragma once
#include "app/registry.hpp"

namespace pos {

// Ticket printing (text and PDF), the cash-closing summary with its printed
// and PDF reports, and the printer list.
void register_impresion(CommandRegistry& reg);

}  // namespace pos
