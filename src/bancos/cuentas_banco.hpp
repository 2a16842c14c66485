#pragma once
// The business's bank accounts: created, changed and deactivated by an
// administrator, listed for everybody. An account is never deleted: rows that
// name it keep showing its name.
#include "app/registry.hpp"

namespace pos {

// Adds the bank-account commands.
void register_cuentas_banco(CommandRegistry& reg);

}  // namespace pos
