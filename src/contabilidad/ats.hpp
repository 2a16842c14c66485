#pragma once
// The monthly transactions report (ATS): gathered from the month's purchases
// and the withholdings issued on them, its authorised invoices and its voided
// documents, and returned as XML text. It only reads.
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// The two-digit payment-form code of the report, compared after upper-casing:
// EFECTIVO 01; DEBITO, TARJETA_DEBITO 16; TARJETA, TARJETA_CREDITO,
// CREDITO_TARJETA 19; TRANSFER, TRANSFERENCIA, CHEQUE 20; CREDITO 21; else 01.
std::string codigo_forma_pago_ats(std::string_view forma_pago);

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
