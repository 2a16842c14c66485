#pragma once
// Combos: the structure of fixed and flexible combos and the stock that a
// fixed combo's components allow.
#include <cstdint>
#include <optional>
#include <vector>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/catalogo.hpp"

namespace pos {

void register_combos(CommandRegistry& reg);

// The stock a fixed combo can be sold with: for each component product (its
// rows with a quantity above 0 summed, services and products without stock
// control left out), floor(stock / quantity per combo); the smallest of them,
// 0 when none counts. Nothing when the product is not "COMBO_FIJO". Fails with
// "Producto no encontrado" (no_encontrado) when no product has that id, or a database error's
// text. Caller holds the Database lock.
Result<std::optional<double>> calcular_stock_combo(Conn& c, int64_t producto_id);

// Replaces the whole structure of a combo: deletes its components and groups,
// inserts the groups (a group's given id stands for the row that replaces it,
// so a component's grupo_id may name a group added in the same call) and the
// components. Fails with "Un combo no puede contener a si mismo como
// componente" or "Componente con cantidad invalida: <cantidad>" before writing.
// One transaction (a savepoint inside the caller's). Caller holds the lock.
Result<void> reemplazar_estructura_combo(Conn& c, int64_t padre, const std::vector<ComboGrupo>& grupos,
                                         const std::vector<ComboComponente>& componentes);

}  // namespace pos
