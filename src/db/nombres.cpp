/*
 * Looks up one customer's name and turns a tolerable database failure into no name.
 */
#include "db/nombres.hpp"

namespace pos {

std::optional<std::string> nombre_cliente(Conn& c, int64_t cliente_id) {
  try {
    return c.scalar_text("SELECT nombre FROM clientes WHERE id = ?1", cliente_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

}  // namespace pos
