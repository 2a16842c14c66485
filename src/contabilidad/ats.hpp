#pragma once
// The monthly transactions report (ATS): gathered from the month's purchase
// documents and the withholdings issued on them, its authorised invoices,
// debit and credit notes and its voided documents, checked by the
// authority's rules (ats_reglas) and returned as XML text. It only reads.
// Payment forms are the invoice's (codigo_forma_pago_de_venta).
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// The two-digit document-type code of the report, by exact comparison:
// RETENCION 07, NOTA_VENTA 12, NOTA_DEBITO 05, NOTA_CREDITO 04, GUIA_REMISION
// 06, LIQUIDACION_COMPRA 03; anything else (FACTURA included) 01.
std::string codigo_tipo_comprobante_ats(std::string_view tipo_documento);

// A stored "YYYY-MM-DD[ time]" as "DD/MM/YYYY"; a text whose date part does not
// split into three pieces with a four-byte first piece comes back unchanged.
std::string formatear_fecha_ats(std::string_view fecha);

// contabilidad_generar_ats.
void register_ats(CommandRegistry& reg);

}  // namespace pos
