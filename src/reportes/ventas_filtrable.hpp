#pragma once
// The detailed sales report: the sales of a range under any mix of filters
// (cashier, customer, payment form, document, product category, voided or
// not) with the range's figures, and the values each filter list offers.
#include <string>

#include "app/registry.hpp"

namespace pos {

// The conditions on the sales `v` of the filtered sales list for the filters
// present. The range is ?1 and ?2; each filter present takes the next
// number, in the order cashier, customer, payment form, document type,
// category. Only fixed texts are joined: the values are always bound.
std::string condiciones_ventas_filtradas(bool incluir_anuladas, bool cajero, bool cliente, bool forma_pago,
                                        bool tipo_documento, bool categoria);

// The statement of the whole filtered sales list, newest first, under those
// conditions.
std::string sql_ventas_filtradas(bool incluir_anuladas, bool cajero, bool cliente, bool forma_pago, bool tipo_documento,
                                 bool categoria);

// reporte_ventas_filtrable, reporte_ventas_filtros_disponibles, exportar_reporte_ventas.
void register_reportes_ventas_filtrable(CommandRegistry& reg);

}  // namespace pos
