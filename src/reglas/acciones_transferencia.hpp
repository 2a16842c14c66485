#pragma once
// What the state of a customer's bank transfer (a sale's, or a payment's of a
// mixed sale) lets an administrator do with it. The decision command refuses
// what this refuses, and the bank movements offer only what it grants: a
// decision once taken stays, with who took it, when and why.
#include <optional>
#include <string>
#include <string_view>

#include "records/record.hpp"

namespace pos {

// What a transfer's state allows (keys in ascending order). `verificar`:
// confirm that the money arrived; `rechazar`: say that it did not. Both are
// one decision, taken once.
struct AccionesTransferencia {
  bool rechazar = false;
  bool verificar = false;
  POS_RECORD(AccionesTransferencia, POS_ALL, POS_REQ(rechazar), POS_REQ(verificar))
};

namespace reglas {

// What a row whose payment state is `pago_estado` (as stored; an absent one
// reads as "") allows: only a transfer still waiting ("REGISTRADO") is
// verified or rejected. A rejected one that turns out good is verified by
// the forced verification, which says it was forced.
AccionesTransferencia acciones_transferencia(std::string_view pago_estado);

// The refusal of verifying (`aprobar`) or rejecting a row whose payment state
// is `pago_estado`, or nothing when the state allows it.
std::optional<std::string> negativa_decision_transferencia(std::string_view pago_estado, bool aprobar);

}  // namespace reglas
}  // namespace pos
