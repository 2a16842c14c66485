// The one way the page talks to the back end.
//
// `invokeLocal` is the plain local call: POST /ipc/<command> to the process
// that served this page, with the key this window was opened with.
// `smartInvoke` routes a command to the LAN server when this terminal is a
// client, and falls back to the offline store when the server is gone.
// Screens call the typed wrappers at the bottom, never fetch directly.
import { encolarOperacion, esComandoEncolable, setOnline } from './offline';

const KEY_STORAGE = 'pos-ui-key';

function readKey(): string {
  const m = /(?:^|[#&])k=([0-9a-f]+)/.exec(window.location.hash);
  if (m) {
    sessionStorage.setItem(KEY_STORAGE, m[1]);
    history.replaceState(history.state, '', window.location.pathname + window.location.search);
    return m[1];
  }
  return sessionStorage.getItem(KEY_STORAGE) ?? '';
}

const key = readKey();

// The key of this window, for the host's other routes (uploads, downloads).
export function claveVentana(): string {
  return key;
}

// A rejected command. Its text is the back end's, unchanged; String(e) gives
// that text alone, so a screen's "Error: " + e reads as the user expects.
export class CommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'CommandError';
  }
  override toString(): string {
    return this.message;
  }
}

// The text of any rejection, as screens show it after their prefix.
export function mensajeError(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'string') return e;
  return String(e);
}

type Args = Record<string, unknown>;

// Plain local call: resolves with the command's value or rejects with its text.
export async function invokeLocal<T = unknown>(command: string, args: Args = {}): Promise<T> {
  let res: Response;
  try {
    res = await fetch(`/ipc/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Pos-Key': key },
      body: JSON.stringify(args),
    });
  } catch (e) {
    throw new CommandError(`No se pudo contactar la aplicación: ${mensajeError(e)}`);
  }
  let body: { ok?: boolean; data?: T; error?: string | null };
  try {
    body = await res.json();
  } catch {
    throw new CommandError(`Respuesta inválida de la aplicación (${res.status})`);
  }
  if (body.ok !== true) throw new CommandError(body.error ?? 'Error desconocido');
  return body.data as T;
}

// ---------------------------------------------------------------- client mode

interface Enlace {
  modo: string;
  url: string;
  token: string;
}

let enlace: Enlace = { modo: 'local', url: '', token: '' };

const TIMEOUT_REMOTO_MS = 10_000;

// Sets the link to the LAN server. Only "cliente" with a URL routes commands.
export function configurarModoRed(modo: string, url?: string | null, token?: string | null): void {
  enlace = { modo, url: url ?? '', token: token ?? '' };
}

export function enModoCliente(): boolean {
  return enlace.modo === 'cliente' && enlace.url !== '';
}

export interface MarcaEncolada {
  offline: true;
  encolado: true;
}

// The bridge: local call, or the server's /api/v1/invoke on a client terminal.
export async function smartInvoke<T = unknown>(command: string, args?: Args | null): Promise<T> {
  const { modo, url, token } = enlace;
  if (!(modo === 'cliente' && url !== '')) return invokeLocal<T>(command, args ?? {});

  let respuesta: unknown;
  const ctrl = new AbortController();
  const timer = setTimeout(() => ctrl.abort(new Error('Tiempo de espera agotado')), TIMEOUT_REMOTO_MS);
  try {
    const res = await fetch(`${url}/api/v1/invoke`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ command, args: args ?? {} }),
      signal: ctrl.signal,
    });
    respuesta = await res.json();
  } catch (e) {
    return sinServidor<T>(command, args ?? {}, e);
  } finally {
    clearTimeout(timer);
  }

  // Only the body decides, never the HTTP status.
  const r = (respuesta ?? {}) as { ok?: unknown; data?: unknown; error?: unknown };
  if (r.ok === true) return r.data as T;
  const texto = typeof r.error === 'string' && r.error !== '' ? r.error : 'Error en servidor remoto';
  throw new CommandError(texto);
}

// The server could not be reached: queue what can wait, search the product
// cache, refuse the rest.
async function sinServidor<T>(command: string, args: Args, e: unknown): Promise<T> {
  setOnline(false);
  if (esComandoEncolable(command)) {
    return (await encolarOperacion(command, args)) as T;
  }
  if (command === 'buscar_productos') {
    const termino = typeof args.termino === 'string' ? args.termino : '';
    return invokeLocal<T>('buscar_productos_offline', { termino });
  }
  const causa = e instanceof Error ? e.message : e == null ? '' : String(e);
  throw new CommandError(`Sin conexion al servidor. ${causa}`);
}

// ---------------------------------------------------------------- events

type Oyente = (payload: unknown) => void;
const oyentes = new Map<string, Set<Oyente>>();
let fuente: EventSource | null = null;

function abrirFuente(): EventSource {
  if (fuente) return fuente;
  fuente = new EventSource(`/events?k=${encodeURIComponent(key)}`);
  for (const nombre of oyentes.keys()) fuente.addEventListener(nombre, despachar);
  return fuente;
}

function despachar(ev: Event): void {
  const m = ev as MessageEvent<string>;
  let payload: unknown = null;
  try {
    payload = JSON.parse(m.data);
  } catch {
    payload = m.data;
  }
  for (const fn of [...(oyentes.get(m.type) ?? [])]) fn(payload);
}

// Listens to a back-end event (update progress, deep links); returns the
// function that stops listening. One event stream serves every listener.
export function escucharEvento<T = unknown>(evento: string, handler: (payload: T) => void): () => void {
  let set = oyentes.get(evento);
  const nuevo = !set;
  if (!set) {
    set = new Set();
    oyentes.set(evento, set);
  }
  const fn = handler as Oyente;
  set.add(fn);
  const es = abrirFuente();
  if (nuevo) es.addEventListener(evento, despachar);
  return () => {
    const s = oyentes.get(evento);
    if (!s) return;
    s.delete(fn);
    if (s.size === 0) {
      oyentes.delete(evento);
      fuente?.removeEventListener(evento, despachar);
    }
    if (oyentes.size === 0 && fuente) {
      fuente.close();
      fuente = null;
    }
  };
}

// ---------------------------------------------------------------- records

export interface SesionActiva {
  usuario_id: number;
  nombre: string;
  rol: string;
  permisos: string;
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

// ---------------------------------------------------------------- wrappers

export const obtenerConfig = () => smartInvoke<Config>('obtener_config');
export const guardarConfig = (configs: Config) => smartInvoke<null>('guardar_config', { configs });

export const iniciarSesion = (pin: string, password?: string | null, usuarioId?: number | null) =>
  smartInvoke<SesionActiva>('iniciar_sesion', { pin, password: password ?? null, usuarioId: usuarioId ?? null });
export const cerrarSesion = () => smartInvoke<null>('cerrar_sesion');
export const obtenerSesionActual = () => smartInvoke<SesionActiva | null>('obtener_sesion_actual');
export const listarUsuariosLogin = () => smartInvoke<[number, string][]>('listar_usuarios_login');

export const esDemo = () => smartInvoke<boolean>('es_demo');
export const salirDemo = () => smartInvoke<null>('salir_demo');

export const obtenerRutaDb = () => invokeLocal<string>('obtener_ruta_db');

// Updates and the process are always this machine's.
export const verificarUpdateCanal = (canal: string) => invokeLocal<string | null>('verificar_update_canal', { canal });
export const updaterCheck = () => invokeLocal<ActualizacionDisponible | null>('updater_check');
export const processRestart = () => invokeLocal<null>('process_restart');

// Downloads and installs the update found by the last check, reporting the
// download through `onEvento`.
export async function updaterDownloadAndInstall(onEvento: (e: EventoDescarga) => void): Promise<void> {
  const dejar = escucharEvento<EventoDescarga>('updater://download-progress', onEvento);
  try {
    await invokeLocal<null>('updater_download_and_install');
  } finally {
    dejar();
  }
}
