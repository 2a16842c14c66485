// The product catalogue as the catalogue screen reads it: filtered, searched
// and sorted by the back end, a page at a time.
import { useCallback, useMemo } from 'react';
import type { ProductoCatalogo, ProductoResumen } from './comandos.gen';
import { usePaginas } from './usePaginas';

export type { ProductoCatalogo };

// Products per page of the catalogue list; "Ver más" reads the next.
export const PRODUCTOS_POR_PAGINA = 100;

// What the list asks the back end for: the text, the category, the kind and
// the sort (the names the back end knows).
export interface FiltrosCatalogo {
  texto: string | null;
  categoriaId: number | null;
  tipo: string;
  orden: string;
}

// Where the next page of a sort starts: after the last row's id and the
// value it is sorted by.
export function despuesDeProducto(orden: string, p: ProductoCatalogo): { despuesId: number; despuesNombre?: string; despuesNumero?: number } {
  if (orden.startsWith('nombre')) return { despuesId: p.id, despuesNombre: p.nombre };
  if (orden.startsWith('precio')) return { despuesId: p.id, despuesNumero: p.precio_venta };
  if (orden.startsWith('stock')) return { despuesId: p.id, despuesNumero: p.stock_actual };
  return { despuesId: p.id };
}

// The plain listing's row in the catalogue's shape, without the type and
// unit it lacks.
export function desdeResumen(p: ProductoResumen): ProductoCatalogo {
  return {
    ...p,
    codigo: p.codigo ?? null,
    codigo_barras: p.codigo_barras ?? null,
    descripcion: null,
    categoria_nombre: p.categoria_nombre ?? null,
    unidad_medida: null,
    tipo_producto: 'SIMPLE',
  };
}

// Whether a failure of the catalogue listing is a server that does not know
// the command (a client terminal's server of an earlier version).
export function faltaListadoCatalogo(error: string | null): boolean {
  return error !== null && error.includes('listar_productos_catalogo');
}

// The catalogue screen's listing (undefined until it comes), the first page
// again whenever a filter changes. A server that does not answer it is read
// with the plain listing instead, by name, without the filters, types and
// flags it lacks.
export function useProductosCatalogo(filtros: FiltrosCatalogo, opciones: { omitir?: boolean } = {}) {
  const omitir = opciones.omitir === true;
  const { orden } = filtros;
  const catalogo = usePaginas('listar_productos_catalogo', filtros, (p) => despuesDeProducto(orden, p), PRODUCTOS_POR_PAGINA, { omitir });
  const sinCatalogo = faltaListadoCatalogo(catalogo.error);
  const plano = usePaginas('listar_productos', { soloActivos: true, listaPrecioId: null }, (p) => ({ despuesNombre: p.nombre, despuesId: p.id }), PRODUCTOS_POR_PAGINA, {
    omitir: omitir || !sinCatalogo,
  });
  const productos = useMemo(
    () => (catalogo.filas !== undefined ? catalogo.filas : plano.filas !== undefined ? plano.filas.map(desdeResumen) : undefined),
    [catalogo.filas, plano.filas],
  );
  const lectura = sinCatalogo ? plano : catalogo;
  const { recargar: recargarCatalogo } = catalogo;
  const { recargar: recargarPlano } = plano;
  const recargar = useCallback(() => {
    if (sinCatalogo) recargarPlano();
    else recargarCatalogo();
  }, [sinCatalogo, recargarCatalogo, recargarPlano]);
  return { productos, recargar, hayMas: lectura.hayMas, verMas: lectura.verMas, leyendoMas: lectura.leyendoMas };
}
