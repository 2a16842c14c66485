#include "contabilidad/fecha_contable.hpp"

#include <ctime>
#include <vector>

#include "util/texto.hpp"

namespace pos {

namespace {

std::string hoy_con_formato(const char* formato) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, formato, &tm);
  return buf;
}

}  // namespace

Result<std::string> convertir_fecha_ddmmaaaa(std::string_view fecha) {
  const std::string dia = recortar_blancos(fecha.substr(0, fecha.find(' ')));
  std::vector<std::string> partes;
  for (std::size_t inicio = 0;;) {
    auto guion = dia.find('-', inicio);
    partes.push_back(dia.substr(inicio, guion == std::string::npos ? std::string::npos : guion - inicio));
    if (guion == std::string::npos) break;
    inicio = guion + 1;
  }
  if (partes.size() != 3) return fail("Fecha inválida: " + std::string(fecha));
  return partes[2] + "/" + partes[1] + "/" + partes[0];
}

std::string fecha_iso_o_hoy(std::string_view fecha) {
  if (!convertir_fecha_ddmmaaaa(fecha)) return hoy_con_formato("%Y-%m-%d");
  return recortar_blancos(fecha.substr(0, fecha.find(' ')));
}

std::string hoy_ddmmaaaa() { return hoy_con_formato("%d/%m/%Y"); }

std::string mes_actual_mmaaaa() { return hoy_con_formato("%m/%Y"); }

}  // namespace pos
