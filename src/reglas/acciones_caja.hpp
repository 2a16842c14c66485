#pragma once
// What a cash session's state, and a cash movement's deposit state, let a
// person do with them. The closing-report commands and the confirmation of a
// deposit refuse what this refuses, and the history of sessions and a
// session's movement list offer only what it grants, so a button never leads
// to a refusal the state already decided.
#include <optional>
#include <string>
#include <string_view>

#include "records/caja.hpp"

namespace pos::reglas {

// What a session in state `estado` ("ABIERTA", "CERRADA") allows: its
// closing report exists once it was closed, never while it is open.
AccionesSesionCaja acciones_sesion_caja(std::string_view estado);

// The refusal of a closing report of a session in state `estado`, or nothing
// when the state allows one.
std::optional<std::string> negativa_reporte_cierre(std::string_view estado);

// What a movement whose deposit state is `estado` ("SIN_DEPOSITO",
// "EN_TRANSITO", "DEPOSITADO", "CONFIRMADO" for manual income) allows: only a
// deposit still in transit is confirmed, once.
AccionesMovimientoCaja acciones_movimiento_caja(std::string_view estado);

// The refusal of confirming a deposit whose state is `estado`, or nothing
// when the state allows it.
std::optional<std::string> negativa_confirmar_deposito(std::string_view estado);

}  // namespace pos::reglas
