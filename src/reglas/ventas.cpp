#include "reglas/ventas.hpp"

namespace pos::reglas {

double parte_en_efectivo(const std::vector<ParteDePago>& partes, std::string_view forma_pago, bool a_credito,
                         double total) {
  if (!partes.empty()) {
    double efectivo = 0;
    for (const auto& p : partes)
      if (p.forma_pago == "EFECTIVO") efectivo += p.monto;
    return efectivo;
  }
  return forma_pago == "EFECTIVO" && !a_credito ? total : 0.0;
}

}  // namespace pos::reglas
