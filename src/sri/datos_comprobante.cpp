/*
 * Takes one copy of the `config` table into a map, so the lookups of an emission read that copy
 * and not the database. A failed read comes back as a failed Result, not an exception. The
 * accounting obligation is read apart, through the connection.
 */
#include "sri/datos_comprobante.hpp"

#include "app/ajustes.hpp"
#include "db/filas.hpp"
#include "sri/obligado_contabilidad.hpp"

#include <vector>

#include "util/texto.hpp"

namespace pos {

std::string valor_config_sri(const ConfiguracionSri& cfg, std::string_view clave) {
  auto it = cfg.find(std::string(clave));
  return it == cfg.end() ? std::string() : it->second;
}

Result<ConfiguracionSri> cargar_configuracion_sri(Conn& c) {
  try {
    ConfiguracionSri cfg;
    // Should a key come twice, the later row's value stays.
    for (auto& [key, value] : leer_todos_config(c, filas::Rigor::Tipada)) cfg[std::move(key)] = std::move(value);
    return cfg;
  } catch (const DbError& e) {
    return fail(TipoError::Interno, e.what());
  }
}

EmisorSri emisor_de_config(const ConfiguracionSri& cfg) {
  return {valor_config_sri(cfg, "nombre_negocio"), valor_config_sri(cfg, "ruc"), valor_config_sri(cfg, "direccion"),
          valor_config_sri(cfg, "regimen")};
}

std::string obligado_contabilidad(Conn& c) {
  return std::string(sri::texto_obligado_contabilidad(sri::obligado_contabilidad(c)));
}

bool en_blanco(std::string_view s) { return recortar_blancos(s).empty(); }

}  // namespace pos
