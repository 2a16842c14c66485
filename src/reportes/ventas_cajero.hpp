#pragma once
// The sales of a range by cashier: what each user sold, how, the invoices
// issued, the units and the best-selling product, and the cash sessions the
// user closed in the range with their net difference.
#include "app/registry.hpp"

namespace pos {

// reporte_ventas_por_cajero.
void register_reportes_ventas_cajero(CommandRegistry& reg);

}  // namespace pos
