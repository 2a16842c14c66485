// The one way the page talks to the back end.
//
// `comandoLocal` is the plain local call: POST /ipc/<command> to the process
// that served this page, with the key this window was opened with.
// `comando` sends a command the back end declares callable from another
// machine to the LAN server when this terminal is a client, and falls back to
// the offline store when the server is gone; every other command runs here.
// Both take their types from the command map (api/comandos.ts), which the
// back end's declarations generate. A screen never calls them: it calls a
// command through `useComando` (api/useComando.ts), which holds the loading,
// the failure notice and the re-read; only the modules that are not screens
// (the offline queue, the settings store, the session) call the bridge.
import { type NombreComando, type ParametrosDe, type ResultadoDe, type RespuestaRuteada } from './api/comandos';
import { COMANDOS_DE_RED, COMANDOS_SOLO_SERVIDOR, type ProductoResumen, type ResultadoEscaneo } from './api/comandos.gen';
import { claveNueva, colaAlDia, encolarOperacion, esComandoEncolable, estaOnline, setOnline, type Envio } from './offline';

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

// The kinds of failure the back end names (see its error kinds): a screen
// acts on the kind, never on the wording of the text.
export type TipoError =
  | 'invalido'
  | 'sin_sesion'
  | 'prohibido'
  | 'no_encontrado'
  | 'conflicto'
  | 'interno'
  | 'requiere_pin_supervisor'
  | 'requiere_pin_descuadre'
  | 'descuadre_cierre'
  | 'descuadre_apertura'
  | 'codigo_duplicado'
  | 'con_stock';

// A rejected command. Its text is the back end's, unchanged; String(e) gives
// that text alone, so a screen's "Error: " + e reads as the user expects.
// `tipo` is the kind of failure and `datos` the figures of a refusal the
// screen acts on (a PIN to ask for, a difference to explain).
export class CommandError extends Error {
  readonly tipo: TipoError;
  readonly datos: Record<string, string>;
  constructor(message: string, tipo: TipoError = 'invalido', datos: Record<string, string> = {}) {
    super(message);
    this.name = 'CommandError';
    this.tipo = tipo;
    this.datos = datos;
  }
  override toString(): string {
    return this.message;
  }
}

// The text of any rejection, as screens show it after their prefix.
// The kind of a rejection; null for anything that is not a command's failure.
export function tipoError(e: unknown): TipoError | null {
  return e instanceof CommandError ? e.tipo : null;
}

// A failure as the back end answers it in a reply's body.
function errorDeCuerpo(body: { error?: unknown; tipo?: unknown; datos?: unknown }, porDefecto: string): CommandError {
  const texto = typeof body.error === 'string' && body.error !== '' ? body.error : porDefecto;
  const tipo = typeof body.tipo === 'string' ? (body.tipo as TipoError) : 'invalido';
  const datos = body.datos !== null && typeof body.datos === 'object' ? (body.datos as Record<string, string>) : {};
  return new CommandError(texto, tipo, datos);
}

export function mensajeError(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'string') return e;
  return String(e);
}

// A failure's message after the screen's lead-in ("Error: "): a message that
// already says it is an error ("Error abriendo PDF: …") is not told twice.
export function avisoDeError(prefijo: string, texto: string): string {
  const lema = prefijo.trim().replace(/:$/, '').toLowerCase();
  const dicho = lema !== '' && texto.toLowerCase().startsWith(lema) && !/^[a-záéíóúñ]/i.test(texto.slice(lema.length));
  return dicho ? texto : `${prefijo}${texto}`;
}

// Whether a rejection is the caller's own cancellation (see `Opciones`).
export function esCancelacion(e: unknown): boolean {
  return e instanceof DOMException && e.name === 'AbortError';
}

type Args = Record<string, unknown>;

// A call that its caller may abandon: once `signal` aborts, the request is
// dropped and the call rejects with an AbortError, which never counts as the
// server being gone. Only for reads: an abandoned write may still happen.
export interface Opciones {
  signal?: AbortSignal;
}

function cancelada(signal: AbortSignal | undefined): DOMException | null {
  if (!signal?.aborted) return null;
  return signal.reason instanceof DOMException ? signal.reason : new DOMException('Llamada cancelada', 'AbortError');
}

async function llamarLocal(command: string, args: Args, signal?: AbortSignal): Promise<unknown> {
  let res: Response;
  try {
    res = await fetch(`/ipc/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Pos-Key': key },
      body: JSON.stringify(args),
      signal,
    });
  } catch (e) {
    const c = cancelada(signal);
    if (c) throw c;
    // The browser's own text ("Failed to fetch") says nothing to a cashier.
    throw new CommandError('No se pudo contactar la aplicación. Revise que Zarquentovila siga abierto y vuelva a cargar la página.');
  }
  let body: { ok?: boolean; data?: unknown; error?: string | null; tipo?: unknown; datos?: unknown };
  try {
    body = await res.json();
  } catch {
    const c = cancelada(signal);
    if (c) throw c;
    throw new CommandError(`Respuesta inválida de la aplicación (estado ${res.status}). Vuelva a cargar la página; si se repite, reinicie Zarquentovila.`);
  }
  if (body.ok !== true) throw errorDeCuerpo(body, 'Error desconocido');
  return body.data;
}

// Plain local call: resolves with the command's value or rejects with its text.
export function comandoLocal<K extends NombreComando>(command: K, ...params: [...ParametrosDe<K>, Opciones?]): Promise<ResultadoDe<K>> {
  const [args, opciones] = params as unknown as [Args | undefined, Opciones | undefined];
  return llamarLocal(command, args ?? {}, opciones?.signal) as Promise<ResultadoDe<K>>;
}

// ---------------------------------------------------------------- client mode

// The page knows only where its server is: the network token and the
// session secret stay in this till's back end, which sends each call on
// (see `alServidor`).
interface Enlace {
  modo: string;
  url: string;
}

let enlace: Enlace = { modo: 'local', url: '' };

const TIMEOUT_REMOTO_MS = 10_000;
const AGOTADO = 'Tiempo de espera agotado: el servidor no respondió en 10 segundos.';

// The wait for the server: 10 seconds, unless the stored value
// `pos.timeoutRemotoMs` (set only by tests) gives another, read at each call.
function timeoutRemotoMs(): number {
  let v = NaN;
  try {
    v = Number(globalThis.localStorage?.getItem('pos.timeoutRemotoMs') ?? '');
  } catch {
    // Storage blocked: the usual wait.
  }
  return Number.isFinite(v) && v > 0 ? v : TIMEOUT_REMOTO_MS;
}

// Sets the link to the LAN server. Only "cliente" with a URL routes commands.
export function configurarModoRed(modo: string, url?: string | null): void {
  enlace = { modo, url: url ?? '' };
}

export function enModoCliente(): boolean {
  return enlace.modo === 'cliente' && enlace.url !== '';
}

// The bridge: local call, or the server's /api/v1/invoke on a client terminal.
// A command that can be queued may answer the queued marker instead of its
// result (see RespuestaRuteada); the type says so, and the caller must check.
export function comando<K extends NombreComando>(
  command: K,
  ...params: [...ParametrosDe<K>, Opciones?]
): Promise<RespuestaRuteada<K>> {
  const [args, opciones] = params as unknown as [Args | undefined, Opciones | undefined];
  return llamarRuteado(command, args ?? {}, opciones?.signal) as Promise<RespuestaRuteada<K>>;
}

// The same call by a name the command map does not know: for the hook, which
// keeps a name and its arguments apart from their types. The reply is
// unknown to the caller.
export function comandoSinTipo(command: string, args: Args, opciones: Opciones = {}): Promise<unknown> {
  return llamarRuteado(command, args, opciones.signal);
}

// The id this terminal gives the server: the server keeps a session (and a
// cash drawer) per terminal, so signing in here never signs anyone in or out
// elsewhere. The till keeps it in its back end (see `fijarIdTerminal`), so
// every window of the till is the same terminal; until it is set, the id this
// browser made for itself.
let terminal = '';

// The till's own id, from its back end, at the start of a client terminal.
export function fijarIdTerminal(id: string): void {
  if (/^[0-9a-f]{32}$/.test(id)) terminal = id;
}

// The id this browser made for itself before the till kept one (null if none).
export function idTerminalDeEsteNavegador(): string | null {
  try {
    return globalThis.localStorage?.getItem('pos.terminalId') ?? null;
  } catch {
    return null;
  }
}

// The establishment and emission point this till numbers its documents on
// (its own settings): sent with every call, so that the server numbers what
// the till sells and emits on the till's point, not on its own.
let punto: { establecimiento: string; puntoEmision: string } | null = null;

export function fijarPuntoDeEmision(p: { establecimiento: string; puntoEmision: string }): void {
  punto = /^[0-9]{3}$/.test(p.establecimiento) && /^[0-9]{3}$/.test(p.puntoEmision) ? { ...p } : null;
}

export function idTerminal(): string {
  if (terminal) return terminal;
  try {
    terminal = globalThis.localStorage?.getItem('pos.terminalId') ?? '';
  } catch {
    terminal = '';
  }
  if (!/^[0-9a-f]{32}$/.test(terminal)) {
    terminal = claveNueva();
    try {
      globalThis.localStorage?.setItem('pos.terminalId', terminal);
    } catch {
      // Storage blocked: the id lasts as long as the page.
    }
  }
  return terminal;
}

// What came of one call to the server: its body, or nothing heard (a network
// failure, a reply that is not JSON, the wait run out).
interface Cuerpo {
  ok?: unknown;
  data?: unknown;
  error?: unknown;
  tipo?: unknown;
  datos?: unknown;
}
type Recibido = { tipo: 'cuerpo'; cuerpo: Cuerpo } | { tipo: 'nada'; error: unknown };

// What this till's back end answers for a call it sent on to the server.
interface Reenvio {
  recibido: boolean;
  cuerpo?: Cuerpo | null;
}

// One call to the server, through this till's own back end, which adds the
// network token and the session secret the server gave this till: the page
// holds neither.
async function alServidor(command: string, args: Args, clave: string | null, signal?: AbortSignal): Promise<Recibido> {
  const ctrl = new AbortController();
  const espera = timeoutRemotoMs();
  const timer = setTimeout(() => ctrl.abort(new Error(AGOTADO)), espera);
  const soltar = () => ctrl.abort(cancelada(signal));
  signal?.addEventListener('abort', soltar, { once: true });
  try {
    const c = cancelada(signal);
    if (c) throw c;
    const envio: Args = { comando: command, args, terminal: idTerminal(), esperaMs: espera };
    if (punto) {
      envio.establecimiento = punto.establecimiento;
      envio.puntoEmision = punto.puntoEmision;
    }
    if (clave) envio.clave = clave;
    const r = (await llamarLocal('enviar_al_servidor', envio, ctrl.signal)) as Reenvio;
    if (!r.recibido) return { tipo: 'nada', error: new Error('Sin respuesta del servidor') };
    return { tipo: 'cuerpo', cuerpo: r.cuerpo ?? {} };
  } catch (e) {
    // The caller gave up: the server is not to blame.
    const c = cancelada(signal);
    if (c) throw c;
    // The wait ran out here: the text says so.
    if (ctrl.signal.aborted && ctrl.signal.reason instanceof Error) return { tipo: 'nada', error: ctrl.signal.reason };
    return { tipo: 'nada', error: e };
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', soltar);
  }
}

async function llamarRuteado(command: string, args: Args, signal?: AbortSignal): Promise<unknown> {
  const { modo, url } = enlace;
  // Only what the back end declares callable from another machine goes to the
  // server (and what the offline queue replays there); the rest runs here.
  const ruteado = COMANDOS_DE_RED.has(command) || esComandoEncolable(command);
  const cliente = modo === 'cliente' && url !== '';
  // What only the server does on its data goes there when the server takes
  // it from another machine (a till's drawer is kept there), and is refused
  // here otherwise: it never runs on this till's own database.
  if (cliente && COMANDOS_SOLO_SERVIDOR.has(command) && !COMANDOS_DE_RED.has(command)) {
    throw new CommandError('Esta operación necesita el equipo servidor: hágala en el equipo servidor. Desde este terminal no se puede registrar ni guardar para después.', 'prohibido');
  }
  if (!(cliente && ruteado)) return llamarLocal(command, args, signal);

  // An operation that may be queued carries its key from the first attempt.
  const clave = esComandoEncolable(command) ? claveNueva() : null;
  // What waits in the queue goes first; while it cannot, this call is one
  // made without the server.
  if (!(await colaAlDia(reenviarAlServidor))) return sinServidor(command, args, null, clave);
  const r = await alServidor(command, args, clave, signal);
  if (r.tipo === 'nada') return sinServidor(command, args, r.error, clave);
  // Only the body decides, never the HTTP status; a refusal is an answer
  // (the server is there).
  if (!estaOnline()) setOnline(true);
  if (r.cuerpo.ok === true) return r.cuerpo.data;
  throw errorDeCuerpo(r.cuerpo, 'Error en servidor remoto');
}

// The server could not be reached: queue what can wait, search the product
// cache, refuse the rest.
async function sinServidor(command: string, args: Args, e: unknown, clave: string | null): Promise<unknown> {
  setOnline(false);
  if (esComandoEncolable(command) && clave) {
    return encolarOperacion(command, command === 'registrar_venta' ? await conNumeroDeLaCaja(args) : args, clave);
  }
  if (command === 'buscar_productos') {
    const termino = typeof args.termino === 'string' ? args.termino : '';
    return llamarLocal('buscar_productos_offline', { termino });
  }
  if (command === 'escanear_producto') {
    const termino = typeof args.termino === 'string' ? args.termino : '';
    return escaneoSinServidor(termino);
  }
  // The browser's texts (a failed fetch, a reply that is not JSON) are
  // English and technical: only the time-out is told, then what to do.
  const agotado = e instanceof Error && e.message === AGOTADO;
  throw new CommandError(`Sin conexión al servidor. ${agotado ? `${AGOTADO} ` : ''}Revise la red y que el equipo servidor esté encendido.`);
}

// A sale queued while the server is away takes the next number of the block
// the server holds for this till (the till's back end keeps its copy); the
// server numbers it so when it is replayed, if the block still holds it.
// Without a number left the server numbers it as any other.
async function conNumeroDeLaCaja(args: Args): Promise<Args> {
  const venta = args.venta;
  if (venta === null || typeof venta !== 'object') return args;
  try {
    const n = await comandoLocal('obtener_secuencial_offline', { tipoDocumento: 'NOTA_VENTA' });
    return { ...args, venta: { ...venta, secuencial_reservado: n } };
  } catch {
    return args;
  }
}

// A scan answered from the product cache: the products found, and the one
// whose code or barcode is the text.
async function escaneoSinServidor(termino: string): Promise<ResultadoEscaneo> {
  const cache = await comandoLocal('buscar_productos_offline', { termino });
  const resultados: ProductoResumen[] = cache.map((p) => ({
    id: p.id,
    codigo: p.codigo ?? null,
    codigo_barras: p.codigo_barras ?? null,
    nombre: p.nombre,
    precio_venta: p.precio_venta,
    precio_minimo: 0,
    iva_porcentaje: p.iva_porcentaje,
    incluye_iva: p.incluye_iva,
    stock_actual: p.stock_actual,
    stock_minimo: p.stock_minimo,
    categoria_nombre: p.categoria_nombre ?? null,
    precio_lista: null,
    tiene_imagen: false,
    es_servicio: false,
    no_controla_stock: false,
  }));
  const t = termino.trim();
  const uno = resultados.filter((p) => t !== '' && (p.codigo === t || p.codigo_barras === t));
  // A product sold by serial is told as such: its sale asks for serials, which only the server can give.
  const porSerie = new Set(cache.filter((p) => p.requiere_serie).map((p) => p.id));
  const exacto = uno.length === 1 ? { producto: uno[0], tipo_producto: 'SIMPLE', requiere_caducidad: false, requiere_serie: porSerie.has(uno[0].id), unidades: [], precios: [] } : null;
  return { resultados, exacto };
}

// One queued operation replayed with its key (see offline.ts).
export async function reenviarAlServidor(command: string, args: Args, clave: string): Promise<Envio> {
  const r = await alServidor(command, args, clave);
  if (r.tipo === 'nada') return { tipo: 'sin_servidor' };
  if (r.cuerpo.ok === true) return { tipo: 'hecha' };
  return { tipo: 'rechazada', error: typeof r.cuerpo.error === 'string' && r.cuerpo.error ? r.cuerpo.error : 'Error en servidor remoto' };
}

// Whether the server answers its ping within the wait.
export async function pingServidor(): Promise<boolean> {
  if (!enModoCliente()) return false;
  const ctrl = new AbortController();
  const timer = setTimeout(() => ctrl.abort(new Error(AGOTADO)), timeoutRemotoMs());
  try {
    const res = await fetch(`${enlace.url}/api/v1/ping`, { signal: ctrl.signal });
    return (await res.text()) === 'zarquentovila-pos-server';
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

// Calls the server directly (the start of a client terminal: the product
// cache and the reserved numbers); a network failure rejects.
export async function llamarServidor(command: string, args: Args): Promise<unknown> {
  const r = await alServidor(command, args, null);
  if (r.tipo === 'nada') throw new CommandError('Sin conexión al servidor.');
  if (r.cuerpo.ok === true) return r.cuerpo.data;
  throw errorDeCuerpo(r.cuerpo, 'Error en servidor remoto');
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
