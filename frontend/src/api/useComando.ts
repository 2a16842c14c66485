// Loading a command's reply into a component, with cancellation, and running
// a button's action with its busy state and its error notice: the two shapes
// every screen repeats around a command.
import { useCallback, useEffect, useRef, useState } from 'react';
import { comandoSinTipo, esCancelacion, mensajeError } from '../bridge';
import { useToastOpcional } from '../components/Toast';
import type { NombreComando, ParametrosDe, RespuestaRuteada } from './comandos';

export interface Carga<T> {
  // The reply for the current command and arguments; undefined until it comes.
  datos: T | undefined;
  // The rejection's text, when the last call failed.
  error: string | null;
  // A call for the current command and arguments is under way.
  cargando: boolean;
  // Calls the command again, keeping the reply on view until the new one comes.
  recargar: () => void;
}

export interface OpcionesCarga {
  // When set, a failure is also told in a notice: this text, then the back
  // end's ("Error cargando ventas: " …).
  avisoError?: string;
}

interface Resultado {
  id: string;
  vuelta: number;
  datos: unknown;
  error: string | null;
}

// The reply of `nombre` for `args`. When the component goes away, or the
// command or its arguments change, the call in flight is abandoned and its
// reply never reaches the component. The arguments are compared by their
// JSON text: a new object with the same content does not call again.
export function useComando<K extends NombreComando>(nombre: K, ...params: [...ParametrosDe<K>, OpcionesCarga?]): Carga<RespuestaRuteada<K>> {
  const [args, opciones] = params as unknown as [Record<string, unknown> | undefined, OpcionesCarga | undefined];
  const id = `${nombre} ${JSON.stringify(args ?? {})}`;
  const [vuelta, setVuelta] = useState(0);
  const [r, setR] = useState<Resultado | null>(null);
  const avisos = useToastOpcional();
  const aviso = useRef<{ texto?: string; avisos: typeof avisos }>({ avisos });
  aviso.current = { texto: opciones?.avisoError, avisos };

  useEffect(() => {
    const ctrl = new AbortController();
    const argsTexto = id.slice(id.indexOf(' ') + 1);
    comandoSinTipo(nombre, JSON.parse(argsTexto), { signal: ctrl.signal }).then(
      (datos) => {
        if (!ctrl.signal.aborted) setR({ id, vuelta, datos, error: null });
      },
      (e: unknown) => {
        if (ctrl.signal.aborted || esCancelacion(e)) return;
        const texto = mensajeError(e);
        setR((prev) => ({ id, vuelta, datos: prev?.id === id ? prev.datos : undefined, error: texto }));
        const { texto: prefijo, avisos: a } = aviso.current;
        if (prefijo !== undefined) a?.toastError(`${prefijo}${texto}`);
      },
    );
    return () => ctrl.abort();
  }, [nombre, id, vuelta]);

  const recargar = useCallback(() => setVuelta((v) => v + 1), []);
  const mismo = r !== null && r.id === id;
  return {
    // The reply stored is the one this command answered for these arguments.
    datos: mismo ? (r.datos as RespuestaRuteada<K>) : undefined,
    error: mismo ? r.error : null,
    cargando: !mismo || r.vuelta !== vuelta,
    recargar,
  };
}

export interface Accion<A extends unknown[]> {
  // Runs the action unless it is already running; answers whether it went
  // through (a failure has been told in a notice by then).
  ejecutar: (...a: A) => Promise<boolean>;
  // The action is running: its button is disabled meanwhile.
  ocupada: boolean;
}

export interface OpcionesAccion {
  // The text before the back end's in the failure notice; "Error: " by default.
  avisoError?: string;
}

// A button's action around one or more commands: `hacer` calls them and tells
// the success itself; a rejection is told as "<avisoError><back end's text>".
// A second press while it runs does nothing.
export function useAccion<A extends unknown[]>(hacer: (...a: A) => Promise<unknown>, opciones: OpcionesAccion = {}): Accion<A> {
  const { toastError } = useToastOpcional() ?? { toastError: () => {} };
  const [ocupada, setOcupada] = useState(false);
  const enCurso = useRef(false);
  const ultima = useRef({ hacer, opciones, toastError });
  ultima.current = { hacer, opciones, toastError };

  const ejecutar = useCallback(async (...a: A) => {
    if (enCurso.current) return false;
    enCurso.current = true;
    setOcupada(true);
    const { hacer: h, opciones: o, toastError: avisar } = ultima.current;
    try {
      await h(...a);
      return true;
    } catch (e) {
      avisar(`${o.avisoError ?? 'Error: '}${mensajeError(e)}`);
      return false;
    } finally {
      enCurso.current = false;
      setOcupada(false);
    }
  }, []);

  return { ejecutar, ocupada };
}
