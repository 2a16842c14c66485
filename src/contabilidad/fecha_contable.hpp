#pragma once
// Dates of the accounting documents: stored as the database writes local
// time ("2024-05-31 10:20:30"), printed and sent as day/month/year.
#include <string>
#include <string_view>

#include "app/json.hpp"

namespace pos {

// The day of a stored date as "dd/mm/yyyy": the part before the first space,
// trimmed, split at "-" into exactly three pieces, written back to front.
// The pieces are not checked. Fails with "Fecha inválida: " and the text as
// given.
Result<std::string> convertir_fecha_ddmmaaaa(std::string_view fecha);

// A stored date handed on as the date of a document that is dated by it:
// its day as convertir_fecha_ddmmaaaa reads it (the part before the first
// space, trimmed), else today's date ("yyyy-mm-dd", local time).
std::string fecha_iso_o_hoy(std::string_view fecha);

// Today as "dd/mm/yyyy", local time.
std::string hoy_ddmmaaaa();

// The current month as "mm/yyyy", local time.
std::string mes_actual_mmaaaa();

}  // namespace pos
