#pragma once
// Price labels with barcodes.
#include "app/registry.hpp"

namespace pos {

// generar_etiquetas_pdf.
void register_etiquetas(CommandRegistry& reg);

}  // namespace pos
