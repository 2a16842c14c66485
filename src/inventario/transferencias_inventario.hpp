#pragma once
// Stock per establishment and transfers of stock between establishments.
#include "app/registry.hpp"

namespace pos {

// crear_transferencia, recibir_transferencia, listar_transferencias,
// stock_por_establecimiento, actualizar_stock_establecimiento.
void register_transferencias_inventario(CommandRegistry& reg);

}  // namespace pos
