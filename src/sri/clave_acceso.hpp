#pragma once
// The 49-digit access key that identifies an electronic document before the
// tax authority: header values, a random eight-digit code and a modulo-11
// check digit. Always held as text so its leading zeros survive.
#include <cstdint>
#include <string>
#include <string_view>

namespace pos {

// The parts of a key, exactly as the document's header carries them.
struct PartesClaveAcceso {
  std::string fecha_emision;  // day/month/four-digit year, "/" removed in the key
  std::string cod_doc;        // "01" invoice, "03", "04", "05", "06", "07"
  std::string ruc;
  std::string ambiente;       // "1" tests, "2" production
  std::string estab;
  std::string pto_emi;
  std::string secuencial;     // nine digits with leading zeros
  std::string tipo_emision;   // "1"
};

// A new key for the document, with a fresh numeric code drawn uniformly from
// 10000000..99999998 by the secure random source. Pads, trims and validates
// nothing: odd inputs give a key of another length. Never fails; any thread.
std::string generar_clave_acceso(const PartesClaveAcceso& p);

// The same key with a given numeric code (eight digits once padded).
std::string generar_clave_acceso(const PartesClaveAcceso& p, uint32_t codigo_numerico);

// The modulo-11 check digit of `digitos`, read from its last character with the
// weights 2..7 repeating; a character that is not a digit counts 0 but keeps its
// place. Remainder 0 gives '0', 1 gives '1', otherwise 11 minus the remainder.
char digito_verificador_modulo11(std::string_view digitos);

}  // namespace pos
