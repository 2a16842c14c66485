#pragma once
// Combos: the structure of fixed and flexible combos and the stock that a
// fixed combo's components allow.
#include <cstdint>
#include <optional>

#include "app/database.hpp"
#include "app/registry.hpp"

namespace pos {

void register_combos(CommandRegistry& reg);

// The stock a fixed combo can be sold with: for each component product (its
// rows with a quantity above 0 summed, services and products without stock
// control left out), floor(stock / quantity per combo); the smallest of them,
// 0 when none counts. Nothing when the product is not "COMBO_FIJO". Fails with
// "Query returned no rows" when no product has that id, or a database error's
// text. Caller holds the Database lock.
Result<std::optional<double>> calcular_stock_combo(Conn& c, int64_t producto_id);

}  // namespace pos
