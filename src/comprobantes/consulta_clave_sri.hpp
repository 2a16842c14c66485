#pragma once
// The authorisation query of one access key: asks the tax authority whether
// the document with that key is authorised.
#include "app/registry.hpp"

namespace pos {

// validar_clave_acceso_sri (asynchronous: it waits on the authority).
void register_consulta_clave_sri(CommandRegistry& reg);

}  // namespace pos
