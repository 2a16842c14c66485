#include "reglas/acciones_caja.hpp"

namespace pos::reglas {

AccionesSesionCaja acciones_sesion_caja(std::string_view estado) {
  return AccionesSesionCaja{.reporte_cierre = estado == "CERRADA"};
}

std::optional<std::string> negativa_reporte_cierre(std::string_view estado) {
  if (acciones_sesion_caja(estado).reporte_cierre) return std::nullopt;
  return std::string("La caja aún está abierta: el reporte de cierre se emite al cerrarla");
}

}  // namespace pos::reglas
