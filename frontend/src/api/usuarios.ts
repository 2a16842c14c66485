// Sign-in, the current session and the permission catalogue: the calls that
// read the reply before the page uses it. Every other command of the users'
// area is called as `comando('nombre', args)`.
import { comando } from '../bridge';
import type { SesionActiva } from './comandos';

// A reply without the list of effective permissions (a server of an earlier
// version) grants none.
function conPermisos(s: SesionActiva): SesionActiva {
  const lista = Array.isArray(s.permisos_efectivos) ? s.permisos_efectivos.filter((k) => typeof k === 'string') : [];
  return { ...s, permisos_efectivos: lista };
}

export const iniciarSesion = async (pin: string, password?: string | null, usuarioId?: number | null) =>
  conPermisos(await comando('iniciar_sesion', { pin, password: password ?? null, usuarioId: usuarioId ?? null }));

export const obtenerSesionActual = async () => {
  const s = await comando('obtener_sesion_actual');
  return s ? conPermisos(s) : null;
};

// One entry of the permission catalogue.
export interface PermisoDisponible {
  clave: string;
  etiqueta: string;
  grupo: string;
}

// The catalogue comes as [key, label, group] triples.
export async function obtenerPermisosDisponibles(): Promise<PermisoDisponible[]> {
  const v = await comando('obtener_permisos_disponibles');
  return v.filter((t) => t.length === 3).map(([clave, etiqueta, grupo]) => ({ clave, etiqueta, grupo }));
}
