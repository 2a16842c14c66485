// Loading a command's reply into a component, with cancellation: when the
// component goes away, or the command or its arguments change, the call in
// flight is abandoned and its reply never reaches the component.
import { useCallback, useEffect, useState } from 'react';
import { esCancelacion, mensajeError, comando, type Opciones } from '../bridge';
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

interface Resultado {
  id: string;
  vuelta: number;
  datos: unknown;
  error: string | null;
}

// The arguments are compared by their JSON text: a new object with the same
// content does not call again.
export function useComando<K extends NombreComando>(nombre: K, ...[args]: ParametrosDe<K>): Carga<RespuestaRuteada<K>> {
  const id = `${nombre} ${JSON.stringify(args ?? {})}`;
  const [vuelta, setVuelta] = useState(0);
  const [r, setR] = useState<Resultado | null>(null);

  useEffect(() => {
    const ctrl = new AbortController();
    const argsTexto = id.slice(id.indexOf(' ') + 1);
    const llamar = comando as (n: string, a: unknown, o: Opciones) => Promise<unknown>;
    llamar(nombre, JSON.parse(argsTexto), { signal: ctrl.signal }).then(
      (datos) => {
        if (!ctrl.signal.aborted) setR({ id, vuelta, datos, error: null });
      },
      (e: unknown) => {
        if (ctrl.signal.aborted || esCancelacion(e)) return;
        setR((prev) => ({ id, vuelta, datos: prev?.id === id ? prev.datos : undefined, error: mensajeError(e) }));
      },
    );
    return () => ctrl.abort();
  }, [nombre, id, vuelta]);

  const recargar = useCallback(() => setVuelta((v) => v + 1), []);
  const mismo = r !== null && r.id === id;
  return {
    datos: mismo ? (r.datos as RespuestaRuteada<K>) : undefined,
    error: mismo ? r.error : null,
    cargando: !mismo || r.vuelta !== vuelta,
    recargar,
  };
}
