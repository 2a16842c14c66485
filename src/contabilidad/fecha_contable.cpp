/*
 * Turns stored dates into the day texts documents carry; fecha_iso_o_hoy runs the conversion only
 * as a test and then returns the day part itself, so both agree on what passes as a date.
 */
#include "contabilidad/fecha_contable.hpp"

#include <ctime>
#include <vector>

#include "util/fecha_local.hpp"
#include "util/texto.hpp"

namespace pos {

Result<std::string> convertir_fecha_ddmmaaaa(std::string_view fecha) {
  auto dia = dia_a_ddmmaaaa(recortar_blancos(fecha.substr(0, fecha.find(' '))));
  if (!dia) return fail(TipoError::Invalido, "Fecha inválida: " + std::string(fecha));
  return *dia;
}

std::string fecha_iso_o_hoy(std::string_view fecha) {
  if (!convertir_fecha_ddmmaaaa(fecha)) return dia_local();
  return recortar_blancos(fecha.substr(0, fecha.find(' ')));
}

std::string hoy_ddmmaaaa() { return formato_local("%d/%m/%Y"); }

std::string mes_actual_mmaaaa() { return formato_local("%m/%Y"); }

}  // namespace pos
