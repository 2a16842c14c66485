// The delivery notes' own rules: the three readings of a note and the line
// rule of the new-note dialog (presentations priced per presentation).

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
