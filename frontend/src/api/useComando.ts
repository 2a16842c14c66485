// The one way a screen calls the back end: `useComando`.
//
//   const clientes = useComando('listar_clientes', {}, { avisoError: 'Error cargando clientes: ' });
//   clientes.datos      // the reply, undefined until it comes
//   clientes.cargando   // a call for these arguments is under way
//   clientes.error      // the last failure's text, or null
//   clientes.recargar() // reads again, keeping the reply on view meanwhile
//
//   const r = await clientes.ejecutar('crear_cliente', { cliente }, { exito: 'Cliente creado' });
//   if (r.ok) cerrar();            // and `clientes` has been read again
//
// `useComando()` with no name gives only `ejecutar`, `hacer` and `ocupada`,
// for a component that acts without reading. A failure of `ejecutar` is told
// in a notice ("Error: " and the back end's text, unless `avisoError` says
// otherwise) and comes back as `{ ok: false }` with its text and kind, so the
// screen never needs a try/catch around a command. Screens never import the
// bridge's calls: the front end's checker refuses it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { comandoLocal, comandoSinTipo, avisoDeError, esCancelacion, mensajeError, tipoError, type TipoError } from '../bridge';
import { seHaceEnEstaCaja } from '../app/permisos';
import { useToastOpcional } from '../components/Toast';
import type { NombreComando, ParametrosDe, RespuestaRuteada } from './comandos';

export interface OpcionesLectura {
  // When set, a failure is also told in a notice: this text, then the back
  // end's ("Error cargando ventas: " …). Otherwise it is only in `error`.
  avisoError?: string;
  // While true nothing is read: `datos` is undefined and `cargando` false.
  // For a reading whose arguments are not known yet (no record chosen).
  omitir?: boolean;
  // The terminal's own back end, even on a till that is a server's client.
  local?: boolean;
}

export interface OpcionesEjecutar<T = unknown> {
  // The text before the back end's in the failure notice; "Error: " by
  // default; null tells nothing (the screen shows the failure itself).
  avisoError?: string | null;
  // The notice told when the command succeeds, fixed or from its reply.
  exito?: string | ((datos: T) => string);
  // Whether the hook's reading is read again after a success; true by default.
  releer?: boolean;
  // The terminal's own back end, even on a till that is a server's client.
  local?: boolean;
}

// What `ejecutar` answers: the reply, or the failure already told.
export type Resultado<T> =
  | { ok: true; datos: T }
  | {
      ok: false;
      // The back end's text ('' for a repeat refused, see `repetida`).
      error: string;
      // Not sent: the same call was still under way.
      repetida: boolean;
      tipo: TipoError | null;
      // The figures of a refusal the screen acts on (a PIN to ask for…).
      datos: Record<string, string>;
    };

export interface Acciones {
  // Runs one command. While the same call (command and arguments) from this
  // hook is under way a second one is not sent: a double press acts once.
  ejecutar: <K extends NombreComando>(
    nombre: K,
    ...params: [...ParametrosDe<K>, OpcionesEjecutar<RespuestaRuteada<K>>?]
  ) => Promise<Resultado<RespuestaRuteada<K>>>;
  // Runs an action of several steps as one: `ocupada` for its whole span, a
  // second `hacer` while it runs does nothing (answers false), and anything
  // it throws is told as "<avisoError><text>". Answers whether it finished.
  hacer: (pasos: () => Promise<unknown>, opciones?: { avisoError?: string }) => Promise<boolean>;
  // A read that is one step of an action (a scan's look-up, the next page of
  // a grid): told to nobody when it fails (it answers undefined, and the step
  // goes on without the data), and never re-reads the hook's reading. Two
  // steps that read the very same thing at once share one call and both get
  // its reply: the same code scanned twice adds two units.
  leer: <K extends NombreComando>(nombre: K, ...args: ParametrosDe<K>) => Promise<RespuestaRuteada<K> | undefined>;
  // An action of this hook is running: its buttons are disabled meanwhile.
  ocupada: boolean;
}

export interface Lectura<T> extends Acciones {
  datos: T | undefined;
  error: string | null;
  cargando: boolean;
  recargar: () => void;
}

interface Leido {
  id: string;
  vuelta: number;
  datos: unknown;
  error: string | null;
}

function llamar(nombre: string, args: Record<string, unknown>, local: boolean | undefined, signal?: AbortSignal): Promise<unknown> {
  if (local) return (comandoLocal as (n: string, a: unknown, o: unknown) => Promise<unknown>)(nombre, args, { signal });
  return comandoSinTipo(nombre, args, { signal });
}

function useAcciones(releer: () => void): Acciones {
  const avisos = useToastOpcional();
  const ultima = useRef({ avisos, releer });
  ultima.current = { avisos, releer };
  const [enCurso, setEnCurso] = useState(0);
  const llamadasEnCurso = useRef(new Set<string>());
  const tarea = useRef(false);

  const ejecutar = useCallback(async (nombre: string, ...params: unknown[]): Promise<Resultado<unknown>> => {
    const [args, opciones] = params as [Record<string, unknown> | undefined, OpcionesEjecutar | undefined];
    const llamada = `${nombre} ${JSON.stringify(args ?? {})}`;
    if (llamadasEnCurso.current.has(llamada)) return { ok: false, error: '', repetida: true, tipo: null, datos: {} };
    llamadasEnCurso.current.add(llamada);
    setEnCurso((n) => n + 1);
    try {
      const datos = await llamar(nombre, args ?? {}, opciones?.local);
      const { avisos: a, releer: r } = ultima.current;
      const exito = opciones?.exito;
      if (exito !== undefined) a?.toastExito(typeof exito === 'function' ? exito(datos) : exito);
      if (opciones?.releer !== false) r();
      return { ok: true, datos };
    } catch (e) {
      const texto = mensajeError(e);
      const prefijo = opciones?.avisoError === undefined ? 'Error: ' : opciones.avisoError;
      const datos = e !== null && typeof e === 'object' && 'datos' in e ? (e.datos as Record<string, string>) : {};
      // A stop the person asked for (the back end marks it) is told as what it is, not as an error.
      if (datos?.cancelada === '1') ultima.current.avisos?.toast(texto, 'info');
      else if (prefijo !== null) ultima.current.avisos?.toastError(avisoDeError(prefijo, texto));
      return { ok: false, error: texto, repetida: false, tipo: tipoError(e), datos };
    } finally {
      llamadasEnCurso.current.delete(llamada);
      setEnCurso((n) => n - 1);
    }
  }, []) as Acciones['ejecutar'];

  const hacer = useCallback(async (pasos: () => Promise<unknown>, opciones: { avisoError?: string } = {}) => {
    if (tarea.current) return false;
    tarea.current = true;
    setEnCurso((n) => n + 1);
    try {
      await pasos();
      return true;
    } catch (e) {
      ultima.current.avisos?.toastError(avisoDeError(opciones.avisoError ?? 'Error: ', mensajeError(e)));
      return false;
    } finally {
      tarea.current = false;
      setEnCurso((n) => n - 1);
    }
  }, []);

  const lecturas = useRef(new Map<string, Promise<unknown>>());
  const leer = useCallback((nombre: string, args: unknown = {}) => {
    const clave = `${nombre} ${JSON.stringify(args)}`;
    const ya = lecturas.current.get(clave);
    if (ya) return ya;
    const llamada = llamar(nombre, (args ?? {}) as Record<string, unknown>, false)
      .catch(() => undefined)
      .finally(() => lecturas.current.delete(clave));
    lecturas.current.set(clave, llamada);
    return llamada;
  }, []) as Acciones['leer'];

  return { ejecutar, hacer, leer, ocupada: enCurso > 0 };
}

const nada = () => {};

export function useComando(): Acciones;
export function useComando<K extends NombreComando>(
  nombre: K,
  ...params: [...ParametrosDe<K>, OpcionesLectura?]
): Lectura<RespuestaRuteada<K>>;
// The reply of `nombre` for `args`. When the component goes away, or the
// command or its arguments change, the call in flight is abandoned and its
// reply never reaches the component. The arguments are compared by their
// JSON text: a new object with the same content does not call again.
export function useComando(nombre?: string, ...params: unknown[]): Acciones | Lectura<unknown> {
  const [args, opciones] = params as [Record<string, unknown> | undefined, OpcionesLectura | undefined];
  // What this terminal does not do (a client till's back end names it) is not
  // read: the screen offers nothing that shows it.
  const omitir = nombre === undefined || opciones?.omitir === true || !seHaceEnEstaCaja(nombre as NombreComando);
  const local = opciones?.local === true;
  const id = omitir ? '' : `${local ? 'L' : 'R'}${nombre} ${JSON.stringify(args ?? {})}`;
  const [vuelta, setVuelta] = useState(0);
  const [r, setR] = useState<Leido | null>(null);
  const avisos = useToastOpcional();
  const aviso = useRef<{ texto?: string; avisos: typeof avisos }>({ avisos });
  aviso.current = { texto: opciones?.avisoError, avisos };

  useEffect(() => {
    if (id === '') return;
    const ctrl = new AbortController();
    const espacio = id.indexOf(' ');
    llamar(id.slice(1, espacio), JSON.parse(id.slice(espacio + 1)), id[0] === 'L', ctrl.signal).then(
      (datos) => {
        if (!ctrl.signal.aborted) setR({ id, vuelta, datos, error: null });
      },
      (e: unknown) => {
        if (ctrl.signal.aborted || esCancelacion(e)) return;
        const texto = mensajeError(e);
        setR((prev) => ({ id, vuelta, datos: prev?.id === id ? prev.datos : undefined, error: texto }));
        const { texto: prefijo, avisos: a } = aviso.current;
        if (prefijo !== undefined) a?.toastError(avisoDeError(prefijo, texto));
      },
    );
    return () => ctrl.abort();
  }, [id, vuelta]);

  const recargar = useCallback(() => setVuelta((v) => v + 1), []);
  const acciones = useAcciones(omitir ? nada : recargar);
  if (nombre === undefined) return acciones;
  const mismo = r !== null && r.id === id;
  return {
    ...acciones,
    // The reply stored is the one this command answered for these arguments.
    datos: mismo ? r.datos : undefined,
    error: mismo ? r.error : null,
    cargando: !omitir && (!mismo || r.vuelta !== vuelta),
    recargar,
  };
}

// The last reply a reading brought, kept on view while the reading asks again
// with other arguments (another period, another search) and when that fails,
// as a list stays on screen until its new rows come. `olvidar` drops it (a
// search emptied shows nothing, not what it found before).
export function useUltimaRespuesta<T>(datos: T | undefined, olvidar = false): T | undefined {
  const ultima = useRef<T | undefined>(undefined);
  if (olvidar) ultima.current = undefined;
  else if (datos !== undefined) ultima.current = datos;
  return ultima.current;
}
