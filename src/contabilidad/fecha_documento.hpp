#pragma once
// The dates of the accounting documents as the tax authority prints them.
#include <expected>
#include <string>
#include <string_view>

namespace pos {

// A stored "year-month-day[ time]" as "day/month/year": the part before the
// first space, trimmed, split at every "-"; exactly three pieces give them in
// reverse order joined by "/", as they are (no padding, no calendar check).
// Anything else fails with "Fecha inválida: " and the text as received.
// Pure; takes no lock.
std::expected<std::string, std::string> convertir_fecha_ddmmaaaa(std::string_view fecha);

}  // namespace pos
