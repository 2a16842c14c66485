// The delivery notes' own rules: the three readings of a note, the line
// rule of the new-note dialog (presentations priced per presentation) and
// the dialog's figures.
import { importesDocumento, lineaParaEnvio } from '../PuntoDeVenta/carrito';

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
  // Base units the line takes out of stock.
  cantidad: number;
  // The price of the unit shown (the presentation's, or the base unit's), as
  // the shelf reads it.
  precio_tecleado: number;
  // That price as the line travels: net of VAT when the product's price
  // includes it, as every sale line is sent.
  precio_unitario: number;
  // Base units in the unit shown: the presentation's factor, else 1.
  factor: number;
  iva_porcentaje: number;
  // The product's price includes VAT: the note stores the line so marked.
  incluye_iva: boolean;
  presentacion_id: number | null;
  cantidad_presentacion: number | null;
}

// With a presentation the quantity is presentations × factor; the price
// stays the presentation's, which the back end spreads over the factor.
export function lineaGuia(l: LineaGuia, presentaciones: readonly Presentacion[]): LineaGuia {
  const p = l.presentacion_id != null ? presentaciones.find((x) => x.id === l.presentacion_id) : undefined;
  const precio_unitario = lineaParaEnvio({ producto_id: l.producto_id, cantidad: 1, precio_unitario: l.precio_tecleado, descuento: 0, iva_porcentaje: l.iva_porcentaje, incluye_iva: l.incluye_iva, info_adicional: null }).precio_unitario;
  if (p && p.factor > 0) return { ...l, cantidad: (l.cantidad_presentacion ?? 0) * p.factor, precio_unitario, factor: p.factor };
  return { ...l, precio_unitario, factor: 1, presentacion_id: null, cantidad_presentacion: null };
}

export interface ImportesGuia {
  bases: number[]; // per line, on its own
  subtotal: number;
  iva: number;
  total: number;
}

// The new note's figures as guardar_guia_remision stores them, in dollars:
// the one rule of a document's amounts over its lines, each in base units at
// the price it is sent with over the presentation's factor (as the back end
// divides it) and marked as its product's price is; each rate's VAT is its
// base x rate, never the sum of the lines' VAT.
export function importesGuia(lineas: readonly LineaGuia[]): ImportesGuia {
  const envio = lineas.map((l) => ({
    cantidad: l.cantidad,
    precio_unitario: l.factor > 0 && l.factor !== 1 ? l.precio_unitario / l.factor : l.precio_unitario,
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
