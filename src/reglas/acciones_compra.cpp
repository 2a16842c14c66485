#include "reglas/acciones_compra.hpp"

#include <fmt/format.h>

#include "util/money.hpp"

namespace pos::reglas {

namespace {
// Returns below a tenth of a cent are rounding left over, not a return.
constexpr double kTolDevuelto = 0.001;
}  // namespace

AccionesCompra acciones_compra(const EstadoCompra& c) {
  return AccionesCompra{.devolver = !negativa_devolver_compra(c).has_value(),
                        .anular = !negativa_anular_compra(c).has_value()};
}

std::optional<std::string> negativa_devolver_compra(const EstadoCompra& c) {
  if (c.estado == "ANULADA") return std::string("No se puede devolver una compra anulada");
  if (c.estado == "DEVUELTA") return std::string("Esta compra ya fue devuelta por completo al proveedor");
  return std::nullopt;
}

std::optional<std::string> negativa_anular_compra(const EstadoCompra& c) {
  if (c.estado == "ANULADA") return std::string("La compra ya está anulada");
  if (c.total_devuelto > kTolDevuelto)
    return fmt::format(
        "No se puede anular: esta compra ya tiene devoluciones aplicadas por ${}. Revierta las devoluciones primero o "
        "use Devolver Total en su lugar.",
        dos_decimales(c.total_devuelto));
  return std::nullopt;
}

AccionesSerie acciones_serie(std::string_view estado) { return AccionesSerie{.devolver = estado == "VENDIDO"}; }

std::optional<std::string> negativa_devolver_serie(std::string_view estado) {
  if (acciones_serie(estado).devolver) return std::nullopt;
  return "Solo se devuelve una serie vendida: esta serie está " + std::string(estado) + ".";
}

}  // namespace pos::reglas
