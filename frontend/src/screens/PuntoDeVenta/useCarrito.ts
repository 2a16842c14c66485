// The cart of the sale screen: its lines, and every change a cashier makes to
// one (quantity, price, VAT, discount, batch, information), with the checks
// of stock, batch and minimum price that go with each.
import { useCallback, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { LoteProducto, PrecioListaProducto, SerieDisponible, VentaCompleta } from '../../api/comandos.gen';
import { diasHasta, dinero, factorDe, lineasDeDocumento, recalcular, type DescuentoLinea, type LineaCarrito } from './carrito';
import { dosDec } from './reglasPago';
import { useComando } from '../../api/useComando';

export const EPS = 1e-9;

// A line of a loaded document sold by serial, and the serials it may take.
interface SeriesDeLinea {
  clave: number;
  productoId: number;
  nombre: string;
  unidades: number;
  series: SerieDisponible[];
}

// The quantity typed in a line's field: applied, or refused by the cart's checks.
export type ResultadoEdicion = 'aplicada' | 'rechazada';

export interface PermisosCarrito {
  // May pick another price list for a line.
  puedeListas: boolean;
  // May type a price (and change a line's VAT).
  puedeManual: boolean;
  puedeDescontar: boolean;
}

interface Opciones {
  politica: string;
  permisos: PermisosCarrito;
  // The administrator's PIN dialog, with the text that names the action: the accepted PIN, or null.
  pedirPin: (texto?: string) => Promise<string | null>;
  toastError: (m: string) => void;
}

export function useCarrito({ politica, permisos, pedirPin, toastError }: Opciones) {
  const { puedeListas, puedeManual, puedeDescontar } = permisos;
  const { leer } = useComando();
  const [carrito, setCarritoEstado] = useState<LineaCarrito[]>([]);
  // The cart as last set, for the checks of a change made before the screen is drawn again.
  const carritoRef = useRef<LineaCarrito[]>([]);
  const claveSiguiente = useRef(1);
  // The PIN an administrator last typed to approve a change in this cart: the
  // sale carries it, and a client terminal's server checks it again.
  const pinAprobacion = useRef<string | null>(null);
  const nuevaClave = useCallback(() => claveSiguiente.current++, []);

  const [dlgPrecio, setDlgPrecio] = useState<{ clave: number; precios: PrecioListaProducto[]; manual: boolean } | null>(null);
  const [dlgDescuento, setDlgDescuento] = useState<number | null>(null);
  const [dlgEditor, setDlgEditor] = useState<{ clave: number; precios: PrecioListaProducto[] } | null>(null);
  const [dlgCambiarLote, setDlgCambiarLote] = useState<{ clave: number; lotes: LoteProducto[] } | null>(null);

  const setCarrito = useCallback((f: (c: LineaCarrito[]) => LineaCarrito[]) => {
    const n = f(carritoRef.current);
    carritoRef.current = n;
    setCarritoEstado(n);
  }, []);

  const cambiarLinea = (clave: number, f: (l: LineaCarrito) => LineaCarrito) => setCarrito((c) => c.map((x) => (x.clave === clave ? f(x) : x)));
  const quitar = (clave: number) => setCarrito((c) => c.filter((x) => x.clave !== clave));
  const vaciar = useCallback(() => {
    pinAprobacion.current = null;
    setCarrito(() => []);
  }, [setCarrito]);
  // The lines of a loaded document whose product is sold by serial, each
  // waiting for its serials in the picker, one line after the other.
  const [seriesDeLineas, setSeriesDeLineas] = useState<SeriesDeLinea[]>([]);
  const pedirSeriesDeLineas = async (lineas: LineaCarrito[]) => {
    const pendientes: SeriesDeLinea[] = [];
    for (const l of lineas) {
      if (l.series?.length) continue;
      const p = await leer('obtener_producto', { id: l.producto_id });
      if (!p?.requiere_serie) continue;
      const series = (await leer('series_disponibles', { productoId: l.producto_id })) ?? [];
      pendientes.push({ clave: l.clave, productoId: l.producto_id, nombre: l.nombre, unidades: l.cantidad * factorDe(l), series });
    }
    setSeriesDeLineas(pendientes);
  };
  const cargarDocumento = (doc: VentaCompleta) => {
    pinAprobacion.current = null;
    const lineas = lineasDeDocumento(doc, nuevaClave);
    setCarrito(() => lineas);
    void pedirSeriesDeLineas(lineas);
  };
  // The picker of the first line still waiting: the serials chosen go with
  // it; without them the line leaves the cart, as a product sold by serial
  // enters it only with its serials.
  const serieDeLinea = seriesDeLineas[0] ?? null;
  const elegirSeriesDeLinea = (seriales: string[]) => {
    if (!serieDeLinea) return;
    cambiarLinea(serieDeLinea.clave, (x) => ({ ...x, series: seriales }));
    const { productoId } = serieDeLinea;
    setSeriesDeLineas((ps) =>
      ps.slice(1).map((p) => (p.productoId === productoId ? { ...p, series: p.series.filter((x) => !seriales.includes(x.serial)) } : p)),
    );
  };
  const cancelarSeriesDeLinea = () => {
    if (!serieDeLinea) return;
    quitar(serieDeLinea.clave);
    toastError(`${serieDeLinea.nombre} se vende por número de serie: quedó fuera de la venta. Agréguelo otra vez para escoger su serie.`);
    setSeriesDeLineas((ps) => ps.slice(1));
  };
  // Asks an administrator's PIN; true once one was accepted (and kept for the sale).
  const aprobar = async (texto?: string): Promise<boolean> => {
    const pin = await pedirPin(texto);
    if (pin === null) return false;
    pinAprobacion.current = pin;
    return true;
  };

  // True when the line took the quantity (or went away at 0).
  const cambiarCantidad = (clave: number, nueva: number): boolean => {
    const l = carritoRef.current.find((x) => x.clave === clave);
    if (!l) return false;
    if (!(nueva > 0)) {
      quitar(clave);
      return true;
    }
    const f = factorDe(l);
    if (l.series?.length && nueva !== l.cantidad) {
      toastError(`${l.nombre} se vende por número de serie: cada unidad va en su propia línea. Agregue el producto otra vez para escoger otra serie.`);
      return false;
    }
    const disp = l.lote_cantidad_disponible;
    if (l.lote_id !== null && disp !== null && disp > 0 && nueva * f > disp + EPS) {
      toastError(
        `El lote ${l.lote_numero || `#${l.lote_id}`} solo tiene ${disp} unidades disponibles${f > 1 ? ` (máx ${Math.floor(disp / f)} en esta presentación)` : ''}. Para vender más, agregue otra línea con lote diferente o "Sin lote".`,
      );
      return false;
    }
    if (politica !== 'PERMITIR' && !l.exento_stock && !l.combo_seleccion && l.stock_disponible !== null) {
      const otras = carritoRef.current.filter((x) => x.producto_id === l.producto_id && x.clave !== clave).reduce((s, x) => s + x.cantidad * factorDe(x), 0);
      if (otras + nueva * f > l.stock_disponible + EPS) {
        toastError(`Sin stock: ${l.nombre}. Disponible: ${l.stock_disponible}, ya en otras líneas: ${dosDec(otras)}.`);
        return false;
      }
    }
    cambiarLinea(clave, (x) => recalcular({ ...x, cantidad: nueva }));
    return true;
  };

  // Quantities typed in the cart and not yet confirmed (see CampoCantidad).
  const edicionesPendientes = useRef(new Map<number, () => ResultadoEdicion>());
  // Applies them all before the sale is charged, and draws the screen again at
  // once so that the charge sees the cart as the cashier left it. False when
  // one of them was refused: the sale is then not registered.
  const aplicarEdiciones = (): boolean => {
    const pendientes = [...edicionesPendientes.current.values()];
    if (pendientes.length === 0) return true;
    let todas = true;
    flushSync(() => {
      for (const aplicar of pendientes) if (aplicar() === 'rechazada') todas = false;
    });
    if (!todas) toastError('La cantidad escrita en el carrito no se pudo aplicar. Corríjala y vuelva a cobrar: la venta no se registró.');
    return todas;
  };

  const aplicarPrecio = (clave: number, precio: number) => {
    const l = carritoRef.current.find((x) => x.clave === clave);
    if (!l || precio < 0) return;
    const m = l.precio_minimo || 0;
    if (m > 0 && precio < m) {
      toastError(`Precio mínimo de "${l.nombre}": ${dinero(m)}. No se puede bajar de ese valor.`);
      return;
    }
    cambiarLinea(clave, (x) => recalcular({ ...x, precio_unitario: precio }));
  };

  const aplicarDescuento = (clave: number, d: DescuentoLinea | null) => cambiarLinea(clave, (x) => recalcular({ ...x, descuento_dado: d }));
  const guardarInfo = (clave: number, info: string | null) => cambiarLinea(clave, (x) => ({ ...x, info_adicional: info }));
  const cambiarLote = (clave: number, l: LoteProducto) =>
    cambiarLinea(clave, (x) => ({
      ...x,
      lote_id: l.id,
      lote_numero: l.lote ?? null,
      lote_fecha_caducidad: l.fecha_caducidad,
      lote_dias_restantes: diasHasta(l.fecha_caducidad),
      lote_cantidad_disponible: l.cantidad,
    }));

  // A cashier who may neither type a price nor pick a list gets both after an administrator's PIN.
  const abrirPrecio = async (l: LineaCarrito) => {
    let manual = puedeManual;
    if (!puedeManual && !puedeListas) {
      if (!(await aprobar())) return;
      manual = true;
    }
    const precios = l.precios_disponibles.length > 0 ? l.precios_disponibles : ((await leer('obtener_precios_producto', { productoId: l.producto_id })) ?? []);
    setDlgPrecio({ clave: l.clave, precios, manual });
  };

  const abrirDescuento = async (l: LineaCarrito) => {
    if (!puedeDescontar && !(await aprobar('Ingrese el PIN de administrador para aplicar el descuento.'))) return;
    setDlgDescuento(l.clave);
  };

  const abrirEditor = (l: LineaCarrito) => setDlgEditor({ clave: l.clave, precios: l.precios_disponibles });

  const abrirCambioLote = async (l: LineaCarrito) => {
    // When they cannot be read there is nothing to offer.
    const lotes = await leer('listar_lotes_producto', { productoId: l.producto_id });
    if (lotes) setDlgCambiarLote({ clave: l.clave, lotes: lotes.filter((x) => x.cantidad > 0 || x.id === l.lote_id) });
  };

  // A customer with a price list of their own reprices the lines sold by the
  // base unit; a line in a presentation keeps the presentation's price.
  const repreciarParaCliente = async (clienteId: number | null) => {
    const actual = carritoRef.current;
    if (actual.length === 0) return;
    const nuevos = await Promise.all(
      actual.map(async (l) => {
        if (l.unidad_id !== null || factorDe(l) > 1) return l;
        const p = await leer('resolver_precio_producto', { productoId: l.producto_id, clienteId });
        return p === undefined ? l : recalcular({ ...l, precio_unitario: p });
      }),
    );
    const porClave = new Map(nuevos.map((l) => [l.clave, l]));
    setCarrito((c) => c.map((l) => porClave.get(l.clave) ?? l));
  };

  const lineaDe = (clave: number | null | undefined) => carrito.find((l) => l.clave === clave) ?? null;

  return {
    carrito,
    carritoRef,
    setCarrito,
    nuevaClave,
    vaciar,
    quitar,
    cargarDocumento,
    serieDeLinea,
    elegirSeriesDeLinea,
    cancelarSeriesDeLinea,
    cambiarCantidad,
    edicionesPendientes,
    aplicarEdiciones,
    aplicarPrecio,
    aplicarDescuento,
    guardarInfo,
    cambiarLote,
    abrirPrecio,
    abrirDescuento,
    abrirEditor,
    abrirCambioLote,
    repreciarParaCliente,
    lineaDe,
    pinAprobacion,
    dlgPrecio,
    setDlgPrecio,
    dlgDescuento,
    setDlgDescuento,
    dlgEditor,
    setDlgEditor,
    dlgCambiarLote,
    setDlgCambiarLote,
  };
}

export type Carrito = ReturnType<typeof useCarrito>;
