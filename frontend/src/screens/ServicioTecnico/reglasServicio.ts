// What the technical-service screen works out without the back end: the
// workshop's wording, the states and their colours, the board's columns, the
// intake form's small rules (accessories, mileage, catalogue names) and the
// charge dialog's arithmetic.
import type { AccionesOrden } from '../../api/comandos.gen';
import { dinero, leerNumero, redondearCentavos } from '../../components/formato';

// ---------------------------------------------------------------- wording

export interface Vocabulario {
  titulo: string;
  orden: string;
  botonNueva: string;
  equipo: string;
  placeholderBusqueda: string;
}

const VOCABULARIOS: Record<string, Vocabulario> = {
  MIXTO: {
    titulo: 'Servicio Técnico',
    orden: 'Orden de Servicio',
    botonNueva: '+ Nueva Orden',
    equipo: 'Equipo',
    placeholderBusqueda: 'Buscar placa, serie, cliente...',
  },
  GENERAL: {
    titulo: 'Servicio Técnico',
    orden: 'Orden de Servicio',
    botonNueva: '+ Nueva Orden',
    equipo: 'Equipo',
    placeholderBusqueda: 'Buscar serie, cliente...',
  },
  TECNOLOGIA: {
    titulo: 'Taller de Tecnología',
    orden: 'Orden de Reparación',
    botonNueva: '+ Nueva Reparación',
    equipo: 'Equipo',
    placeholderBusqueda: 'Buscar modelo, serie, cliente...',
  },
  AUTOMOTRIZ: {
    titulo: 'Taller Mecánico',
    orden: 'Orden de Trabajo',
    botonNueva: '+ Nueva Orden de Trabajo',
    equipo: 'Vehículo',
    placeholderBusqueda: 'Buscar placa, marca, cliente...',
  },
  ELECTRODOMESTICO: {
    titulo: 'Servicio de Electrodomésticos',
    orden: 'Orden de Servicio',
    botonNueva: '+ Nueva Orden',
    equipo: 'Aparato',
    placeholderBusqueda: 'Buscar marca, serie, cliente...',
  },
};

// The workshop kind of the setting, in capitals; any unknown value is "MIXTO".
export function tipoTaller(valor: string | null | undefined): string {
  const t = (valor ?? '').trim().toUpperCase();
  return t in VOCABULARIOS ? t : 'MIXTO';
}

export function vocabulario(valor: string | null | undefined): Vocabulario {
  return VOCABULARIOS[tipoTaller(valor)];
}

// The history's equipment-identifier label and placeholder by workshop kind.
export function identificadorHistorial(valor: string | null | undefined): { etiqueta: string; placeholder: string } {
  const t = (valor ?? '').trim().toUpperCase() || 'MIXTO';
  if (t === 'AUTOMOTRIZ') return { etiqueta: 'Placa / Chasis', placeholder: 'Buscar por placa o chasis' };
  if (t === 'ELECTRODOMESTICO' || t === 'ELECTRONICO' || t === 'COMPUTADORAS')
    return { etiqueta: 'Serie / IMEI', placeholder: 'Buscar por número de serie o IMEI' };
  return { etiqueta: 'Placa / Serie', placeholder: 'Buscar por placa, serie o descripción' };
}

// ---------------------------------------------------------------- states

export const COLOR_ESTADO: Record<string, string> = {
  RECIBIDO: '#94a3b8',
  DIAGNOSTICANDO: '#f59e0b',
  EN_REPARACION: '#facc15',
  ESPERANDO_REPUESTOS: '#3b82f6',
  LISTO: '#86efac',
  ENTREGADO: '#22c55e',
  ENTREGADO_PARCIAL: '#34d399',
  GARANTIA: '#a855f7',
  CANCELADA: '#ef4444',
  CANCELADO: '#ef4444',
};

// The history dialog paints its badges with its own palette.
const COLOR_ESTADO_HISTORIAL: Record<string, string> = {
  RECIBIDO: '#64748b',
  DIAGNOSTICANDO: '#3b82f6',
  EN_REPARACION: '#f59e0b',
  LISTO: '#10b981',
  ENTREGADO: '#16a34a',
  CANCELADA: '#ef4444',
};

export function colorEstadoHistorial(estado: string | null | undefined): string {
  return COLOR_ESTADO_HISTORIAL[estado ?? ''] ?? '#94a3b8';
}

export const ESTADOS_TABLERO = ['RECIBIDO', 'DIAGNOSTICANDO', 'EN_REPARACION', 'ESPERANDO_REPUESTOS', 'LISTO', 'ENTREGADO'] as const;

// The state filter of the screen: the board states, then warranty and cancelled.
export const ESTADOS_FILTRO = [...ESTADOS_TABLERO, 'GARANTIA', 'CANCELADO'] as const;

// The buttons of the detail panel.
export const ESTADOS_BOTONES = ['RECIBIDO', 'DIAGNOSTICANDO', 'EN_REPARACION', 'ESPERANDO_REPUESTOS', 'LISTO', 'GARANTIA'] as const;

export const ESTADOS_HISTORIAL = ['RECIBIDO', 'DIAGNOSTICANDO', 'EN_REPARACION', 'LISTO', 'ENTREGADO', 'CANCELADA'] as const;

// An order without a state counts as received.
export function estadoDe(estado: string | null | undefined): string {
  return estado && estado.trim() !== '' ? estado : 'RECIBIDO';
}

export function colorEstado(estado: string | null | undefined): string {
  return COLOR_ESTADO[estadoDe(estado)] ?? COLOR_ESTADO.RECIBIDO;
}

// An order's state as the screens write it: "EN_REPARACION" reads
// "EN REPARACIÓN", with the words' accents.
const NOMBRE_ESTADO: Record<string, string> = { EN_REPARACION: 'EN REPARACIÓN', GARANTIA: 'GARANTÍA' };
export function textoEstado(estado: string | null | undefined): string {
  const e = estadoDe(estado);
  return NOMBRE_ESTADO[e] ?? e.replaceAll('_', ' ');
}

// What the order's state allows, as the back end's reply says; the screen
// keeps no rule of its own. An order read without it allows nothing.
export function accionesDe(o: { acciones?: AccionesOrden | null }): AccionesOrden {
  return o.acciones ?? { cambiar_estado: false, modificar_items: false, recibir_abono: false, cancelar: false, cobrar: false, editar: false, eliminar: false };
}

// The board's columns, in their order, each with its orders; orders in other
// states are in none.
export function columnasTablero<T extends { estado?: string | null }>(ordenes: readonly T[]): { estado: string; ordenes: T[] }[] {
  return ESTADOS_TABLERO.map((estado) => ({ estado, ordenes: ordenes.filter((o) => estadoDe(o.estado) === estado) }));
}

// ---------------------------------------------------------------- kinds

export interface TipoFijo {
  clave: string;
  icono: string;
  etiqueta: string;
  color: string;
}

export const TIPOS_FIJOS: readonly TipoFijo[] = [
  { clave: 'GENERAL', icono: '🔧', etiqueta: 'General', color: '#94a3b8' },
  { clave: 'TECNOLOGIA', icono: '💻', etiqueta: 'Tecnología', color: '#3b82f6' },
  { clave: 'AUTOMOTRIZ', icono: '🚗', etiqueta: 'Automotriz', color: '#f59e0b' },
  { clave: 'ELECTRODOMESTICO', icono: '🔌', etiqueta: 'Electrodoméstico', color: '#22c55e' },
];

// The board chip of an order's kind: any kind that is not a fixed one is "General".
export function tipoFijo(clave: string | null | undefined): TipoFijo {
  return TIPOS_FIJOS.find((t) => t.clave === clave) ?? TIPOS_FIJOS[0];
}

// The board chip of an order: a fixed kind by its key; a type of the
// equipment catalogue (found by the order's type id, else by its name) with
// the catalogue's own icon and name; anything else "General".
export function chipTipo(
  o: { tipo_equipo?: string | null; tipo_equipo_id?: number | null },
  catalogo: readonly { id?: number | null; nombre: string; icono?: string | null }[],
): TipoFijo {
  const fijo = TIPOS_FIJOS.find((t) => t.clave === o.tipo_equipo);
  if (fijo) return fijo;
  const t = catalogo.find((x) => o.tipo_equipo_id != null && x.id === o.tipo_equipo_id) ?? catalogo.find((x) => x.nombre === o.tipo_equipo);
  if (!t) return TIPOS_FIJOS[0];
  return { clave: t.nombre, icono: t.icono || TIPOS_FIJOS[0].icono, etiqueta: t.nombre, color: '#64748b' };
}

// The description's placeholder by the chosen type's name.
export function ejemploDescripcion(tipoNombre: string | null | undefined): string {
  const n = (tipoNombre ?? '').toLowerCase();
  if (n.includes('veh')) return 'Ej: Toyota Hilux 2020';
  if (n.includes('electr')) return 'Ej: Refrigeradora LG 250L';
  return 'Ej: Laptop HP Pavilion 15';
}

export function esVehiculo(tipoNombre: string | null | undefined): boolean {
  return (tipoNombre ?? '').toLowerCase().includes('veh');
}

// ---------------------------------------------------------------- catalogue names

// A model's label: its name, then " (from–to)" when it has a start year.
export function etiquetaModelo(m: { nombre: string; anio_desde?: number | null; anio_hasta?: number | null }): string {
  if (m.anio_desde === null || m.anio_desde === undefined) return m.nombre;
  return `${m.nombre} (${m.anio_desde}–${m.anio_hasta ?? ''})`;
}

// The model's name without a trailing parenthesis that starts with a year.
export function nombreModelo(texto: string): string {
  return texto.replace(/\s*\(\d{4}[^)]*\)\s*$/, '').trim();
}

// A type typed over an option ("🚗 Vehículo") loses its leading word (the icon).
export function nombreTipoEscrito(texto: string): string {
  const t = texto.trim();
  const i = t.indexOf(' ');
  return i > 0 ? t.slice(i + 1).trim() : t;
}

export interface OpcionCatalogo {
  id: number;
  nombre: string;
}

// The picker's options for a typed text: at most 30 whose name contains it
// (without case; all when blank).
export function opcionesFiltradas<T extends OpcionCatalogo>(opciones: readonly T[], texto: string): T[] {
  const t = texto.trim().toLowerCase();
  return opciones.filter((o) => t === '' || o.nombre.toLowerCase().includes(t)).slice(0, 30);
}

// Adding is offered for a text that is not blank and names no option.
export function puedeAgregarse(opciones: readonly OpcionCatalogo[], texto: string): boolean {
  const t = texto.trim().toLowerCase();
  return t !== '' && !opciones.some((o) => o.nombre.trim().toLowerCase() === t);
}

// ---------------------------------------------------------------- intake form

// The accessories of the comma list, trimmed, without empty entries.
export function listaAccesorios(texto: string | null | undefined): string[] {
  return (texto ?? '')
    .split(',')
    .map((a) => a.trim())
    .filter((a) => a !== '');
}

export function tieneAccesorio(texto: string | null | undefined, nombre: string): boolean {
  const n = nombre.trim().toLowerCase();
  return listaAccesorios(texto).some((a) => a.toLowerCase() === n);
}

// A quick button adds the accessory, or removes it when it is listed.
export function alternarAccesorio(texto: string | null | undefined, nombre: string): string {
  const lista = listaAccesorios(texto);
  const n = nombre.trim().toLowerCase();
  const sin = lista.filter((a) => a.toLowerCase() !== n);
  return (sin.length === lista.length ? [...lista, nombre.trim()] : sin).join(', ');
}

// A whole number typed in a field, or null.
export function enteroONulo(texto: string): number | null {
  const t = texto.trim();
  if (!/^-?\d+$/.test(t)) return null;
  return Number(t);
}

// The next service mileage: the current one plus the interval when both are
// set, otherwise what it was.
export function kilometrajeProximo(actual: number | null | undefined, intervalo: number | null | undefined, previo: number | null | undefined): number | null {
  if (typeof actual === 'number' && typeof intervalo === 'number' && Number.isInteger(actual) && Number.isInteger(intervalo))
    return actual + intervalo;
  return previo ?? null;
}

export function soloDigitos(texto: string): string {
  return texto.replace(/\D/g, '');
}

// A cédula (10 digits) or a RUC (13 digits) is complete.
export function identificacionCompleta(digitos: string): boolean {
  return digitos.length === 10 || digitos.length === 13;
}

export const DIAS_GARANTIA = [0, 7, 15, 30, 60, 90, 180] as const;

export function etiquetaDias(d: number): string {
  return d === 0 ? 'Sin' : `${d}d`;
}

// The warranty field: a whole number from 0 to 365, 0 when unreadable.
export function diasGarantia(texto: string): number {
  const n = Math.trunc(Number(texto));
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.min(n, 365);
}

// ---------------------------------------------------------------- scanning

// The search text, when it is an order number read by a scanner, and the
// order it names among the results: a scanned code opens its order at once.
export function ordenEscaneada<T extends { numero?: string | null }>(texto: string, ordenes: readonly T[]): T | null {
  const t = texto.trim().toUpperCase();
  if (t === '') return null;
  const iguales = ordenes.filter((o) => (o.numero ?? '').toUpperCase() === t);
  return iguales.length === 1 ? iguales[0] : null;
}

// ---------------------------------------------------------------- charge

export interface LineaPago {
  forma_pago: 'EFECTIVO' | 'TRANSFER' | 'TARJETA' | 'CREDITO';
  monto: string;
  banco_id: number | null;
  referencia: string;
}

export const FORMAS_PAGO_COBRO: readonly { valor: LineaPago['forma_pago']; etiqueta: string }[] = [
  { valor: 'EFECTIVO', etiqueta: 'Efectivo' },
  { valor: 'TRANSFER', etiqueta: 'Transferencia' },
  { valor: 'TARJETA', etiqueta: 'Tarjeta' },
  { valor: 'CREDITO', etiqueta: 'Crédito' },
];

export function lineaPago(monto = 0): LineaPago {
  return { forma_pago: 'EFECTIVO', monto: monto > 0 ? monto.toFixed(2) : '0', banco_id: null, referencia: '' };
}

// What is left to charge once the held advances are taken off the total.
export function saldoACobrar(total: number, enHolding: number): number {
  return Math.max(redondearCentavos(total - enHolding), 0);
}

function montoLinea(l: LineaPago): number {
  const n = Number(l.monto.trim().replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

export interface ResumenCobro {
  pagado: number;
  saldo: number;
  cambio: number;
  falta: number;
}

// The dialog's figures: paid sum, change (only with a cash line) and shortfall.
export function resumenCobro(lineas: readonly LineaPago[], saldo: number): ResumenCobro {
  const pagado = redondearCentavos(lineas.reduce((s, l) => s + montoLinea(l), 0));
  const hayEfectivo = lineas.some((l) => l.forma_pago === 'EFECTIVO');
  const cambio = pagado > saldo && hayEfectivo ? redondearCentavos(pagado - saldo) : 0;
  const falta = pagado < saldo ? redondearCentavos(saldo - pagado) : 0;
  return { pagado, saldo, cambio, falta };
}

export interface PagoEnviado {
  forma_pago: string;
  monto: number;
  banco_id?: number;
  referencia?: string;
}

// The payments sent: the lines with an amount above zero.
export function pagosAEnviar(lineas: readonly LineaPago[]): PagoEnviado[] {
  return lineas
    .filter((l) => montoLinea(l) > 0)
    .map((l) => {
      const p: PagoEnviado = { forma_pago: l.forma_pago, monto: redondearCentavos(montoLinea(l)) };
      if (l.banco_id !== null) p.banco_id = l.banco_id;
      if (l.referencia.trim() !== '') p.referencia = l.referencia.trim();
      return p;
    });
}

// The balance left pending after the charge.
export function saldoPendiente(total: number, enHolding: number, lineas: readonly LineaPago[]): number {
  const pagado = lineas.reduce((s, l) => s + montoLinea(l), 0);
  return Math.max(redondearCentavos(total - enHolding - pagado), 0);
}

// The success notice of a charge.
export function avisoCobro(garantia: number, pendiente: number, permitido: boolean): string {
  let t = 'Entregado';
  if (garantia > 0) t += ` · 🛡 Garantía ${garantia} días`;
  if (pendiente > 0.001 && permitido) t += ` · 💰 Saldo pendiente ${dinero(pendiente)}`;
  return t;
}

// A fresh key for a charge: a retry of the same press sends the same key, so a
// reply lost on the way never makes a second sale.
export function nuevaClave(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

// The number typed in a field, or `defecto` when it is none.
export function numeroO(texto: string, defecto: number): number {
  const n = leerNumero(texto);
  return Number.isFinite(n) ? n : defecto;
}
