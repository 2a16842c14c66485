#pragma once
// Users, sign-in, the current session and its persistence, the permission
// catalogue and the supervisor PIN.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// Sign-in, session, user-management and permission commands.
void register_usuarios(CommandRegistry& reg);

// The session as the JSON object of the command replies and of the LAN
// server's `data` member: usuario_id, nombre, rol, permisos (a string).
json sesion_activa_a_valor(const SesionActiva& s);

// The session as the sign-in and current-session commands answer it: the
// members above followed by `permisos_efectivos`, the catalogue keys that
// tiene_permiso grants this user, in catalogue order. The page decides what
// to show from that list alone, so it never offers what a command refuses.
struct SesionConPermisos {
  int64_t usuario_id = 0;
  std::string nombre;
  std::string rol;
  std::string permisos;
  std::vector<std::string> permisos_efectivos;
  POS_RECORD(SesionConPermisos, POS_ALL, POS_REQ(usuario_id), POS_REQ(nombre), POS_REQ(rol), POS_REQ(permisos),
             POS_REQ(permisos_efectivos))
};
SesionConPermisos sesion_con_permisos(const SesionActiva& s);

// The compact JSON text kept under `sesion_activa`.
std::string sesion_activa_a_texto(const SesionActiva& s);

// Reads a kept session text: one JSON object (white space around allowed)
// with usuario_id (64-bit integer), nombre, rol and permisos (strings), each
// exactly once; other members are ignored. None when the text is unreadable.
std::optional<SesionActiva> leer_sesion_activa(std::string_view texto);

}  // namespace pos
