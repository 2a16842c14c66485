#pragma once
// The cash-closing report as 48-column printer text (ESC/POS), the form the
// cashier prints on the ticket printer at the end of a session.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printing/resumen_cierre_caja.hpp"

namespace pos::impresion {

inline constexpr std::size_t kAnchoReporte = 48;

// `izquierda`, spaces up to 48 characters (none when the two do not fit;
// nothing is cut), `derecha` and a line feed.
std::string formatear_linea_48(std::string_view izquierda, std::string_view derecha);

// `c` 48 times and a line feed.
std::string linea_separadora_reporte(char c);

// The report bytes. With `detallado` the expense, withdrawal, cash-in and
// collection items and a sales detail are listed; without it only totals.
// Cash-ins are income, apart from the withdrawals. Cannot fail.
std::vector<uint8_t> generar_reporte_caja_texto(const ReporteCierreCaja& rep, bool detallado);

}  // namespace pos::impresion
