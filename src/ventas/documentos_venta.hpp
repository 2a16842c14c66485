#pragma once
// The quotation and the sales note of a stored sale as PDF documents.
#include "app/registry.hpp"

namespace pos {

// generar_cotizacion_pdf, generar_nota_venta_pdf.
void register_documentos_venta(CommandRegistry& reg);

}  // namespace pos
