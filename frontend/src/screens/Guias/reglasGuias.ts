// The delivery notes' own rules: the three readings of a note, the line
// rule of the new-note dialog (presentations priced per presentation) and
// the dialog's figures.
import { importesDocumento } from '../PuntoDeVenta/carrito';

export type Color = 'peligro' | 'exito' | 'primario' | 'advertencia' | 'neutro';
export interface Lectura {
  texto: string;
  color: Color;
}

export function lecturasGuia(g: { estado?: string | null; estado_sri?: string | null; despacho_estado?: string | null; anulada?: number | boolean | null }) {
  const e = (g.estado ?? '').toUpperCase();
  const d = (g.despacho_estado ?? '').toUpperCase();
  const s = (g.estado_sri ?? 'NO_APLICA').toUpperCase();
  const anulada = g.anulada === true || g.anulada === 1 || e === 'ANULADA';
  let operativo: Lectura;
  if (anulada) operativo = { texto: 'Anulada', color: 'peligro' };
  else if (d === 'DEVUELTO' || e === 'RECHAZADA') operativo = { texto: 'Devuelta', color: 'peligro' };
  else if (d === 'ENTREGADO') operativo = { texto: 'Entregada', color: 'exito' };
  else if (d === 'EN_TRANSITO') operativo = { texto: 'En tránsito', color: 'primario' };
  else if (d === 'PARCIAL') operativo = { texto: 'Entrega parcial', color: 'advertencia' };
  else if (d === 'PREPARANDO') operativo = { texto: 'Preparando', color: 'advertencia' };
  else if (e === 'ENTREGADA' || e === 'FACTURADA' || e === 'COMPLETADA') operativo = { texto: 'Entregada', color: 'exito' };
  else if (e === 'PENDIENTE') operativo = { texto: 'En tránsito', color: 'primario' };
  else operativo = { texto: 'Despachada', color: 'advertencia' };
  const comercial: Lectura =
    e === 'FACTURADA' || e === 'COMPLETADA'
      ? { texto: 'Convertida en venta', color: 'exito' }
      : anulada || e === 'RECHAZADA'
        ? { texto: 'Sin venta', color: 'neutro' }
        : { texto: 'Pendiente venta', color: 'advertencia' };
  const tributario: Lectura =
    s === 'AUTORIZADA'
      ? { texto: 'Guía autorizada SRI', color: 'exito' }
      : s === 'PENDIENTE'
        ? { texto: 'Guía pendiente SRI', color: 'advertencia' }
        : s === 'RECHAZADA'
          ? { texto: 'Guía rechazada SRI', color: 'peligro' }
          : { texto: 'Sin guía SRI', color: 'neutro' };
  return { operativo, comercial, tributario };
}

export interface Presentacion {
  id: number;
  nombre: string;
  factor: number;
  orden: number;
}

export interface LineaGuia {
  clave: number;
  producto_id: number;
  nombre: string;
  cantidad: number;
  precio_tecleado: number;
  precio_unitario: number;
  iva_porcentaje: number;
  // The product's price includes VAT: the note stores the line so marked.
  incluye_iva: boolean;
  presentacion_id: number | null;
  cantidad_presentacion: number | null;
}

// With a presentation the quantity is presentations × factor and the unit
// price the typed price over the factor; otherwise the typed price per unit.
export function lineaGuia(l: LineaGuia, presentaciones: readonly Presentacion[]): LineaGuia {
  const p = l.presentacion_id != null ? presentaciones.find((x) => x.id === l.presentacion_id) : undefined;
  if (p && p.factor > 0) return { ...l, cantidad: (l.cantidad_presentacion ?? 0) * p.factor, precio_unitario: l.precio_tecleado / p.factor };
  return { ...l, precio_unitario: l.precio_tecleado };
}

export interface ImportesGuia {
  bases: number[]; // per line, on its own
  subtotal: number;
  iva: number;
  total: number;
}

// The new note's figures as guardar_guia_remision stores them, in dollars:
// the one rule of a document's amounts over its lines, each at the unit
// price it is sent with (the typed one, over the presentation's factor) and
// marked as its product's price is; each rate's VAT is its base x rate, never
// the sum of the lines' VAT.
export function importesGuia(lineas: readonly LineaGuia[]): ImportesGuia {
  const envio = lineas.map((l) => ({
    cantidad: l.cantidad,
    precio_unitario: l.precio_unitario,
    descuento: 0,
    iva_porcentaje: l.iva_porcentaje,
    incluido: l.incluye_iva && l.iva_porcentaje > 0,
  }));
  const r = importesDocumento(envio, 0);
  return {
    bases: envio.map((e) => importesDocumento([e], 0).base / 100),
    subtotal: r.base / 100,
    iva: r.iva / 100,
    total: r.total / 100,
  };
}
