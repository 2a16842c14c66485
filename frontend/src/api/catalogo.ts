// The product catalogue as the catalogue screen reads it: the listing sent
// as columns, turned into rows.
import { useCallback, useMemo } from 'react';
import type { ProductoResumen, ProductosCatalogoColumnas } from './comandos.gen';
import { useComando } from './useComando';

// A product as the catalogue screen lists it: one row of the columns the back
// end sends.
export type ProductoCatalogo = { [K in keyof ProductosCatalogoColumnas]: ProductosCatalogoColumnas[K][number] };

// The catalogue as the back end sends it: one array per field.
export function filasDeColumnas(c: ProductosCatalogoColumnas): ProductoCatalogo[] {
  const campos = Object.keys(c) as (keyof ProductosCatalogoColumnas)[];
  const out = new Array<ProductoCatalogo>(c.id.length);
  for (let i = 0; i < c.id.length; i++) {
    const p: Partial<Record<keyof ProductosCatalogoColumnas, unknown>> = {};
    for (const k of campos) p[k] = c[k][i];
    out[i] = p as ProductoCatalogo;
  }
  return out;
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

// The catalogue screen's listing (undefined until it comes). A server that
// does not answer it is read with the plain listing instead, without the
// types and flags it lacks.
export function useProductosCatalogo(opciones: { omitir?: boolean } = {}): { productos: ProductoCatalogo[] | undefined; recargar: () => void } {
  const omitir = opciones.omitir === true;
  const columnas = useComando('listar_productos_catalogo', {}, { omitir });
  const sinCatalogo = faltaListadoCatalogo(columnas.error);
  const plano = useComando('listar_productos', { soloActivos: true, listaPrecioId: null }, { omitir: omitir || !sinCatalogo });
  const productos = useMemo(
    () => (columnas.datos !== undefined ? filasDeColumnas(columnas.datos) : plano.datos !== undefined ? plano.datos.map(desdeResumen) : undefined),
    [columnas.datos, plano.datos],
  );
  const { recargar: recargarColumnas } = columnas;
  const { recargar: recargarPlano } = plano;
  const recargar = useCallback(() => {
    if (sinCatalogo) recargarPlano();
    else recargarColumnas();
  }, [sinCatalogo, recargarColumnas, recargarPlano]);
  return { productos, recargar };
}
