// The client terminal's connection state and its queue of operations that can
// wait for the server. The queue itself lives in the local offline database;
// each queued operation keeps the key made when it was first attempted, and
// every replay sends it, so the server does it at most once.
import type { MarcaEncolada } from './api/comandos';
import { COMANDOS_ENCOLABLES, type ComandoEncolable } from './api/comandos.gen';
import { comandoLocal } from './bridge';

const ENCOLABLES: ReadonlySet<string> = new Set(COMANDOS_ENCOLABLES);

type OyenteEstado = (online: boolean, pendientes: number) => void;

let online = true;
const oyentes = new Set<OyenteEstado>();

export function esComandoEncolable(command: string): command is ComandoEncolable {
  return ENCOLABLES.has(command);
}

export function estaOnline(): boolean {
  return online;
}

// Tells the listeners (the status badge) the state and the count of
// operations not yet done by the server (waiting or refused).
export async function refrescarEstado(): Promise<void> {
  if (oyentes.size === 0) return;
  let pendientes = 0;
  try {
    pendientes = await comandoLocal('contar_cola_offline');
  } catch {
    pendientes = 0;
  }
  for (const fn of oyentes) fn(online, pendientes);
}

export function setOnline(valor: boolean): void {
  online = valor;
  void refrescarEstado();
}

// Listens to the state; returns the function that stops listening.
export function onConnectionStatusChange(fn: OyenteEstado): () => void {
  oyentes.add(fn);
  void refrescarEstado();
  return () => oyentes.delete(fn);
}

// The drawer this till last read open from its server (null: none open),
// kept in the window's storage so a reload keeps it: while the server is
// away the sale screen goes on selling into it, and the cash sales queued
// meanwhile reach that drawer when the server answers again.
const CLAVE_CAJA_CONOCIDA = 'pos.cajaConocida';

export function recordarCajaConocida(caja: unknown): void {
  try {
    if (caja === null || caja === undefined) globalThis.localStorage?.removeItem(CLAVE_CAJA_CONOCIDA);
    else globalThis.localStorage?.setItem(CLAVE_CAJA_CONOCIDA, JSON.stringify(caja));
  } catch {
    // Storage blocked: it lasts as long as the reading on screen.
  }
}

export function cajaConocida<T>(): T | null {
  try {
    const t = globalThis.localStorage?.getItem(CLAVE_CAJA_CONOCIDA);
    return t ? (JSON.parse(t) as T) : null;
  } catch {
    return null;
  }
}

// A key for an operation that may be sent again: random, made once.
export function claveNueva(): string {
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
}

// Stores a command for later with the key of its first attempt; its failure
// (no offline database, an operation that needs the server) reaches the caller.
export async function encolarOperacion(command: string, args: Record<string, unknown>, clave: string): Promise<MarcaEncolada> {
  await comandoLocal('encolar_operacion', { comando: command, paramsJson: JSON.stringify(args), clave });
  void refrescarEstado();
  return { offline: true, encolado: true };
}

// ---------------------------------------------------------------- replay

// How one replayed operation went: done by the server, refused by it (with
// its reason: the server is up), or not heard (the server is down: stop).
export type Envio = { tipo: 'hecha' } | { tipo: 'rechazada'; error: string } | { tipo: 'sin_servidor' };

// Sends one operation to the server with its key; given by the bridge.
export type Enviar = (comando: string, args: Record<string, unknown>, clave: string) => Promise<Envio>;

export interface ResultadoReenvio {
  enviadas: number;
  rechazadas: number;
  sinServidor: boolean;
}

let reenviando: Promise<ResultadoReenvio> | null = null;

// The queued operations read at a time.
const COLA_POR_PAGINA = 200;

// Sent on the window once a replay has delivered operations to the server.
export const EVENTO_COLA_REENVIADA = 'zarquentovila:cola-reenviada';

// Replays the waiting operations, oldest first. A refused one stays in the
// queue with the server's reason for a supervisor; a silent server stops the
// replay and leaves the rest waiting. One replay at a time.
export function reenviarCola(enviar: Enviar): Promise<ResultadoReenvio> {
  if (reenviando) return reenviando;
  reenviando = (async () => {
    const r: ResultadoReenvio = { enviadas: 0, rechazadas: 0, sinServidor: false };
    try {
      // Page after page of what waits, each after the last operation seen.
      let despuesId = 0;
      for (;;) {
        const pagina = await comandoLocal('listar_cola_offline', { estado: 'PENDIENTE', despuesId, limite: COLA_POR_PAGINA });
        for (const op of pagina) {
          despuesId = Math.max(despuesId, op.id);
          if (op.estado !== 'PENDIENTE') continue;
          let args: Record<string, unknown> = {};
          try {
            args = JSON.parse(op.params_json) as Record<string, unknown>;
          } catch {
            await comandoLocal('marcar_operacion_error', { id: op.id, error: 'Los datos guardados de la operación no se pueden leer' });
            r.rechazadas += 1;
            continue;
          }
          const envio = await enviar(op.comando, args, op.clave);
          if (envio.tipo === 'sin_servidor') {
            r.sinServidor = true;
            break;
          }
          if (envio.tipo === 'hecha') {
            await comandoLocal('marcar_operacion_enviada', { id: op.id });
            r.enviadas += 1;
          } else {
            await comandoLocal('marcar_operacion_error', { id: op.id, error: envio.error });
            r.rechazadas += 1;
          }
        }
        if (r.sinServidor || pagina.length < COLA_POR_PAGINA) break;
      }
    } finally {
      reenviando = null;
    }
    setOnline(!r.sinServidor);
    // What the server now holds changed (a drawer opened offline is open
    // there now): the screens showing it read it again.
    if (r.enviadas > 0 && typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(EVENTO_COLA_REENVIADA));
    return r;
  })();
  return reenviando;
}

// How many operations wait in the queue for the server (a page of them at
// most: those who ask only want to know whether any wait). Those it refused
// wait for a supervisor, not for the server, and are not counted; without an
// offline database nothing waits.
export async function operacionesEnEspera(): Promise<number> {
  try {
    const cola: unknown = await comandoLocal('listar_cola_offline', { estado: 'PENDIENTE', limite: COLA_POR_PAGINA });
    return Array.isArray(cola) ? cola.filter((o: { estado?: unknown }) => o.estado === 'PENDIENTE').length : 0;
  } catch {
    return 0;
  }
}

// A till sends nothing online while its queue holds operations: what it did
// while the server was away reaches the server first, in the order it was
// done (the drawer's opening before the sales made in it). Replays what
// waits and answers whether nothing waits any more (false while the server
// is away).
export async function colaAlDia(enviar: Enviar): Promise<boolean> {
  if ((await operacionesEnEspera()) === 0) return true;
  const r = await reenviarCola(enviar);
  if (r.sinServidor) return false;
  return (await operacionesEnEspera()) === 0;
}

// ---------------------------------------------------------------- watch

const PING_CADA_MS = 10_000;
let vigilancia: ReturnType<typeof setInterval> | null = null;

// Every 10 seconds asks the server whether it is there; when it answers,
// replays what waits. `ping` answers whether the server answered.
// One question at a time: a server slow to answer is not asked again over
// it, so a loaded machine is not given a pile of pings to answer.
export function vigilarServidor(ping: () => Promise<boolean>, enviar: Enviar, cadaMs = PING_CADA_MS): () => void {
  let preguntando = false;
  const paso = async () => {
    if (preguntando) return;
    preguntando = true;
    try {
      const hay = await ping().catch(() => false);
      if (!hay) {
        if (online) setOnline(false);
        return;
      }
      if ((await operacionesEnEspera()) > 0) await reenviarCola(enviar);
      else if (!online) setOnline(true);
    } finally {
      preguntando = false;
    }
  };
  if (vigilancia) clearInterval(vigilancia);
  void paso();
  vigilancia = setInterval(() => void paso(), cadaMs);
  return () => {
    if (vigilancia) clearInterval(vigilancia);
    vigilancia = null;
  };
}
