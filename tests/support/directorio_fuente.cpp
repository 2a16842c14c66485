/*
 * Picks the checkout path at run time; an empty POS_SOURCE_DIR counts as unset.
 */
#include "support/directorio_fuente.hpp"

#include <cstdlib>

namespace pos::test {

const char* directorio_fuente() {
  if (const char* e = std::getenv("POS_SOURCE_DIR"); e != nullptr && *e != '\0') return e;
  return POS_DIRECTORIO_FUENTE_CONFIGURADO;
}

}  // namespace pos::test
