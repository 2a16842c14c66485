// The commands the page calls, each with the argument object it sends and the
// value the back end answers. The bridge takes its types from this map, so a
// wrong name, a missing argument or a misread reply fails the type check.
//
// Kept by hand for now. A map generated from the back end's command
// declarations is meant to replace it with the same shape:
//   name: { args: <argument object>; result: <reply> }

// The signed-in user as the sign-in and current-session commands answer it.
export interface SesionActiva {
  usuario_id: number;
  nombre: string;
  rol: string;
  // The user's permission document as stored (a JSON text); shown, never
  // interpreted by the page.
  permisos: string;
  // The permission keys the back end grants this user, worked out by the
  // same test its commands apply. The page decides access from this alone.
  permisos_efectivos: string[];
}

export type Config = Record<string, string>;

export interface ActualizacionDisponible {
  version: string;
  body: string | null;
}

export type EventoDescarga =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

// A command that takes no arguments.
export type SinArgs = Record<string, never>;

export interface Comandos {
  // settings
  obtener_config: { args: SinArgs; result: Config };
  guardar_config: { args: { configs: Config }; result: null };
  // sign-in and session
  iniciar_sesion: { args: { pin: string; password: string | null; usuarioId: number | null }; result: SesionActiva };
  cerrar_sesion: { args: SinArgs; result: null };
  obtener_sesion_actual: { args: SinArgs; result: SesionActiva | null };
  listar_usuarios_login: { args: SinArgs; result: [number, string][] };
  // demonstration mode
  es_demo: { args: SinArgs; result: boolean };
  salir_demo: { args: SinArgs; result: null };
  // backups
  obtener_ruta_db: { args: SinArgs; result: string };
  // updates and the process
  verificar_update_canal: { args: { canal: string }; result: string | null };
  updater_check: { args: SinArgs; result: ActualizacionDisponible | null };
  updater_download_and_install: { args: SinArgs; result: null };
  process_restart: { args: SinArgs; result: null };
  // the client terminal's offline queue
  encolar_operacion: { args: { comando: string; paramsJson: string }; result: number };
  contar_cola_offline: { args: SinArgs; result: number };
}

export type NombreComando = keyof Comandos;
export type ArgsDe<K extends NombreComando> = Comandos[K]['args'];
export type ResultadoDe<K extends NombreComando> = Comandos[K]['result'];

// The commands a client terminal stores for later when the server cannot be
// reached; the bridge then answers the queued marker in place of the result.
export const COMANDOS_ENCOLABLES = ['registrar_venta', 'crear_gasto', 'registrar_pago_cuenta', 'abrir_caja', 'cerrar_caja'] as const;
export type ComandoEncolable = (typeof COMANDOS_ENCOLABLES)[number];

// What a routed call answers: the command's result, or for a command that can
// be queued, possibly the marker that it was stored for later.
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
