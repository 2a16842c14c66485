// Pure rules of the kardex screen: type labels and colours, the free-text
// filter, and the units a quantity may be expressed in.
import type { MovimientoInventario } from '../../api/comandos.gen';
import { diaMesHora } from '../../components/formato';

export const COLOR_TIPO: Record<string, string> = {
  ENTRADA: 'verde',
  SALIDA: 'roja',
  VENTA: 'azul',
  AJUSTE: 'ambar',
  DEVOLUCION: 'violeta',
};

// A movement's type by its name, never its code ("INGRESO_COMPRA").
export const NOMBRE_TIPO: Record<string, string> = {
  ENTRADA: 'Entrada',
  SALIDA: 'Salida',
  AJUSTE: 'Ajuste',
  AJUSTE_PRECIO: 'Ajuste de precio',
  VENTA: 'Venta',
  VENTA_COMBO: 'Venta de combo',
  VENTA_COMBO_VACIO: 'Venta de combo sin componentes',
  ANULACION_VENTA: 'Anulación de venta',
  NOTA_CREDITO: 'Nota de crédito',
  DEVOLUCION: 'Devolución',
  GUIA_REMISION: 'Nota de Entrega',
  AJUSTE_GUIA: 'Ajuste N. Entrega',
  INGRESO_COMPRA: 'Ingreso por compra',
  ANULACION_COMPRA: 'Anulación de compra',
  DEVOLUCION_COMPRA: 'Devolución a proveedor',
  AJUSTE_PRECIO_NC: 'Ajuste de costo por nota de crédito',
};

export function etiquetaTipo(tipo: string): string {
  return NOMBRE_TIPO[tipo] ?? tipo.charAt(0) + tipo.slice(1).toLowerCase().replaceAll('_', ' ');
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
  return diaMesHora(texto);
}
