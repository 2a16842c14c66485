// The permission rule every screen relies on. The page does not work out
// permissions itself: it asks the list the back end sent with the session,
// which the back end builds with the very test its commands apply, so the
// page never offers what a command would refuse.
import type { SesionActiva } from '../api/comandos';

// The same test as the back end's administrator guard: the role, byte for byte.
export function esAdmin(sesion: SesionActiva | null): boolean {
  return sesion?.rol === 'ADMIN';
}

// Whether the back end grants `clave` to the signed-in user.
export function tienePermiso(sesion: SesionActiva | null, clave: string): boolean {
  return sesion?.permisos_efectivos.includes(clave) ?? false;
}
