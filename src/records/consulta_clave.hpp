#pragma once
// The answer of the authorisation query of one access key.
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// What the tax authority answered about one access key.
struct ResultadoValidacionClave {
  bool autorizado = false;
  std::string estado;  // "AUTORIZADO", "NO AUTORIZADO", "RECHAZADO" or "EN_PROCESO"
  std::optional<std::string> numero_autorizacion;
  std::optional<std::string> fecha_autorizacion;
  std::string mensaje;
  POS_RECORD(ResultadoValidacionClave, POS_ALL, POS_REQ(autorizado), POS_REQ(estado), POS_OPT(numero_autorizacion),
             POS_OPT(fecha_autorizacion), POS_REQ(mensaje))
};

}  // namespace pos
