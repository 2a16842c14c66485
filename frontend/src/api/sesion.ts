// Sign-in, the current session and sign-out.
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

export const cerrarSesion = () => comando('cerrar_sesion');
export const listarUsuariosLogin = () => comando('listar_usuarios_login');
