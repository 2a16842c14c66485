// The catalogue list's view: the text, category and type filters, the sort,
// the grouped view with its open groups, and the rows marked for deletion.
// Sorting happens once per load and sort key, and a text that extends the
// last one narrows the last result, so typing over 100,000 products never
// walks them all again.
import { useCallback, useDeferredValue, useMemo, useRef, useState } from 'react';
import type { ProductoCatalogo } from '../../api/catalogo';
import type { Categoria } from '../../api/comandos.gen';
import { agrupar, esFiltroTipo, indicesFiltrados, ordenar, textoBusqueda, type FiltroTipo, type Orden } from './catalogo';

// The key under which the dashboard leaves a stock filter for the catalogue.
const CLAVE_FILTRO_STOCK = 'productos_filtro_stock';

export function useFiltroCatalogo(productos: ProductoCatalogo[], categorias: Categoria[]) {
  const [texto, setTexto] = useState('');
  const [categoriaId, setCategoriaId] = useState<number | null>(null);
  const [tipo, setTipo] = useState<FiltroTipo>('TODOS');
  const [orden, setOrden] = useState<Orden>('nombre_asc');
  const [agrupada, setAgrupada] = useState(false);
  const [expandidos, setExpandidos] = useState<Set<string>>(new Set());
  const [seleccion, setSeleccion] = useState<Set<number>>(new Set());

  // A stock filter left by the dashboard applies once.
  const aplicarFiltroGuardado = useCallback(() => {
    let v: string | null = null;
    try {
      v = sessionStorage.getItem(CLAVE_FILTRO_STOCK);
      if (v !== null) sessionStorage.removeItem(CLAVE_FILTRO_STOCK);
    } catch {
      v = null;
    }
    if (v !== null && esFiltroTipo(v)) {
      setTipo(v);
      setTexto('');
      setCategoriaId(null);
    }
  }, []);

  const ordenados = useMemo(() => ordenar(productos, orden), [productos, orden]);
  const textos = useMemo(() => ordenados.map(textoBusqueda), [ordenados]);
  const textoDiferido = useDeferredValue(texto);
  const categoriaNombre = categorias.find((c) => c.id === categoriaId)?.nombre ?? null;
  const ultimoFiltro = useRef<{ ordenados: ProductoCatalogo[]; texto: string; categoria: string | null; tipo: FiltroTipo; indices: number[] } | null>(null);
  const filtrados = useMemo(() => {
    const t = textoDiferido.trim().toLowerCase();
    const u = ultimoFiltro.current;
    const entre = u && u.ordenados === ordenados && u.categoria === categoriaNombre && u.tipo === tipo && t.startsWith(u.texto) ? u.indices : undefined;
    const indices = indicesFiltrados(ordenados, textos, { texto: t, categoria: categoriaNombre, tipo }, entre);
    ultimoFiltro.current = { ordenados, texto: t, categoria: categoriaNombre, tipo, indices };
    return indices.map((i) => ordenados[i]);
  }, [ordenados, textos, textoDiferido, categoriaNombre, tipo]);
  const grupos = useMemo(() => (agrupada ? agrupar(filtrados) : []), [agrupada, filtrados]);

  const alternar = (id: number) =>
    setSeleccion((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const alternarVarios = (ids: number[], marcar: boolean) =>
    setSeleccion((s) => {
      const n = new Set(s);
      for (const id of ids) {
        if (marcar) n.add(id);
        else n.delete(id);
      }
      return n;
    });

  return {
    texto,
    setTexto,
    textoDiferido,
    categoriaId,
    setCategoriaId,
    categoriaNombre,
    tipo,
    setTipo,
    orden,
    setOrden,
    agrupada,
    setAgrupada,
    expandidos,
    setExpandidos,
    seleccion,
    setSeleccion,
    alternar,
    alternarVarios,
    todosMarcados: filtrados.length > 0 && filtrados.every((p) => seleccion.has(p.id)),
    filtrados,
    grupos,
    aplicarFiltroGuardado,
  };
}

export type FiltroCatalogo = ReturnType<typeof useFiltroCatalogo>;
