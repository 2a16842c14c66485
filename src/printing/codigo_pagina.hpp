#pragma once
// Printer code page of the thermal printers: text is held as UTF-8 and sent to
// the printer in PC850 (Latin-1 letters: ñ, accents, ¿, ¡), which the ticket
// selects at its start.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos::impresion {

// ESC t n with the number of PC850 in the ESC/POS code-page table.
inline constexpr uint8_t kSeleccionarPc850[] = {0x1B, 0x74, 0x02};

// Appends `texto` (UTF-8) to `out` in PC850: ASCII as is, letters of the code
// page as their byte, a few typographic signs (dashes, quotes, arrows, bullet,
// euro) as their nearest ASCII, other accented Latin letters as their base
// letter, emoji and other pictographs left out, anything else as '?'. One
// output byte per character except those ASCII stand-ins and the left-out
// pictographs. Never fails.
void agregar_pc850(std::vector<uint8_t>& out, std::string_view texto);

// `texto` without the pictographs agregar_pc850 leaves out, so that a line
// laid out in columns by its characters keeps its width on paper.
std::string sin_pictogramas(std::string_view texto);

}  // namespace pos::impresion
