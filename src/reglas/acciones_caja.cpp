/*
 * Compares a stored state with the one text that grants the action, and derives each refusal from
 * that grant, so the two cannot disagree.
 */
#include "reglas/acciones_caja.hpp"

namespace pos::reglas {

AccionesSesionCaja acciones_sesion_caja(std::string_view estado) {
  return AccionesSesionCaja{.reporte_cierre = estado == "CERRADA"};
}

std::optional<std::string> negativa_reporte_cierre(std::string_view estado) {
  if (acciones_sesion_caja(estado).reporte_cierre) return std::nullopt;
  return std::string("La caja aún está abierta: el reporte de cierre se emite al cerrarla");
}

AccionesMovimientoCaja acciones_movimiento_caja(std::string_view estado) {
  // The match is exact: an empty, unknown or lower-case state grants nothing.
  return AccionesMovimientoCaja{.confirmar = estado == "EN_TRANSITO"};
}

std::optional<std::string> negativa_confirmar_deposito(std::string_view estado) {
  if (acciones_movimiento_caja(estado).confirmar) return std::nullopt;
  return std::string("No se encontró el retiro en tránsito");
}

}  // namespace pos::reglas
