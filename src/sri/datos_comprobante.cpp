#include "sri/datos_comprobante.hpp"

#include <vector>

#include "util/texto.hpp"

namespace pos {

std::string valor_config_sri(const ConfiguracionSri& cfg, std::string_view clave) {
  auto it = cfg.find(std::string(clave));
  return it == cfg.end() ? std::string() : it->second;
}

std::string obligado_contabilidad(Conn& c) {
  try {
    return c.scalar_i64("SELECT obligado_contabilidad FROM contabilidad_config WHERE id = 1").value_or(0) == 1 ? "SI"
                                                                                                                : "NO";
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return "NO";
  }
}

std::optional<std::string> leyenda_rimpe(std::string_view regimen) {
  if (regimen == "RIMPE_POPULAR") return "CONTRIBUYENTE NEGOCIO POPULAR - RÉGIMEN RIMPE";
  if (regimen == "RIMPE_EMPRENDEDOR") return "CONTRIBUYENTE RÉGIMEN RIMPE";
  return std::nullopt;
}

Result<std::string> fecha_almacenada_a_sri(std::string_view fecha) {
  std::string_view dia = fecha.substr(0, fecha.find(' '));
  std::vector<std::string_view> partes;
  size_t i = 0;
  while (true) {
    size_t j = dia.find('-', i);
    partes.push_back(dia.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  if (partes.size() != 3) return fail("Formato de fecha invalido: " + std::string(fecha));
  return std::string(partes[2]) + "/" + std::string(partes[1]) + "/" + std::string(partes[0]);
}

bool en_blanco(std::string_view s) { return recortar_blancos(s).empty(); }

}  // namespace pos
