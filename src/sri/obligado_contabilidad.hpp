#pragma once
// Whether the business must keep accounts: one accounting setting that the
// XML of every electronic document (obligadoContabilidad) and its RIDE
// ("OBLIGADO A LLEVAR CONTABILIDAD") both print, so the two always agree.
#include <string_view>

#include "db/database.hpp"

namespace pos::sri {

// The setting `obligado_contabilidad` of the accounting settings row; false
// when the row or the table is missing or unreadable. Caller holds the lock.
bool obligado_contabilidad(Conn& c);

// "SI" or "NO", as the XML and the RIDE write it.
constexpr std::string_view texto_obligado_contabilidad(bool obligado) { return obligado ? "SI" : "NO"; }

}  // namespace pos::sri
