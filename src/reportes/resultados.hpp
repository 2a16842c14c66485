#pragma once
// The results of a period: the profit statement, the balance of money in and
// out, the profit of each product, the month's VAT and the categories the
// reports filter by. Every sale figure counts real sales only
// (POS_VENTA_DEL_REPORTE): drafts, quotations, delivery notes, converted and
// voided documents are never sales. Amounts are rounded to the cent where
// they are computed.
#include "app/registry.hpp"

namespace pos {

// Adds reporte_utilidad, reporte_balance, reporte_productos_rentabilidad,
// reporte_iva_mensual and listar_categorias_simple.
void register_reportes_resultados(CommandRegistry& reg);

}  // namespace pos
