// Pure rules of the kardex screen: type labels and colours, the free-text
// filter, and the units a quantity may be expressed in.
import type { MovimientoInventario } from '../../api/comandos.gen';

export const COLOR_TIPO: Record<string, string> = {
  ENTRADA: 'verde',
  SALIDA: 'roja',
  VENTA: 'azul',
  AJUSTE: 'ambar',
  DEVOLUCION: 'violeta',
};

export function etiquetaTipo(tipo: string): string {
  if (tipo === 'GUIA_REMISION') return 'Nota de Entrega';
  if (tipo === 'AJUSTE_GUIA') return 'Ajuste N. Entrega';
  return tipo;
}

// A row passes when its product name, reason, user or type holds the text.
export function filtrarMovimientos(filas: MovimientoInventario[], texto: string): MovimientoInventario[] {
  const t = texto.trim().toLowerCase();
  if (!t) return filas;
  return filas.filter((m) =>
    [m.producto_nombre, m.motivo, m.usuario, m.tipo].some((v) => (v ?? '').toLowerCase().includes(t)),
  );
}

export interface UnidadCantidad {
  nombre: string;
  factor: number;
}

// Sale units other than the base one first, then purchase presentations not
// already named among them.
export function unidadesDeCantidad(
  unidades: { nombre: string; factor: number; es_base?: boolean | null; activa?: boolean | null }[],
  presentaciones: { nombre: string; factor: number; activo?: boolean | null }[],
): UnidadCantidad[] {
  const ventas = unidades.filter((u) => !u.es_base && u.activa !== false).map((u) => ({ nombre: u.nombre, factor: u.factor }));
  const nombres = new Set(ventas.map((u) => u.nombre.trim().toLowerCase()));
  const compras = presentaciones
    .filter((p) => p.activo !== false && !nombres.has(p.nombre.trim().toLowerCase()))
    .map((p) => ({ nombre: p.nombre, factor: p.factor }));
  return [...ventas, ...compras];
}

// "day/month hours:minutes" of a stored local time, or "-".
export function fechaCorta(texto: string | null | undefined): string {
  if (!texto) return '-';
  const d = new Date(texto.replace(' ', 'T'));
  if (Number.isNaN(d.getTime())) return texto;
  return d.toLocaleString('es-EC', { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' });
}
