/*
 * Reorders a stored date by cutting its day at each hyphen and joining the pieces backwards.
 */
#include "contabilidad/fecha_documento.hpp"

#include <vector>

#include "util/texto.hpp"

namespace pos {

std::expected<std::string, std::string> convertir_fecha_ddmmaaaa(std::string_view fecha) {
  const std::string dia = recortar_blancos(fecha.substr(0, fecha.find(' ')));
  std::vector<std::string_view> piezas;
  std::string_view resto = dia;
  for (;;) {
    const auto guion = resto.find('-');
    piezas.push_back(resto.substr(0, guion));
    // The last piece is pushed before this exit, so an empty day yields one piece and is refused.
    if (guion == std::string_view::npos) break;
    resto.remove_prefix(guion + 1);
  }
  if (piezas.size() != 3) return std::unexpected("Fecha inválida: " + std::string(fecha));
  return std::string(piezas[2]) + "/" + std::string(piezas[1]) + "/" + std::string(piezas[0]);
}

}  // namespace pos
