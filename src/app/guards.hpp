#pragma once
// Checks on the current session that a command makes itself, where what it
// does depends on who calls (what a command always needs is in its declaration).
#include <string_view>

#include "app/context.hpp"
#include "app/json.hpp"

namespace pos {

// The signed-in administrator, or "Debe iniciar sesión" /
// "Se requiere permisos de administrador". Takes only the session lock.
Result<SesionActiva> requerir_admin(const Context& ctx);

// True when the session's user holds `clave`: administrators hold every key;
// others when their permission document maps the key to JSON true.
bool tiene_permiso(const std::optional<SesionActiva>& s, std::string_view clave);
bool tiene_permiso(const Context& ctx, std::string_view clave);

// Cost prices are shown only to users holding `ver_costos`; what lists them
// for anyone else leaves them out, and what exists only to show them refuses
// with this text.
inline constexpr const char* kTextoSinVerCostos = "No tiene permiso para ver precios de costo.";
inline bool ve_costos(const Context& ctx) { return tiene_permiso(ctx, "ver_costos"); }

}  // namespace pos
