#pragma once
// The printed service order: its sheet (intake and delivery receipt) or its
// quotation, A4 or 80 mm.
#include <cstdint>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "printing/orden_servicio_pdf.hpp"

namespace pos {

// Adds imprimir_orden_servicio_pdf.
void register_servicio_tecnico_impresion(CommandRegistry& reg);

namespace servicio_tecnico {

// Everything the sheet prints of order `orden_id`, read under one hold of the
// Database lock: `tipo` "COTIZACION" (any letter case) selects the quotation,
// `formato` "TICKET_80" the 80 mm roll. Fails with "Orden no encontrada: ..."
// when the order cannot be read.
Result<impresion::DatosOrdenServicioPdf> datos_impresion_orden(const Context& ctx, int64_t orden_id,
                                                               const std::optional<std::string>& formato,
                                                               const std::optional<std::string>& tipo);

}  // namespace servicio_tecnico
}  // namespace pos
