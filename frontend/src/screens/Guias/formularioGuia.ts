// The new-note form as one value and the changes a person makes to it, the
// check before it is sent and the note it sends. Pure: the dialog's hook
// holds the value and calls the back end.
import type { Cliente, NuevaVenta, ProductoPresentacion, ProductoResumen } from '../../api/comandos.gen';
import { lineaGuia, type ImportesGuia, type LineaGuia, type Presentacion } from './reglasGuias';

export interface Transporte {
  destino: string;
  placa: string;
  chofer: string;
  transportista: string;
}

export interface FormularioGuia {
  cliente: Cliente | null;
  textoCliente: string;
  textoProducto: string;
  lineas: LineaGuia[];
  // Each product's presentations, once read (a line chooses among them).
  presentaciones: Record<number, Presentacion[]>;
  transporte: Transporte;
}

export const FORMULARIO_GUIA_VACIO: FormularioGuia = {
  cliente: null,
  textoCliente: '',
  textoProducto: '',
  lineas: [],
  presentaciones: {},
  transporte: { destino: '', placa: '', chofer: '', transportista: '' },
};

export type CambioGuia =
  // Choosing a customer; none (to choose another) also clears its search.
  | { tipo: 'cliente'; cliente: Cliente | null }
  | { tipo: 'textoCliente'; texto: string }
  | { tipo: 'textoProducto'; texto: string }
  | { tipo: 'transporte'; cambio: Partial<Transporte> }
  // A product found becomes a line of one base unit at its shelf price.
  | { tipo: 'agregar'; clave: number; producto: ProductoResumen }
  | { tipo: 'cambiar'; clave: number; cambio: Partial<LineaGuia> }
  | { tipo: 'quitar'; clave: number }
  | { tipo: 'presentaciones'; productoId: number; lista: Presentacion[] };

export function formularioGuia(f: FormularioGuia, c: CambioGuia): FormularioGuia {
  switch (c.tipo) {
    case 'cliente':
      return { ...f, cliente: c.cliente, textoCliente: c.cliente ? f.textoCliente : '' };
    case 'textoCliente':
      return { ...f, textoCliente: c.texto };
    case 'textoProducto':
      return { ...f, textoProducto: c.texto };
    case 'transporte':
      return { ...f, transporte: { ...f.transporte, ...c.cambio } };
    case 'agregar': {
      const p = c.producto;
      const precio = Number(p.precio_venta ?? 0);
      const linea = lineaGuia(
        {
          clave: c.clave,
          producto_id: p.id,
          nombre: p.nombre,
          cantidad: 1,
          precio_tecleado: precio,
          precio_unitario: precio,
          factor: 1,
          iva_porcentaje: Number(p.iva_porcentaje ?? 0),
          incluye_iva: p.incluye_iva === true,
          presentacion_id: null,
          cantidad_presentacion: null,
        },
        [],
      );
      return { ...f, lineas: [...f.lineas, linea], textoProducto: '' };
    }
    case 'cambiar':
      return {
        ...f,
        lineas: f.lineas.map((l) => (l.clave === c.clave ? lineaGuia({ ...l, ...c.cambio }, f.presentaciones[l.producto_id] ?? []) : l)),
      };
    case 'quitar':
      return { ...f, lineas: f.lineas.filter((l) => l.clave !== c.clave) };
    case 'presentaciones':
      return { ...f, presentaciones: { ...f.presentaciones, [c.productoId]: c.lista } };
  }
}

// The presentations a line may be counted in: the product's active ones
// with a factor. Only the product's own: the note reads a line's
// presentation from that table alone, so its units of measure are not
// offered.
export function presentacionesGuia(lista: readonly ProductoPresentacion[]): Presentacion[] {
  return lista
    .filter((x) => x.id != null && x.activo !== false && Number(x.factor) > 0)
    .map((x) => ({ id: Number(x.id), nombre: x.nombre, factor: Number(x.factor), orden: x.orden ?? 0 }));
}

// The names a transport field suggests: each row is [id, name, …].
export function nombresDeFilas(filas: readonly (readonly [number, string, string | null])[] | undefined): string[] {
  return Array.isArray(filas) ? filas.map((c) => c[1] ?? '').filter(Boolean) : [];
}

// What stops the note from being sent, in the words told to the person.
export function errorGuia(f: FormularioGuia): string | null {
  if (!f.cliente) return 'Seleccione un cliente';
  if (f.lineas.length === 0) return 'Agregue al menos un ítem';
  const mala = f.lineas.findIndex((l) => !(l.cantidad > 0));
  if (mala >= 0) return `Ítem #${mala + 1}: cantidad debe ser mayor a 0`;
  return null;
}

const opcional = (s: string) => s.trim() || null;

// The note as it is stored: its lines with the bases the dialog shows, the
// transport fields trimmed (an empty one is none).
export function guiaParaEnvio(f: FormularioGuia, importes: ImportesGuia): NuevaVenta {
  const t = f.transporte;
  return {
    cliente_id: f.cliente?.id ?? 1,
    items: f.lineas.map((l, i) => ({
      producto_id: l.producto_id,
      cantidad: l.cantidad,
      precio_unitario: l.precio_unitario,
      descuento: 0,
      iva_porcentaje: l.iva_porcentaje,
      subtotal: importes.bases[i],
      info_adicional: null,
      presentacion_id: l.presentacion_id,
      cantidad_presentacion: l.cantidad_presentacion,
    })),
    forma_pago: 'EFECTIVO',
    monto_recibido: 0,
    descuento: 0,
    tipo_documento: 'NOTA_VENTA',
    es_fiado: false,
    guia_placa: opcional(t.placa),
    guia_chofer: opcional(t.chofer),
    guia_transportista: opcional(t.transportista),
    guia_direccion_destino: opcional(t.destino),
  };
}
