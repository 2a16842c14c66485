#pragma once
// Users, sign-in, the current session and its persistence, the permission
// catalogue and the supervisor PIN.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/registry.hpp"
#include "db/database.hpp"

namespace pos {

// The refusal of a sign-in from another machine while the first
// administrator's PIN is still the one every installation starts with.
inline constexpr const char* kTextoPinDeFabrica =
    "El PIN del administrador sigue siendo el de fábrica. Cámbielo en este equipo (Configuración > Usuarios) para "
    "poder iniciar sesión desde otros equipos.";

// The user a sign-in attempt names, for its limits: a PIN matches whoever
// holds it, so an attempt with one names nobody, whatever id comes with it; a
// password alone names the user chosen in the list, if any.
std::optional<int64_t> usuario_nombrado_al_entrar(std::string_view pin, std::optional<int64_t> usuario_id);

// Whether a caller's network address is this machine (empty: the window).
bool es_direccion_local(std::string_view ip);

// kTextoPinDeFabrica for a caller at `origen` on another machine while an
// administrator in service still has the default PIN; none otherwise. Throws
// DbError. Caller holds the Database lock.
std::optional<std::string> rechazo_pin_de_fabrica(Conn& c, std::string_view origen);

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
