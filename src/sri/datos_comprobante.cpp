#include "sri/datos_comprobante.hpp"

#include "sri/obligado_contabilidad.hpp"

#include <vector>

#include "util/texto.hpp"

namespace pos {

std::string valor_config_sri(const ConfiguracionSri& cfg, std::string_view clave) {
  auto it = cfg.find(std::string(clave));
  return it == cfg.end() ? std::string() : it->second;
}

std::string obligado_contabilidad(Conn& c) {
  return std::string(sri::texto_obligado_contabilidad(sri::obligado_contabilidad(c)));
}

bool en_blanco(std::string_view s) { return recortar_blancos(s).empty(); }

}  // namespace pos
