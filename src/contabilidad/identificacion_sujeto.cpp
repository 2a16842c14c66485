/*
 * Maps a party's stored type to its code, falling back on the number's length when no type is left
 * after trimming, and words the refusal for a type without a code.
 */
#include "contabilidad/identificacion_sujeto.hpp"

#include "util/texto.hpp"

namespace pos {

std::optional<std::string> codigo_identificacion_sujeto(const std::optional<std::string>& tipo,
                                                        std::string_view identificacion) {
  const std::string t = tipo ? a_mayusculas(recortar_blancos(*tipo)) : std::string();
  if (t == "RUC") return "04";
  if (t == "CEDULA" || t == "CÉDULA") return "05";
  if (t == "PASAPORTE") return "06";
  // A type that is present but unknown stops here, so the length never overrides it.
  if (!t.empty()) return std::nullopt;
  if (identificacion.size() == 13) return "04";
  if (identificacion.size() == 10) return "05";
  return "06";
}

std::string texto_tipo_identificacion_desconocido(std::string_view tipo, std::string_view ficha) {
  return "El tipo de identificación '" + std::string(tipo) + "' no es RUC, cédula ni pasaporte: corríjalo en la ficha " +
         std::string(ficha) + " y vuelva a intentarlo.";
}

}  // namespace pos
