#pragma once
// Rules shared by the sale commands: ASCII case-blind comparison, the
// minimum-price check, the checks of quantities and amounts, name look-ups
// and document numbering. Every function that takes a Conn needs the
// Database lock held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/database.hpp"
#include "app/registry.hpp"
#include "records/ventas.hpp"

namespace pos::ventas {

// ASCII letters compared without case.
bool igual_sin_caso(std::string_view a, std::string_view b);

// Checks each line's price against its product's minimum selling price, in
// line order; a line sold in a larger unit (`factor_unidad`, or the factor of
// the presentation it names) is compared with the minimum times that factor.
// Lines without product, unreadable products and minimums of 0 or less are not
// checked. Returns the refusal text of the first failing line. Only reads.
std::optional<std::string> validar_precio_minimo(Conn& c, const std::vector<VentaDetalle>& items);

// Quantities must be positive and amounts not negative, so a document can
// never raise stock or hand money back, and every quantity, amount and line
// value a valid amount (util/money.hpp): the refusal text, or nothing.
// `total` is the document total as the caller computed it.
std::optional<std::string> validar_importes(const NuevaVenta& v, double total);

// The product's `nombre`; the empty text when it cannot be read.
std::string nombre_producto(Conn& c, std::optional<int64_t> producto_id);
// The customer's `nombre`; nothing when it cannot be read.
std::optional<std::string> nombre_cliente(Conn& c, int64_t cliente_id);

// The `secuenciales` value of (establishment, emission point, type), creating
// the row with 1 on first use. Throws DbError.
int64_t leer_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);
// Moves the sequence on by one. Throws DbError.
void avanzar_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);
// "<prefijo>-" and the value with leading zeros up to `digitos` digits.
std::string numero_documento(std::string_view prefijo, int64_t valor, int digitos);

// The command groups of the sales area, each in its own file.
void agregar_anulacion(CommandRegistry& reg);
void agregar_borradores(CommandRegistry& reg);
void agregar_listados(CommandRegistry& reg);
void agregar_choferes(CommandRegistry& reg);

}  // namespace pos::ventas
