#pragma once
// The cash-closing report as an A4 PDF: the document an accountant keeps
// for each cash-register session.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"
#include "printing/resumen_cierre_caja.hpp"

namespace pos::impresion {

// The PDF bytes of the closing report `rep`. Reads nothing but its argument
// and the fonts of `fuentes`, takes no lock. Fails with
// "Error cargando fuentes: ", "Error: " or "Error generando PDF: " followed
// by the cause; the data never make it fail.
Result<std::vector<uint8_t>> renderizar_reporte_cierre_caja_pdf(
    const ReporteCierreCaja& rep, const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion
