#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// The electronic-document status the settings screen shows: whether documents
// are in use, the environment, the stored certificate's holder and expiry,
// and the last authorised invoice and credit-note numbers.
void register_sri_estado(CommandRegistry& reg);

// The expiry of a stored certificate from its not-after text
// ("Mar  5 14:30:00 2026 +00:00"): the date as year-month-day and the whole
// days from `ahora` to that instant (toward zero). Nothing for another form.
struct VencimientoFirma {
  std::string fecha;
  int64_t dias_restantes = 0;
};
std::optional<VencimientoFirma> leer_vencimiento_firma(std::string_view texto,
                                                       std::chrono::system_clock::time_point ahora);

}  // namespace pos
