#pragma once
// Files written at the path the person chose: the sales and the expenses of
// a period as CSV, any text the screens hold, and a report table as a
// spreadsheet or a PDF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// A cell text ready for a narrow PDF column: every piece between single
// spaces longer than `limite` characters gets a space before each further
// `limite` characters, so no run without a space is longer than that
// ("ABCDEFGHIJKLMNOPQ" with 16 -> "ABCDEFGHIJKLMNOP Q"). Spaces are kept as
// they are; characters are counted, not bytes.
std::string partir_palabras_largas(std::string_view texto, std::size_t limite = 16);

// The text of a spreadsheet amount cell read as a number: "$", "," and "%"
// taken out and the ends trimmed, then a plain decimal number ("$1,250.50"
// -> 1250.5, "15%" -> 15); nothing when what is left is not one ("N/A", "").
std::optional<double> importe_de_celda(std::string_view texto);

// Adds exportar_ventas_csv, exportar_gastos_csv, guardar_archivo_texto,
// exportar_tabla_xlsx and exportar_tabla_pdf.
void register_reportes_exportaciones(CommandRegistry& reg);

}  // namespace pos
