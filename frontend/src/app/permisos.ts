// The permission rule every screen relies on.
import type { SesionActiva } from '../bridge';

export function esAdmin(sesion: SesionActiva | null): boolean {
  return sesion?.rol === 'ADMIN';
}

// Administrators hold every key; a technician always holds the two service-order
// keys; anyone else holds the keys set to true in `permisos` (a text that is not
// a JSON object grants nothing).
export function tienePermiso(sesion: SesionActiva | null, clave: string): boolean {
  if (!sesion) return false;
  if (sesion.rol === 'ADMIN') return true;
  if (sesion.rol === 'TECNICO' && (clave === 'gestionar_servicio_tecnico' || clave === 'ver_servicio_tecnico')) return true;
  try {
    const p: unknown = JSON.parse(sesion.permisos === '' ? '{}' : sesion.permisos);
    if (p === null || typeof p !== 'object' || Array.isArray(p)) return false;
    return (p as Record<string, unknown>)[clave] === true;
  } catch {
    return false;
  }
}
