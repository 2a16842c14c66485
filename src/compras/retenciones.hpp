#pragma once
// Withholdings received: what a customer that is a withholding agent held back
// from an invoice, recorded against the sale and counted as paid on its
// receivable.
#include "app/registry.hpp"

namespace pos {

// registrar_retencion, eliminar_retencion, listar_retenciones_venta,
// total_retenciones_venta.
void register_retenciones(CommandRegistry& reg);

}  // namespace pos
