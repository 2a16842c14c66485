#pragma once
// What customers owe the business and what it owes its suppliers: the open
// balance of each with its overdue part, and every account of one of them
// with the days it is overdue.
#include <string>

#include "app/registry.hpp"

namespace pos {

namespace cuentas_sql {

// A page of what each supplier still owes on its open payables, the largest
// balance first (then by name and id), ?1 the page's size; with `busqueda`
// only the suppliers whose name or RUC holds the pattern ?2; `despues` starts
// after the balance in cents ?3, name ?4 and id ?5 of the last supplier of the
// page before.
std::string cxp_por_proveedor(bool busqueda, bool despues);

}  // namespace cuentas_sql

// reporte_cxc_por_cliente, reporte_cxc_detalle_cliente,
// reporte_cxp_por_proveedor (a page) with totales_cxp_por_proveedor and
// exportar_cxp_por_proveedor over the whole search, reporte_cxp_detalle_proveedor.
void register_reportes_cuentas(CommandRegistry& reg);

}  // namespace pos
