#pragma once
// The text ticket of a sale or credit note for thermal printers: lines of a
// configurable width with ESC/POS control sequences, the business logo, the
// paper cut and the cash-drawer pulse. Text goes out in the printer's code
// page (PC850), so widths are counted in characters.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/impresion.hpp"

namespace pos::impresion {

using Configuracion = std::map<std::string, std::string>;
// The components printed under a combo line, by the line's id, with the
// quantities of the whole line.
using CombosTicket = std::map<int64_t, std::vector<ComponenteComboTicket>>;

// The setting `clave` of `config`; `def` when the setting is missing.
std::string valor_configuracion(const Configuracion& config, const std::string& clave, std::string_view def = "");

// Column count of the ticket: `ticket_ancho_columnas` read as an unsigned
// decimal (one leading "+" allowed, nothing else) when it lies in 28..64,
// 42 otherwise.
std::size_t ancho_ticket(const Configuracion& config);

// True for a voided sale (its void mark or its state "ANULADA"): a reprint
// of it is marked "ANULADA" so it is never taken for a valid receipt.
bool venta_anulada(const Venta& v);

// Whether the ticket of `datos` may open the cash drawer: a completed sale,
// not voided, that took cash (the whole payment or a cash part of a mixed
// one). A quotation, a draft, a delivery note, a credit note and a sale paid
// by card, transfer, cheque or on credit put nothing in the drawer.
bool ticket_abre_cajon(const DatosTicket& datos, const std::vector<PagoMixto>& pagos);
// The number printed under a sale's title: an invoice shows its invoice
// number (establishment-point-sequence) once it has one, anything else its
// internal number.
std::string numero_impreso(const Venta& v);

// The ticket bytes. Pure: reads only its arguments; cannot fail (absent
// settings take their defaults, an unreadable logo is left out). The drawer
// pulse follows the cut only when `abrir_cajon` and the setting
// `abrir_cajon` (on when absent) both say so: the caller decides that this
// print is the one that takes the sale's cash.
std::vector<uint8_t> generar_ticket_texto(const DatosTicket& datos, const Configuracion& config,
                                          const std::vector<PagoMixto>& pagos, const CombosTicket& combos,
                                          bool abrir_cajon);

// `etiqueta`, spaces and "$" + the amount, `ancho` characters in all (no
// spaces when they do not fit), and a line feed.
std::string linea_total_ticket(std::string_view etiqueta, double valor, std::size_t ancho);
// "=" or "-" repeated `ancho` times and a line feed.
std::string linea_doble_ticket(std::size_t ancho);
std::string linea_simple_ticket(std::size_t ancho);

}  // namespace pos::impresion
