// The commands the page calls, each with the argument object it sends and the
// value the back end answers. The map is generated from the back end's
// command declarations (comandos.gen.ts), so a wrong name, a missing argument
// or a misread reply fails the type check. Only what is not a command type is
// written here.
import type { Ajustes } from './ajustes.gen';
import type { ActualizacionDisponible, ComandoEncolable, Comandos as ComandosDeclarados, CuentaBanco, SesionConPermisos, SinArgs } from './comandos.gen';

export type { ActualizacionDisponible, CuentaBanco, SinArgs };

// The signed-in user as the sign-in and current-session commands answer it:
// `permisos` is the stored permission document (shown, never interpreted by
// the page); `permisos_efectivos` the keys the back end grants, worked out by
// the same test its commands apply. The page decides access from these alone.
export type SesionActiva = SesionConPermisos;

// The settings as obtener_config answers them: the keys the back end knows are
// named by the generated table (ajustes.gen.ts); keys the page stores of its
// own are kept and answered as well.
export type Config = Ajustes;

// The events of updater_download_and_install.
export type EventoDescarga =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

// Every command the page may call: the ones the back end declares.
export type ComandosDeLaPagina = ComandosDeclarados;

export type NombreComando = keyof ComandosDeLaPagina;
export type ArgsDe<K extends NombreComando> = ComandosDeLaPagina[K]['args'];
export type ResultadoDe<K extends NombreComando> = ComandosDeLaPagina[K]['result'];

// What a routed call answers: the command's result, or for a command its
// declaration lets a client terminal queue (ComandoEncolable), possibly the
// marker that it was stored for later.
export type ConMarca<K extends string, R> = K extends ComandoEncolable ? R | MarcaEncolada : R;
export type RespuestaRuteada<K extends NombreComando> = ConMarca<K, ResultadoDe<K>>;

export interface MarcaEncolada {
  offline: true;
  encolado: true;
}

export function esMarcaEncolada(v: unknown): v is MarcaEncolada {
  if (v === null || typeof v !== 'object') return false;
  const m = v as Record<string, unknown>;
  return m.offline === true && m.encolado === true;
}

// The argument list of a call: optional for a command without arguments.
export type ParametrosDe<K extends NombreComando> = SinArgs extends ArgsDe<K> ? [args?: ArgsDe<K>] : [args: ArgsDe<K>];

// A stored record: many generated records serve creation too, so their id is
// optional there; a listed one always has it.
export type Guardado<T extends { id?: number | null }> = T & { id: number };

// The stored records of a listing (every listed record is a stored one).
export function guardados<T extends { id?: number | null }>(lista: T[]): Guardado<T>[] {
  return lista.filter((r): r is Guardado<T> => typeof r.id === 'number');
}
