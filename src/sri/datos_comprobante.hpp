#pragma once
// What the credit-note and delivery-guide documents take from the settings
// and from the emission that numbers them: the values of the access key, the
// business's obligation to keep accounts, the RIMPE legend and stored dates
// written the authority's way.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/database.hpp"
#include "app/json.hpp"
#include "sri/factura_venta.hpp"

namespace pos {

// Every `config` row, key to value; a missing key reads as the empty text.
using ConfiguracionSri = std::map<std::string, std::string>;

// The values an emission fixes before the document is written: the
// environment digit ("1" tests, "2" production), the access key and the
// number's three parts.
struct ValoresEmisionSri {
  std::string ambiente;
  std::string clave_acceso;
  std::string estab;
  std::string pto_emi;
  std::string secuencial;  // nine digits
};

// The value of `clave`, or the empty text.
std::string valor_config_sri(const ConfiguracionSri& cfg, std::string_view clave);

// "SI" when the accounting settings say the business is obliged to keep
// accounts, else "NO" (also when they cannot be read). Caller holds the lock.
std::string obligado_contabilidad(Conn& c);

// True when the text is empty once Unicode white space is trimmed.
bool en_blanco(std::string_view s);

}  // namespace pos
