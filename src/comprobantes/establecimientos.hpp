#pragma once
// Establishments and their emission points.
#include "app/registry.hpp"

namespace pos {

// listar_establecimientos, crear_establecimiento, actualizar_establecimiento,
// listar_puntos_emision, crear_punto_emision, actualizar_punto_emision.
void register_establecimientos(CommandRegistry& reg);

}  // namespace pos
