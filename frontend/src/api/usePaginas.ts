// A list the back end answers a page at a time, each page after the last row
// of the one before (a customer list of tens of thousands): the first page is
// read as `useComando` reads, again when the arguments change (a new search)
// or on `recargar`; `verMas` adds the next page under the rows on view.
//
//   const l = usePaginas('listar_clientes', { texto }, (c) => ({ despuesNombre: c.nombre, despuesId: c.id }), 100);
//   l.filas    // the rows read so far (undefined until the first page comes)
//   l.hayMas   // the last page was full: there may be more
//   l.verMas() // reads the next page
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { ArgsDe, NombreComando, ParametrosDe, RespuestaRuteada } from './comandos';
import { useComando, type OpcionesLectura } from './useComando';

type FilaDe<K extends NombreComando> = RespuestaRuteada<K> extends readonly (infer F)[] ? F : never;

export function usePaginas<K extends NombreComando>(
  nombre: K,
  args: Omit<ArgsDe<K>, 'limite'>,
  despuesDe: (ultima: FilaDe<K>) => Partial<ArgsDe<K>>,
  porPagina: number,
  opciones: OpcionesLectura = {},
) {
  const conPagina = { ...args, limite: porPagina } as unknown as ArgsDe<K>;
  const lectura = useComando(nombre, ...([conPagina, opciones] as unknown as [...ParametrosDe<K>, OpcionesLectura]));
  const primera = lectura.datos as readonly FilaDe<K>[] | undefined;
  // The pages read after the first; a new first page drops them.
  const [mas, setMas] = useState<{ de: readonly FilaDe<K>[]; filas: FilaDe<K>[]; hayMas: boolean } | null>(null);
  const [leyendo, setLeyendo] = useState(false);
  useEffect(() => setMas(null), [primera]);
  const propias = mas !== null && mas.de === primera ? mas : null;
  const filas = useMemo(() => (primera === undefined ? undefined : propias ? [...primera, ...propias.filas] : [...primera]), [primera, propias]);
  const hayMas = propias ? propias.hayMas : (primera?.length ?? 0) >= porPagina;

  const { leer } = lectura;
  const verMas = useCallback(async () => {
    if (filas === undefined || filas.length === 0 || leyendo || !hayMas) return;
    const base = primera;
    setLeyendo(true);
    const siguiente = { ...conPagina, ...despuesDe(filas[filas.length - 1]) };
    const pagina = (await leer(nombre, ...([siguiente] as unknown as ParametrosDe<K>))) as FilaDe<K>[] | undefined;
    setLeyendo(false);
    if (pagina === undefined || base === undefined) return;
    setMas((m) => {
      if (m !== null && m.de !== base) return m;
      return { de: base, filas: [...(m?.filas ?? []), ...pagina], hayMas: pagina.length >= porPagina };
    });
  }, [filas, leyendo, hayMas, primera, leer, nombre, JSON.stringify(conPagina), porPagina]);

  return { ...lectura, filas, hayMas, verMas, leyendoMas: leyendo };
}
