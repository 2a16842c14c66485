#pragma once
// The delivery guide as an A4 PDF: business header, number, date and state,
// the authorisation block of a guide the tax authority authorised, transport,
// customer, lines, totals, observation and the receipt box.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"
#include "printing/ticket.hpp"
#include "records/ventas.hpp"

namespace pos::impresion {

// The customer of a guide as printed; every text absent when unknown.
struct ClienteGuiaPdf {
  std::optional<std::string> nombre;
  std::optional<std::string> identificacion;
  std::optional<std::string> direccion;
  std::optional<std::string> telefono;
  POS_RECORD(ClienteGuiaPdf, POS_ALL, POS_OPT(nombre), POS_OPT(identificacion), POS_OPT(direccion), POS_OPT(telefono))
};

// The PDF bytes of the guide `guia` with its `lineas` (each with its product's
// code, empty when it has none), the business data of
// `config` and its customer. Takes no lock and reads nothing but its
// arguments and the fonts. Fails with "Error cargando fuentes: " or
// "Error generando PDF: " followed by the cause; a logo or an access-key
// barcode that cannot be drawn is left out. A guide the authority authorised
// prints as the authority knows it: its electronic number, its dates as
// dd/mm/yyyy hh:mm:ss and `fecha_autorizacion` (as the authority sent it).
Result<std::vector<uint8_t>> renderizar_guia_remision_pdf(
    const Venta& guia, const std::vector<std::pair<VentaDetalle, std::string>>& lineas, const Configuracion& config,
    const ClienteGuiaPdf& cliente, const std::optional<std::string>& fecha_autorizacion = std::nullopt,
    const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion
