#include "util/reloj.hpp"
#include "contabilidad/fecha_contable.hpp"

#include <ctime>
#include <vector>

#include "util/fecha_local.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

std::string hoy_con_formato(const char* formato) {
  std::time_t t = reloj::ahora();
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, formato, &tm);
  return buf;
}

}  // namespace

Result<std::string> convertir_fecha_ddmmaaaa(std::string_view fecha) {
  auto dia = dia_a_ddmmaaaa(recortar_blancos(fecha.substr(0, fecha.find(' '))));
  if (!dia) return fail("Fecha inválida: " + std::string(fecha));
  return *dia;
}

std::string fecha_iso_o_hoy(std::string_view fecha) {
  if (!convertir_fecha_ddmmaaaa(fecha)) return hoy_con_formato("%Y-%m-%d");
  return recortar_blancos(fecha.substr(0, fecha.find(' ')));
}

std::string hoy_ddmmaaaa() { return hoy_con_formato("%d/%m/%Y"); }

std::string mes_actual_mmaaaa() { return hoy_con_formato("%m/%Y"); }

}  // namespace pos
