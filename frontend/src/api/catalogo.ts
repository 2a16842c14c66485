// The product catalogue: the calls that do more than forward a command (the
// catalogue listing read from columns).
// Every other catalogue command is called as `comando('nombre', args)`.
import { comando } from '../bridge';
import type { ProductoResumen, ProductosCatalogoColumnas } from './comandos.gen';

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
function desdeResumen(p: ProductoResumen): ProductoCatalogo {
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

// The catalogue screen's listing. A server of an earlier version (a client
// terminal's) may not answer it: the plain listing then stands in, without
// the types and flags it lacks.
export async function listarProductosCatalogo(): Promise<ProductoCatalogo[]> {
  try {
    return filasDeColumnas(await comando('listar_productos_catalogo'));
  } catch (e) {
    if (!String(e).includes('listar_productos_catalogo')) throw e;
    const l = await comando('listar_productos', { soloActivos: true, listaPrecioId: null });
    return l.map(desdeResumen);
  }
}
