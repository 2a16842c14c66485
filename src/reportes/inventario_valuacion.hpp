#pragma once
// The value of the goods on hand: at the moving-average cost or at the last
// purchase price, and every stocked product with its stock state and its
// value at cost and at sale price.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "inventario/inventario_valorizado.hpp"
#include "records/record.hpp"

namespace pos {

// reporte_valuacion_inventario, reporte_inventario_valorizado.
void register_reportes_inventario_valuacion(CommandRegistry& reg);

}  // namespace pos
