// The current session and the permission catalogue, read before the page
// uses them (the shell asks for the session before any screen is up), and
// the rule a signed-in session's reply is read by.
import { comando, comandoLocal, enModoCliente } from '../bridge';
import type { SesionActiva } from './comandos';

// A reply without the list of effective permissions (a server of an earlier
// version) grants none.
export function conPermisos(s: SesionActiva): SesionActiva {
  const lista = Array.isArray(s.permisos_efectivos) ? s.permisos_efectivos.filter((k) => typeof k === 'string') : [];
  return { ...s, permisos_efectivos: lista };
}

// At a client till its own back end answers: who its server has signed in
// there, or, while the server is away, who it last had (the session the
// server still holds for the till), so a till restarted offline keeps selling.
export const obtenerSesionActual = async () => {
  const s = enModoCliente() ? await comandoLocal('obtener_sesion_de_la_caja') : await comando('obtener_sesion_actual');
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
