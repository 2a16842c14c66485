#pragma once
// What a cash session's state lets a person do with it. The closing-report
// commands refuse what this refuses, and the history of sessions offers only
// what it grants, so a button never leads to a refusal the state already
// decided.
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

}  // namespace pos::reglas
