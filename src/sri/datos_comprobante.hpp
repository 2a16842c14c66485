#pragma once
// What the electronic documents take from the settings: every setting read
// once per emission, the issuing business, and the business's obligation to
// keep accounts.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "app/json.hpp"
#include "sri/factura_venta.hpp"
#include "sri/info_tributaria.hpp"

namespace pos {

// Every `config` row, key to value; a missing key reads as the empty text.
using ConfiguracionSri = std::map<std::string, std::string>;

// The value of `clave`, or the empty text.
std::string valor_config_sri(const ConfiguracionSri& cfg, std::string_view clave);

// Every row of `config`, read once per emission. Fails with the database's
// text. Caller holds the lock.
Result<ConfiguracionSri> cargar_configuracion_sri(Conn& c);

// The issuing business: `nombre_negocio`, `ruc`, `direccion`, `regimen`.
EmisorSri emisor_de_config(const ConfiguracionSri& cfg);

// "SI" when the accounting settings say the business is obliged to keep
// accounts, else "NO" (also when they cannot be read). Caller holds the lock.
std::string obligado_contabilidad(Conn& c);

// True when the text is empty once Unicode white space is trimmed.
bool en_blanco(std::string_view s);

}  // namespace pos
