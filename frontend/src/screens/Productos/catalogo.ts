// The catalogue list's own rules: the names of the kinds and sorts the back
// end filters and sorts by, the margin, the grouped view of the rows read so
// far and the printable page.
import type { ProductoCatalogo } from '../../api/catalogo';
import type { TipoError } from '../../bridge';
import type { ResultadoDe } from '../../api/comandos';
import { porcentaje } from '../../components/formato';

export type FiltroTipo = 'TODOS' | 'SIMPLE' | 'SERVICIO' | 'COMBO' | 'SIN_STOCK' | 'STOCK_NEGATIVO' | 'STOCK_BAJO';
export type Orden = 'nombre_asc' | 'nombre_desc' | 'precio_asc' | 'precio_desc' | 'stock_asc' | 'stock_desc' | 'recientes';

export const FILTROS_TIPO: [FiltroTipo, string][] = [
  ['TODOS', 'Todos los tipos'],
  ['SIMPLE', '📦 Solo productos'],
  ['SERVICIO', '🛎 Solo servicios'],
  ['COMBO', '🎁 Solo combos'],
  ['SIN_STOCK', '⛔ Sin stock (0 o negativo)'],
  ['STOCK_NEGATIVO', '🔴 Stock negativo'],
  ['STOCK_BAJO', '⚠ Stock bajo (bajo el mínimo)'],
];

export const ORDENES: [Orden, string][] = [
  ['nombre_asc', 'Nombre A-Z'],
  ['nombre_desc', 'Nombre Z-A'],
  ['precio_asc', 'Precio menor'],
  ['precio_desc', 'Precio mayor'],
  ['stock_asc', 'Menor stock'],
  ['stock_desc', 'Mayor stock'],
  ['recientes', 'Más recientes'],
];

export const TITULOS_IMPRESION: Record<FiltroTipo, string> = {
  TODOS: 'Todos los productos',
  SIMPLE: 'Productos',
  SERVICIO: 'Servicios',
  COMBO: 'Combos',
  SIN_STOCK: 'Productos SIN STOCK (0 o negativo)',
  STOCK_NEGATIVO: 'Productos con STOCK NEGATIVO',
  STOCK_BAJO: 'Productos con STOCK BAJO',
};

export function esFiltroTipo(v: string | null): v is FiltroTipo {
  return FILTROS_TIPO.some(([k]) => k === v);
}

// Groups are named in the language's order.
const collator = new Intl.Collator('es');

// "(price − cost) ÷ price × 100" with one decimal, or "-" without both.
export function margen(p: { precio_venta: number; precio_costo?: number }): { texto: string; clase: string } {
  if (!p.precio_venta || !p.precio_costo) return { texto: '-', clase: '' };
  const m = ((p.precio_venta - p.precio_costo) / p.precio_venta) * 100;
  return { texto: porcentaje(m), clase: m < 0 ? 'gs-peligro' : m < 15 ? 'gs-advertencia' : 'gs-exito' };
}

export interface Grupo {
  nombre: string;
  productos: ProductoCatalogo[];
  total: number;
  stock: number;
}

export function agrupar(productos: readonly ProductoCatalogo[]): Grupo[] {
  const m = new Map<string, ProductoCatalogo[]>();
  for (const p of productos) {
    const n = p.categoria_nombre || 'Sin categoría';
    let l = m.get(n);
    if (!l) m.set(n, (l = []));
    l.push(p);
  }
  return [...m.entries()]
    .sort((a, b) => collator.compare(a[0], b[0]))
    .map(([nombre, l]) => ({
      nombre,
      productos: l,
      total: l.reduce((s, p) => s + p.stock_actual * p.precio_venta, 0),
      stock: l.reduce((s, p) => s + p.stock_actual, 0),
    }));
}

// Every text written into the printable page goes through here: a product's
// name, code or category is data, never markup.
export function escaparHtml(v: unknown): string {
  return String(v ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

export function htmlListaImprimible(productos: readonly ProductoCatalogo[], tipo: FiltroTipo, ahora: string): string {
  const titulo = escaparHtml(TITULOS_IMPRESION[tipo]);
  const filas = productos
    .map(
      (p) =>
        `<tr><td>${escaparHtml(p.codigo ?? '')}</td><td>${escaparHtml(p.nombre)}</td><td>${escaparHtml(p.categoria_nombre ?? '')}</td>` +
        `<td class="n">${escaparHtml(p.stock_actual)}</td><td class="n">${escaparHtml(p.stock_minimo ?? 0)}</td></tr>`,
    )
    .join('');
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${titulo}</title><style>
body{font-family:Arial,sans-serif;font-size:12px;margin:16px}h1{font-size:16px;margin:0 0 4px}
p{margin:0 0 10px;color:#555}table{border-collapse:collapse;width:100%}
th,td{border:1px solid #ccc;padding:4px 6px;text-align:left}th{background:#eee}.n{text-align:right}
</style></head><body><h1>${titulo}</h1><p>${productos.length} producto(s) · ${escaparHtml(ahora)}</p>
<table><thead><tr><th>Código</th><th>Nombre</th><th>Categoría</th><th class="n">Stock</th><th class="n">Mínimo</th></tr></thead>
<tbody>${filas}</tbody></table></body></html>`;
}

// A refusal as the command hook answers it: the back end's text, its kind
// and the figures it carries.
export interface Rechazo {
  error: string;
  tipo: TipoError | null;
  datos: Record<string, string>;
}

// The notice of a refused deletion.
export function textoErrorEliminar(r: Rechazo): string {
  if (r.tipo === 'con_stock')
    return `No se puede eliminar: el producto aún tiene ${r.datos.stock ?? ''} en stock. Ajuste el stock a 0 primero (queda registrado en el kardex) y vuelva a intentarlo.`;
  return `Error: ${r.error}`;
}

// The notice of a refused save.
export function textoErrorGuardar(r: Rechazo): string {
  if (r.tipo === 'codigo_duplicado') {
    const titular = r.datos.titulares || 'otro producto';
    return `El código de barras "${r.datos.codigo ?? ''}" ya está asignado a: ${titular}`;
  }
  const error = r.error;
  if (error.includes('UNIQUE constraint failed: productos.codigo_barras'))
    return 'Ya existe otro producto con ese código de barras (puede estar inactivo). Use un código diferente o desactive el duplicado.';
  if (error.includes('UNIQUE constraint failed: productos.codigo')) return 'Ya existe otro producto con ese código. Use un código diferente.';
  if (error.startsWith('Error guardando combo:')) return error;
  return `Error: ${error}`;
}

// The notices of a spreadsheet import: the counts, then the first five rows
// refused and the products with expiry control left without a batch.
export function textoImportacion(r: ResultadoDe<'importar_productos_excel'>): { exito: string; errores: string[] } {
  let exito = `Importación: ${r.creados} creados, ${r.actualizados} actualizados, ${r.errores} errores`;
  if ((r.lotes_creados ?? 0) > 0) exito += `, ${r.lotes_creados} lote(s) de caducidad`;
  const errores = (r.mensajes ?? []).slice(0, 5);
  const w = r.warnings_caducidad ?? [];
  if (w.length > 0) {
    let t = `${w.length} producto(s) con caducidad sin fecha (stock = 0): ${w.slice(0, 5).join(', ')}`;
    if (w.length > 5) t += ` y ${w.length - 5} más`;
    errores.push(`${t}. Agregue lotes manualmente.`);
  }
  return { exito, errores };
}
