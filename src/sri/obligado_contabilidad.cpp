/*
 * Reads one accounting flag, true only when the stored value is 1.
 */
#include "sri/obligado_contabilidad.hpp"

namespace pos::sri {

bool obligado_contabilidad(Conn& c) {
  try {
    auto v = c.scalar_i64("SELECT obligado_contabilidad FROM contabilidad_config WHERE id = 1");
    return v && *v == 1;
  } catch (const DbError& e) {
    // The false below is reached only if this call returns normally.
    tolerar_fallo(e);
    return false;
  }
}

}  // namespace pos::sri
