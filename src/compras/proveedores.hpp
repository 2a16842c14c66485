#pragma once
// Suppliers: created, changed, searched, listed and withdrawn from use (never
// deleted, so the purchases and payables that name one keep it).
#include "app/registry.hpp"

namespace pos {

// crear_proveedor, actualizar_proveedor, eliminar_proveedor,
// listar_proveedores, buscar_proveedores.
void register_proveedores(CommandRegistry& reg);

}  // namespace pos
