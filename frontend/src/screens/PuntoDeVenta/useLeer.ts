// The reads that are steps of the till's own actions: a scan's look-up, the
// next page of the touch grid, a product's units and prices as it is added,
// each line's price when the customer changes. Such a read is told to nobody
// when it fails (it answers undefined, and the step goes on without it, as
// it would without the data).
//
// Two steps may read the very same thing at once: the same code scanned twice
// in a row, two lines of one product repriced together. The hook sends a call
// once while the same call is under way and refuses the second; here the
// second step waits for the first one's reply and gets it too, so each scan
// still adds its unit.
import { useCallback, useRef } from 'react';
import type { NombreComando, ParametrosDe, RespuestaRuteada } from '../../api/comandos';
import { useComando, type Resultado } from '../../api/useComando';

export type Leer = <K extends NombreComando>(nombre: K, ...args: ParametrosDe<K>) => Promise<RespuestaRuteada<K> | undefined>;

type Llamar = (nombre: string, args: unknown, opciones: { avisoError: null; releer: false }) => Promise<Resultado<unknown>>;

export function useLeer(): Leer {
  const { ejecutar } = useComando();
  const enCurso = useRef(new Map<string, Promise<unknown>>());
  const leer = useCallback(
    (nombre: string, args: unknown = {}) => {
      const clave = `${nombre} ${JSON.stringify(args)}`;
      const ya = enCurso.current.get(clave);
      if (ya) return ya;
      const llamada = (ejecutar as Llamar)(nombre, args, { avisoError: null, releer: false })
        .then((r) => (r.ok ? r.datos : undefined))
        .finally(() => enCurso.current.delete(clave));
      enCurso.current.set(clave, llamada);
      return llamada;
    },
    [ejecutar],
  );
  return leer as Leer;
}
