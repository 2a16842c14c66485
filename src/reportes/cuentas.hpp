#pragma once
// What customers owe the business and what it owes its suppliers: the open
// balance of each with its overdue part, and every account of one of them
// with the days it is overdue.
#include "app/registry.hpp"

namespace pos {

// reporte_cxc_por_cliente, reporte_cxc_detalle_cliente,
// reporte_cxp_por_proveedor, reporte_cxp_detalle_proveedor.
void register_reportes_cuentas(CommandRegistry& reg);

}  // namespace pos
