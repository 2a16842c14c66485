// The catalogue list's view: the text, category and type filters and the
// sort the back end answers the list with, the grouped view with its open
// groups, and the rows marked for deletion.
import { useCallback, useState } from 'react';
import type { FiltrosCatalogo } from '../../api/catalogo';
import type { Categoria } from '../../api/comandos.gen';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { esFiltroTipo, type FiltroTipo, type Orden } from './catalogo';

// The key under which the dashboard leaves a stock filter for the catalogue.
const CLAVE_FILTRO_STOCK = 'productos_filtro_stock';
// The pause after a keystroke before the search is sent.
const ESPERA_BUSQUEDA_MS = 250;

export function useFiltroCatalogo(categorias: Categoria[]) {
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

  // The search sent: the text once typing pauses (at once when emptied).
  const textoDiferido = useTerminoDiferido(texto, ESPERA_BUSQUEDA_MS);
  const categoriaNombre = categorias.find((c) => c.id === categoriaId)?.nombre ?? null;
  const criterios: FiltrosCatalogo = { texto: textoDiferido === '' ? null : textoDiferido, categoriaId, tipo, orden };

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
    criterios,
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
    aplicarFiltroGuardado,
  };
}
