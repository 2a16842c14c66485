#pragma once
// The ticket of a sale as a narrow PDF (80 mm roll), for shops that print
// tickets on an ordinary printer or send them by other means.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"
#include "printing/ticket.hpp"

namespace pos::impresion {

// The PDF bytes of the sale in `datos` (its lines and customer name), with
// the business header from `config` and the parts of a mixed payment in
// `pagos`. Takes no lock and reads nothing but its arguments and the fonts
// of `fuentes`. Fails with "Error cargando fuentes: ", "Error ticket header: ",
// "Error ticket fila: ", "Error ticket info: ", "Error: " or
// "Error generando ticket PDF: " followed by the cause. An access key whose
// barcode cannot be drawn is printed as text only (a warning goes to stderr).
Result<std::vector<uint8_t>> renderizar_ticket_pdf(const DatosTicket& datos, const Configuracion& config,
                                                   const std::vector<PagoMixto>& pagos,
                                                   const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion
