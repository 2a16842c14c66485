/*
 * Grants verifying and rejecting together from one state, so a row no longer waiting loses both at
 * once. The refusal reads that grant and then picks its wording.
 */
#include "reglas/acciones_transferencia.hpp"

namespace pos::reglas {

AccionesTransferencia acciones_transferencia(std::string_view pago_estado) {
  const bool esperando = pago_estado == "REGISTRADO";
  return AccionesTransferencia{.rechazar = esperando, .verificar = esperando};
}

std::optional<std::string> negativa_decision_transferencia(std::string_view pago_estado, bool aprobar) {
  const auto a = acciones_transferencia(pago_estado);
  if (aprobar ? a.verificar : a.rechazar) return std::nullopt;
  // Separates a decision already taken from a state that never awaited one, such as "".
  if (pago_estado == "VERIFICADO" || pago_estado == "RECHAZADO")
    return std::string("Esta transferencia ya fue verificada o rechazada");
  return std::string("Este pago no es una transferencia por verificar");
}

}  // namespace pos::reglas
