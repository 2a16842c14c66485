/*
 * Decides from the caller's session alone, so `ctx.sesion` must not be null; whatever cannot be
 * read as a grant is a refusal.
 */
#include "app/guards.hpp"

namespace pos {

Result<SesionActiva> requerir_admin(const Context& ctx) {
  auto s = ctx.sesion->get();
  if (!s) return fail(TipoError::SinSesion, "Debe iniciar sesión");
  if (s->rol != "ADMIN") return fail(TipoError::Prohibido, "Se requiere permisos de administrador");
  return *s;
}

bool tiene_permiso(const std::optional<SesionActiva>& s, std::string_view clave) {
  if (!s) return false;
  if (s->rol == "ADMIN") return true;
  // Without exceptions, malformed text comes back discarded and denies the key instead of
  // throwing.
  json doc = json::parse(s->permisos, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto it = doc.find(std::string(clave));
  // The type is tested first: {"ver_costos": 1} denies, where get<bool>() would throw.
  return it != doc.end() && it->is_boolean() && it->get<bool>();
}

bool tiene_permiso(const Context& ctx, std::string_view clave) { return tiene_permiso(ctx.sesion->get(), clave); }

}  // namespace pos
