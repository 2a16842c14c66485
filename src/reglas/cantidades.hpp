#pragma once
// Quantities of a product that the shop can hand over and count: a product
// counted in pieces (a bottle, a box, a six-pack) moves in whole pieces in
// every sale, return, credit note, purchase, order and stock adjustment; a
// product measured (by the kilo, the litre, the metre) moves in any fraction
// its stock keeps. A service has no pieces to count (an hour and a half of
// labour is one line) and takes any quantity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos::reglas {

// Whether a product whose unit of measure is `unidad_medida` is counted in
// whole pieces: the default unit ("UND", or none) and the other piece units
// ("CAJA", "DOCENA", "PAQ"…), whatever the letter case and the blanks
// around them. Measures ("KG", "LB", "LT", "MT", "GR"…) and any unit this
// rule does not know are not: refusing a sale by a unit written in the
// shop's own way would stop the till, a fraction of a piece only reaches it
// by a typing slip.
bool se_cuenta_por_piezas(std::string_view unidad_medida);

// The text that refuses `cantidad` (in the product's base unit) of a product
// counted in pieces named `nombre`, or nothing when the quantity is whole
// (within a millionth, what a double keeps of a typed whole number).
std::optional<std::string> cantidad_no_entera(std::string_view nombre, double cantidad);

// Reads product `producto_id` (its unit, whether it is a service, and units
// of the shop's catalogue that group pieces) and answers the refusal of
// `cantidad` of it, or nothing when it takes that quantity or there is no
// such product (the caller's own check names a missing one). Needs the
// database lock held.
std::optional<std::string> cantidad_de_producto_invalida(Conn& c, int64_t producto_id, double cantidad);

}  // namespace pos::reglas
