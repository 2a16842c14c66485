/*
 * Checks a supplier's document before it is declared. The three checks return the reason for a
 * refusal, or nothing when the value passes, so an empty result means success. They are pure
 * functions of their arguments, and the identification check expects the type code that
 * `tipo_id_proveedor_ats` derives.
 */
#include "sri/documento_proveedor.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "reglas/identificacion.hpp"
#include "util/fecha_local.hpp"

namespace pos::sri {

std::optional<std::string> emision_de_proveedor_invalida(DiaCivil emision, DiaCivil registro,
                                                         std::string_view emision_texto,
                                                         std::string_view registro_texto) {
  // The day is capped to the length of that month a year earlier: 29/02/2024 gives 28/02/2023, not
  // a day that does not exist. The limit itself is still accepted, as is a document emitted on the
  // day of registration.
  const DiaCivil un_anio_antes{registro.anio - 1, registro.mes,
                               std::min(registro.dia, dias_del_mes(registro.anio - 1, registro.mes))};
  if (emision > registro)
    return fmt::format("la fecha de emisión ({}) es posterior a la de registro ({}). Corrija la fecha de emisión.",
                       emision_texto, registro_texto);
  if (emision < un_anio_antes)
    return fmt::format("fue emitido el {}, más de un año antes de registrarse ({}); el SRI no lo acepta en este mes.",
                       emision_texto, registro_texto);
  return std::nullopt;
}

std::string tipo_id_proveedor_ats(const std::optional<std::string>& tipo, std::string_view id) {
  // A missing `tipo` equals none of these texts and falls through to the length.
  if (tipo == "RUC") return "01";
  if (tipo == "CEDULA") return "02";
  if (tipo == "PASAPORTE") return "03";
  return id.size() == 13 ? "01" : id.size() == 10 ? "02" : "03";
}

std::optional<std::string> identificacion_de_proveedor_invalida(std::string_view tp_id, std::string_view id) {
  if (id.empty() || id == kRucConsumidorFinal)
    return std::string(
        "el proveedor no tiene RUC ni cédula; una compra no se declara a consumidor final. Ingrese la "
        "identificación del proveedor.");
  // Tested before the type, so a row of zeros is refused for a passport too, which has no check
  // digit to fail.
  if (id.find_first_not_of('0') == std::string_view::npos)
    return fmt::format("la identificación del proveedor ('{}') no es válida. Ingrese la del proveedor.", id);
  if (tp_id == "01") return ruc_invalido(id);
  if (tp_id == "02") return cedula_invalida(id);
  if (tp_id != "03") return fmt::format("tipo de identificación del proveedor '{}' no válido.", tp_id);
  return std::nullopt;
}

std::optional<std::string> autorizacion_de_proveedor_invalida(std::string_view numero) {
  const bool digitos = (numero.size() == 10 || numero.size() == 37 || numero.size() == 49) &&
                       numero.find_first_not_of("0123456789") == std::string_view::npos;
  // Ten digits such as 1234567890 pass; ten nines have a valid length but are refused.
  if (digitos && numero.find_first_not_of('9') != std::string_view::npos) return std::nullopt;
  return std::string(
      "sin número de autorización válido. Ingrese la autorización impresa en el documento o su clave de acceso.");
}

}  // namespace pos::sri
