// What the restaurant screens work out on their own: elapsed times, the
// order's lines grouped for the panel, the split preview, what a charge
// sends, the kitchen's groups and colours, and the proposals of the set-up
// screen.
import type { AccionesPedido, ProductoTactil } from '../../api/comandos.gen';
import type { ItemCocina, MesaEstado, PagoMesa, PedidoDetalle, PedidoItem, Subcuenta } from '../../api/restaurante';
import type { SeriesDeProducto } from '../../api/comandos.gen';
import type { UnidadesPorSerie } from '../PuntoDeVenta/Dialogos';
import { cantidad, dinero, redondearCentavos } from '../../components/formato';

// ---------------------------------------------------------------- time

// "45m" below an hour, "2h 5m" from an hour on.
export function tiempoTranscurrido(minutos: number): string {
  const m = Math.max(0, Math.floor(minutos));
  if (m < 60) return `${m}m`;
  return `${Math.floor(m / 60)}h ${m % 60}m`;
}

// ---------------------------------------------------------------- table map

export interface ResumenMapa {
  total: number;
  libres: number;
  ocupadas: number;
  esperandoCuenta: number;
  totalAbierto: number;
}

export function resumenMapa(mesas: MesaEstado[]): ResumenMapa {
  let libres = 0;
  let esperandoCuenta = 0;
  let suma = 0;
  for (const m of mesas) {
    if (m.estado === 'LIBRE') libres++;
    if (m.estado === 'CUENTA_PEDIDA') esperandoCuenta++;
    suma += m.total_actual;
  }
  return { total: mesas.length, libres, ocupadas: mesas.length - libres, esperandoCuenta, totalAbierto: redondearCentavos(suma) };
}

// The header's line: "8 mesas · 5 libres · 3 ocupadas · 1 esperando cuenta".
export function lineaResumen(r: ResumenMapa): string {
  const base = `${cantidad(r.total)} mesas · ${r.libres} libres · ${r.ocupadas} ocupadas`;
  return r.esperandoCuenta > 0 ? `${base} · ${r.esperandoCuenta} esperando cuenta` : base;
}

export type ClaseMesa = 'libre' | 'unida' | 'cuenta' | 'ocupada';

// How a tile reads: joined to another table's order, free, bill asked, occupied.
export function claseMesa(m: MesaEstado): { clase: ClaseMesa; insignia: string } {
  if (m.mesa_principal_id != null) return { clase: 'unida', insignia: 'UNIDA' };
  if (m.estado === 'LIBRE') return { clase: 'libre', insignia: 'LIBRE' };
  if (m.estado === 'CUENTA_PEDIDA') return { clase: 'cuenta', insignia: 'CUENTA' };
  return { clase: 'ocupada', insignia: 'OCUPADA' };
}

// The diners' field of the opening dialog: at most twice the seats, or 99.
export function maxComensales(capacidad: number): number {
  return capacidad > 0 ? capacidad * 2 : 99;
}

// The diners as typed: a whole number of at least 1 (1 when unreadable).
export function leerComensales(texto: string): number {
  const n = Math.floor(Number(texto.trim().replace(',', '.')));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

// ---------------------------------------------------------------- order panel

export interface GrupoItems {
  clave: string;
  productoId: number;
  nombre: string;
  nota: string | null;
  cantidad: number;
  subtotal: number;
  precioUnit: number;
  enviado: boolean;
  estadoCocina: string;
  destino: string;
  primerId: number;
  ids: number[];
  // The "×" takes off the group's last line, when the back end allows it.
  quitable: boolean;
}

const nombreItem = (it: PedidoItem) => it.producto_nombre ?? `Producto #${it.producto_id}`;

// The order's lines grouped by product, note and sent flag, in the order in
// which each group first appears; a group keeps all its line ids in order
// and whether its last line may be taken off.
export function agruparItems(items: PedidoItem[]): GrupoItems[] {
  const grupos = new Map<string, GrupoItems>();
  for (const it of items) {
    const nota = it.info_adicional ?? null;
    const clave = JSON.stringify([it.producto_id, nota ?? '', it.enviado_cocina]);
    const id = it.id ?? 0;
    const g = grupos.get(clave);
    if (g) {
      g.cantidad += it.cantidad;
      g.subtotal = redondearCentavos(g.subtotal + it.cantidad * it.precio_unit);
      g.ids.push(id);
      g.quitable = it.acciones?.quitar ?? false;
    } else {
      grupos.set(clave, {
        clave,
        productoId: it.producto_id,
        nombre: nombreItem(it),
        nota,
        cantidad: it.cantidad,
        subtotal: redondearCentavos(it.cantidad * it.precio_unit),
        precioUnit: it.precio_unit,
        enviado: it.enviado_cocina,
        estadoCocina: it.estado_cocina,
        destino: it.destino_preparacion || 'COCINA',
        primerId: id,
        ids: [id],
        quitable: it.acciones?.quitar ?? false,
      });
    }
  }
  return [...grupos.values()];
}

// The badge of a group: text and colour class, or null for none.
export function insigniaGrupo(g: GrupoItems): { texto: string; clase: string; titulo?: string } | null {
  if (g.destino === 'DIRECTO') return { texto: '📦 DIRECTO', clase: 'directo', titulo: 'Despacho directo: el mesero lo toma del mostrador' };
  if (!g.enviado) return g.destino === 'BARRA' ? { texto: '🍷 BARRA NUEVO', clase: 'nuevo' } : { texto: 'NUEVO', clase: 'nuevo' };
  switch (g.estadoCocina) {
    case 'PENDIENTE':
      return null;
    case 'LISTO':
      return { texto: 'LISTO', clase: 'listo' };
    case 'EN_PREPARACION':
      return { texto: g.destino === 'BARRA' ? '🍷 EN BARRA' : 'EN PREPARACIÓN', clase: 'preparando' };
    case 'ENTREGADO':
      return { texto: 'ENTREGADO', clase: 'entregado' };
    default:
      return { texto: g.estadoCocina.replace('_', ' '), clase: 'entregado' };
  }
}

export const itemsSinEnviar = (d: PedidoDetalle) => d.items.filter((i) => !i.enviado_cocina).length;

// The balance still to charge: `saldo`, else the total.
export const saldoDe = (d: PedidoDetalle) => (Number.isFinite(d.saldo) ? d.saldo : d.total);

const NINGUNA: AccionesPedido = {
  cambiar_items: false,
  enviar_cocina: false,
  pedir_cuenta: false,
  unir_mesas: false,
  abonar: false,
  dividir: false,
  cancelar_division: false,
  cobrar: false,
  cancelar: false,
  reimprimir_cuenta: false,
};

// What the order allows now, as the back end decides it; nothing when the
// reply carries no actions.
export const accionesPedido = (d: PedidoDetalle): AccionesPedido => d.acciones ?? NINGUNA;

// ---------------------------------------------------------------- split bill

export const MIN_PARTES = 2;
export const MAX_PARTES = 20;

// A number of parts kept between 2 and 20 (2 when unreadable).
export function limitarPartes(n: number): number {
  if (!Number.isFinite(n)) return MIN_PARTES;
  return Math.min(MAX_PARTES, Math.max(MIN_PARTES, Math.floor(n)));
}

// The split dialog starts at the diners, within bounds.
export const partesIniciales = (comensales: number | null | undefined) => limitarPartes(comensales ?? MIN_PARTES);

// What each part will pay, before the split, as the back end's preview of
// it gives the parts (rest_vista_division): one amount when they are all the
// same, else each part's in order ("$4.26 / $4.24"); nothing while none came.
export function cuotaParte(partes: readonly number[]): string {
  if (partes.length === 0) return '…';
  const montos = partes.map(dinero);
  return montos.every((m) => m === montos[0]) ? montos[0] : montos.join(' / ');
}

// The notice of a split bill, with what each part really pays: one amount
// when they are all the same, else each part's in order.
export function textoDivision(partes: readonly { total: number }[]): string {
  const montos = partes.map((p) => dinero(p.total));
  const iguales = montos.every((m) => m === montos[0]);
  return `Cuenta dividida en ${partes.length} partes (${iguales ? `${montos[0] ?? dinero(0)} c/u` : montos.join(' / ')})`;
}

// ---------------------------------------------------------------- partial payment

export type ResultadoAbono = { ok: true; monto: number } | { ok: false; mensaje: string; advertencia?: boolean };

// The amount of a partial payment as typed, against the order's balance
// (total minus what is already held); a cent above the balance is let through.
export function validarAbono(texto: string, total: number, abonado: number, formaPago: string, bancoId: number | null): ResultadoAbono {
  const n = Number(texto.trim().replace(',', '.'));
  const monto = Number.isFinite(n) ? n : 0;
  if (monto <= 0) return { ok: false, mensaje: 'Ingrese un monto válido', advertencia: true };
  const saldo = redondearCentavos(total - abonado);
  if (monto > saldo + 0.01 + 1e-9) return { ok: false, mensaje: `El abono no puede superar el saldo (${dinero(saldo)})` };
  if (formaPago === 'TRANSFER' && bancoId === null) return { ok: false, mensaje: 'Seleccione la cuenta bancaria' };
  return { ok: true, monto: redondearCentavos(monto) };
}

// ---------------------------------------------------------------- charging

export interface EleccionPago {
  forma: 'EFECTIVO' | 'TARJETA' | 'TRANSFER' | 'CREDITO';
  bancoId: number | null;
  referencia: string | null;
  // The serials of the units of products sold by serial, per product.
  series?: SeriesDeProducto[];
}

// What a charge sends: the chosen form for what the held partial payments do
// not cover (the back end adds those and registers one sales note), the
// exact amount received, and the key that makes a retry of the same charge
// answer the first one instead of charging again.
export function pagoDe(e: EleccionPago, clave: string): PagoMesa {
  return {
    formaPago: e.forma,
    montoRecibido: 0,
    bancoId: e.forma === 'TRANSFER' ? e.bancoId : null,
    referenciaPago: e.referencia,
    tipoDocumento: 'NOTA_VENTA',
    clave,
    ...(e.series && e.series.length > 0 ? { series: e.series } : {}),
  };
}

// The units sold by serial a part's charge asks the serials of: those the
// split gave the part, each unit whole to one part.
export function porSerieDeParte(parte: Pick<Subcuenta, 'por_serie'>): UnidadesPorSerie[] {
  return parte.por_serie.map((u) => ({ productoId: u.producto_id, nombre: u.nombre, unidades: u.unidades }));
}

// ---------------------------------------------------------------- product picker

// A product that is out: not a service, controls its stock, none left, and
// not a flexible combo (whose stock is its parts').
export function sinStock(p: ProductoTactil): boolean {
  return !p.es_servicio && !p.no_controla_stock && p.stock_actual <= 0 && p.tipo_producto !== 'COMBO_FLEXIBLE';
}

// ---------------------------------------------------------------- kitchen

export interface EstadoCocina {
  color: string;
  etiqueta: string;
  accion: string | null;
  siguiente: string | null;
}

export const ESTADOS_COCINA: Record<string, EstadoCocina> = {
  PENDIENTE: { color: '#dc2626', etiqueta: 'PENDIENTE', accion: '▶ Empezar', siguiente: 'EN_PREPARACION' },
  EN_PREPARACION: { color: '#f59e0b', etiqueta: 'EN COCINA', accion: '✓ Listo', siguiente: 'LISTO' },
  LISTO: { color: '#16a34a', etiqueta: 'LISTO', accion: '📦 Entregar', siguiente: 'ENTREGADO' },
};

export function estadoCocina(estado: string): EstadoCocina {
  return ESTADOS_COCINA[estado] ?? { color: 'var(--text-3)', etiqueta: estado, accion: null, siguiente: null };
}

export interface GrupoCocina {
  clave: string;
  mesero: string | null;
  edad: number;
  items: ItemCocina[];
}

// The queue's items by table, in the order in which each table first
// appears; a group's age is the longest wait among its items.
export function agruparCocina(items: ItemCocina[]): GrupoCocina[] {
  const grupos = new Map<string, GrupoCocina>();
  for (const it of items) {
    const clave = `${it.zona_nombre ?? '—'} · ${it.mesa_nombre}`;
    const edad = it.minutos_en_cocina ?? 0;
    const g = grupos.get(clave);
    if (g) {
      g.items.push(it);
      g.edad = Math.max(g.edad, edad);
    } else {
      grupos.set(clave, { clave, mesero: it.mesero_nombre ?? null, edad, items: [it] });
    }
  }
  return [...grupos.values()];
}

// A group's frame: calm below 5 minutes, warning below 15, late from 15.
export function nivelEdad(minutos: number): 'normal' | 'aviso' | 'tarde' {
  if (minutos < 5) return 'normal';
  if (minutos < 15) return 'aviso';
  return 'tarde';
}

// ---------------------------------------------------------------- set-up

export const PALETA_ZONAS = ['#3b82f6', '#10b981', '#f59e0b', '#ec4899', '#8b5cf6', '#ef4444', '#14b8a6', '#0ea5e9'] as const;

export function colorNuevaZona(cuantas: number): string {
  return PALETA_ZONAS[cuantas % PALETA_ZONAS.length];
}

// The proposal for a new table: the next name, the last listed table's zone
// (else the first zone, else none), 4 seats, at the end of the list.
export function propuestaMesa(mesas: MesaEstado[], zonas: { id?: number | null }[]) {
  const ultima = mesas.length > 0 ? mesas[mesas.length - 1] : null;
  const zonaId = ultima?.zona_id ?? zonas[0]?.id ?? null;
  return { nombre: `Mesa ${mesas.length + 1}`, zona_id: zonaId, capacidad: 4, orden: mesas.length, activa: true };
}

// Seats as typed: 1 to 50, 1 when unreadable.
export function leerCapacidad(texto: string): number {
  const n = Math.floor(Number(texto.trim()));
  if (!Number.isFinite(n) || n < 1) return 1;
  return Math.min(50, n);
}
