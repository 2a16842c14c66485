// The product form's own rules: the blank product, the picture's type, the
// unit choices, the initial stock typed in packs, and the one record the
// save sends with the product's prices, units, packs, batches and combo.
import type {
  ComboComponente,
  ComboGrupo,
  GuardarProductoCompletoArgs,
  ListaPrecio,
  LotePendiente,
  Producto,
  ProductoPresentacion,
  TipoDeUnidad,
} from '../../api/comandos.gen';
import type { FilaPresentacion, UnidadEditable } from './SeccionPresentaciones';

export function nuevoProducto(incluyeIva: boolean): Producto {
  return {
    nombre: '',
    precio_costo: 0,
    precio_venta: 0,
    precio_minimo: 0,
    iva_porcentaje: 0,
    incluye_iva: incluyeIva,
    stock_actual: 0,
    stock_minimo: 0,
    unidad_medida: 'UND',
    es_servicio: false,
    activo: true,
  };
}

// The picture's type guessed from the start of its Base64 text.
export function mimeImagen(b64: string): string {
  if (b64.length < 8) return 'image/png';
  if (b64.startsWith('iVBORw0KGgo')) return 'image/png';
  if (b64.startsWith('/9j/')) return 'image/jpeg';
  if (b64.startsWith('R0lGOD')) return 'image/gif';
  if (b64.startsWith('UklGR')) return 'image/webp';
  if (b64.startsWith('Qk')) return 'image/bmp';
  if (b64.startsWith('PHN2') || b64.startsWith('PD94')) return 'image/svg+xml';
  return 'image/png';
}

export const esCombo = (t?: string | null) => t === 'COMBO_FIJO' || t === 'COMBO_FLEXIBLE';
const opcional = (s: string) => (s.trim() === '' ? null : s);

// The unit choices: the stored unit types (and "COMBO" for a combo that
// uses it without such a type), or a fixed list when none are stored.
export function opcionesUnidad(tipos: readonly TipoDeUnidad[], unidad: string): [string, string][] {
  if (tipos.length === 0)
    return [
      ['UND', 'Unidad'],
      ['COMBO', 'Combo'],
      ['KG', 'Kilogramo'],
      ['LB', 'Libra'],
      ['LT', 'Litro'],
      ['MT', 'Metro'],
    ];
  const l = tipos.map((t) => [t.abreviatura, `${t.nombre} (${t.abreviatura})`] as [string, string]);
  if (unidad === 'COMBO' && !tipos.some((t) => t.abreviatura === 'COMBO')) l.push(['COMBO', 'Combo (COMBO)']);
  return l;
}

// The initial stock of a new product typed as packs (so many crates of 12).
export interface Bulto {
  activo: boolean;
  nombre: string;
  unidades: number;
  cantidad: number;
  costo: number;
}

export const BULTO_VACIO: Bulto = { activo: false, nombre: '', unidades: 0, cantidad: 0, costo: 0 };

// A change of the pack fields: a known pack's name brings its units; the
// stock and the unit cost follow from the packs.
export function cambiarBulto(b: Bulto, c: Partial<Bulto>, sugerencias: readonly { nombre: string; factor: number }[] | null): { bulto: Bulto; producto: Partial<Producto> } {
  const bulto = { ...b, ...c };
  const sug = sugerencias?.find((s) => s.nombre.trim().toLowerCase() === bulto.nombre.trim().toLowerCase() && s.factor > 0);
  if (c.nombre !== undefined && sug) bulto.unidades = sug.factor;
  const producto: Partial<Producto> = { stock_actual: bulto.cantidad * bulto.unidades };
  if (bulto.costo > 0 && bulto.unidades > 0) producto.precio_costo = bulto.costo / bulto.unidades;
  return { bulto, producto };
}

// Why the product cannot be saved as it is, or null.
export function faltaParaGuardar(p: Producto, grupos: readonly ComboGrupo[], componentes: readonly ComboComponente[]): string | null {
  if (!p.nombre.trim()) return 'El nombre es obligatorio';
  if (esCombo(p.tipo_producto)) {
    if (componentes.length === 0)
      return '⚠ Este combo no tiene componentes definidos. Agrégalos antes de guardar — sin componentes el combo NO descontará stock al vender.';
    if (p.tipo_producto === 'COMBO_FLEXIBLE' && grupos.length === 0) return '⚠ Un combo flexible requiere al menos 1 grupo de opciones. Agregue un grupo antes de guardar.';
  }
  return null;
}

export interface Edicion {
  producto: Producto;
  existente: boolean;
  listas: readonly ListaPrecio[];
  precios: Record<number, string>;
  presentaciones: readonly FilaPresentacion[];
  bulto: Bulto;
  lotesPendientes: LotePendiente[];
  grupos: ComboGrupo[];
  componentes: ComboComponente[];
  // None when the components' costs are not in the reply (the stored cost is kept).
  costoCombo: number | undefined;
}

// What one save sends. A stored product always sends its prices and units
// (an empty list clears them); a new one only what it has.
export function argumentosGuardado(e: Edicion): GuardarProductoCompletoArgs {
  const { producto: p, existente } = e;
  const combo = esCombo(p.tipo_producto);
  const productoId = p.id ?? 0;
  const lp = e.listas
    .map((l) => ({ lista_precio_id: l.id!, producto_id: productoId, precio: Number((e.precios[l.id!] ?? '').replace(',', '.')) }))
    .filter((x) => x.precio > 0);
  const unidades: UnidadEditable[] = e.presentaciones.filter((u) => u.nombre.trim() && u.factor > 0).map(({ abierta: _a, ...u }) => u);
  const b = e.bulto;
  const pack: ProductoPresentacion[] | null =
    !existente && b.activo && b.nombre.trim() && b.unidades > 0
      ? [{ producto_id: 0, nombre: b.nombre.trim(), factor: b.unidades, precio_costo: b.costo > 0 ? b.costo : null, codigo_barras: null, activo: true, orden: 0 }]
      : null;
  const registro: Producto = {
    ...p,
    nombre: p.nombre.trim(),
    precio_costo: combo ? e.costoCombo : p.precio_costo,
    codigo: p.codigo ? opcional(p.codigo) : null,
    codigo_barras: p.codigo_barras ? opcional(p.codigo_barras) : null,
    descripcion: p.descripcion ? opcional(p.descripcion) : null,
  };
  return {
    producto: registro,
    precios: lp.length > 0 || existente ? lp : null,
    unidades: unidades.length > 0 || existente ? unidades : null,
    presentaciones: pack,
    lotes: e.lotesPendientes.length > 0 && p.requiere_caducidad ? e.lotesPendientes : null,
    combo: combo ? { grupos: e.grupos, componentes: e.componentes } : null,
  };
}
