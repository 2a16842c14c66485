#pragma once
// What the tax authority checks in an ATS beyond its schema, checked on the
// report before it is written: a fault that makes the authority refuse the
// file stops it (and says what to mend), one it only questions travels with
// the file as a warning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contabilidad/ats_xml.hpp"

namespace pos {

struct ObservacionAts {
  bool bloquea = false;  // the file is not written
  std::string texto;     // what is wrong and what to mend, for the person
};

// A date "dd/mm/yyyy" that names a day of the calendar, as {year, month, day}.
struct DiaAts {
  int anio = 0, mes = 0, dia = 0;
  auto operator<=>(const DiaAts&) const = default;
};
std::optional<DiaAts> leer_dia_ats(std::string_view ddmmaaaa);

// Every fault of the report, in the order of the file: header, purchases,
// sales, sales per establishment, voided documents. The period is the one of
// its Anio and Mes. Pure.
std::vector<ObservacionAts> revisar_ats(const AtsInforme& informe);

}  // namespace pos
