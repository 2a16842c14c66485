// Adding a product to the cart, from the search, a scan or a tile: the stock
// check, then the presentation, combo and batch pickers the product calls
// for (a serial number for each unit of a product sold by serial), then its price (the customer's list when there is one), merged into
// the line it already has or as a new line.
import { useCallback, useRef, useState, type RefObject } from 'react';
import { guardados, type Guardado } from '../../api/comandos';
import type { ComboComponente, ComboGrupo, LoteProducto, PrecioListaProducto, Producto, ProductoEscaneado, ProductoResumen, ProductoTactil, SerieDisponible, UnidadProducto } from '../../api/comandos.gen';
import type { ClienteElegido } from '../../components/SelectorCliente';
import type { BusquedaHandle } from './BusquedaProductos';
import { diasHasta, factorDe, recalcular, type LineaCarrito, type SeleccionCombo } from './carrito';
import type { PresentacionElegida } from './Dialogos';
import { dosDec } from './reglasPago';
import { EPS, type Carrito } from './useCarrito';
import { useComando } from '../../api/useComando';

// What the screen knows of a product when it adds it: a search row or a tile.
export interface RegistroProducto {
  id: number;
  nombre: string;
  precio_venta: number;
  iva_porcentaje: number;
  incluye_iva?: boolean | null;
  stock_actual?: number | null;
  precio_lista?: number | null;
  precio_minimo?: number | null;
}

export interface LoteElegido {
  lote: LoteProducto | null;
  cantidad: number;
}

export interface EleccionPresentacion {
  rec: RegistroProducto;
  unidades: UnidadProducto[];
}
export interface EleccionLote {
  rec: RegistroProducto;
  pres: PresentacionElegida | null;
  combo: SeleccionCombo[] | null;
  extra: number;
  lotes: LoteProducto[];
  stock: number;
}
export interface EleccionCombo {
  rec: RegistroProducto;
  pres: PresentacionElegida | null;
  grupos: Guardado<ComboGrupo>[];
  componentes: ComboComponente[];
}

export interface EleccionSerie {
  rec: RegistroProducto;
  pres: PresentacionElegida | null;
  lote: LoteElegido | undefined;
  combo: SeleccionCombo[] | null;
  // The serials to choose: one per base unit of the line.
  unidades: number;
  series: SerieDisponible[];
  // For a combo, the component whose serials are chosen now, those still to
  // choose after it, and the serials already chosen for the ones before.
  componente?: string;
  resto?: SeriesDeComponente[];
  previas?: string[];
  // The price the combo's choices add to the line.
  extra?: number;
}

// A combo's component sold by serial and the units of it the line takes.
interface SeriesDeComponente {
  productoId: number;
  nombre: string;
  unidades: number;
}

export const esComboTipo = (t?: string | null) => t === 'COMBO_FIJO' || t === 'COMBO_FLEXIBLE';

// What adding a line reads of the product itself.
type DatosDeLinea = Pick<Producto, 'es_servicio' | 'no_controla_stock' | 'tipo_producto' | 'stock_actual' | 'requiere_caducidad' | 'requiere_serie'>;

interface Opciones {
  carrito: Carrito;
  politica: string;
  cliente: ClienteElegido | null;
  busqueda: RefObject<BusquedaHandle | null>;
  toastError: (m: string) => void;
  toastWarning: (m: string) => void;
}

export function useAgregarProducto({ carrito: c, politica, cliente, busqueda, toastError, toastWarning }: Opciones) {
  const { carritoRef, setCarrito, nuevaClave } = c;
  const { leer } = useComando();
  const ultimoAgregado = useRef<{ id: number; t: number } | null>(null);
  // The line the last addition went to (a new one, or one that grew), and a
  // count that changes with every addition, so that the cart shows it.
  const [agregada, setAgregada] = useState<{ clave: number; vez: number } | null>(null);
  const senalar = (clave: number) => setAgregada((a) => ({ clave, vez: (a?.vez ?? 0) + 1 }));
  const [pickPresentacion, setPickPresentacion] = useState<EleccionPresentacion | null>(null);
  const [pickLote, setPickLote] = useState<EleccionLote | null>(null);
  const [pickCombo, setPickCombo] = useState<EleccionCombo | null>(null);
  const [pickSerie, setPickSerie] = useState<EleccionSerie | null>(null);

  const precioAlAgregar = async (rec: RegistroProducto, pres: PresentacionElegida | null): Promise<number> => {
    const f = pres && pres.factor > 0 ? pres.factor : 1;
    if (pres && pres.precio > 0) return pres.precio;
    if (rec.precio_lista != null) return f > 1 ? rec.precio_lista * f : rec.precio_lista;
    if (cliente?.lista_precio_id) {
      const p = await leer('resolver_precio_producto', { productoId: rec.id, clienteId: cliente.id });
      if (p === undefined) return rec.precio_venta * f;
      return f > 1 ? p * f : p;
    }
    return rec.precio_venta * f;
  };

  const agregarAlCarrito = async (
    rec: RegistroProducto,
    pres?: PresentacionElegida | null,
    lote?: LoteElegido,
    combo?: SeleccionCombo[] | null,
    extra = 0,
    escaneo = false,
    datos?: ProductoEscaneado,
    desdeLaBusqueda = false,
    series?: string[],
  ) => {
    // The search field is cleared for the next product. One from the search
    // itself left it empty when it was entered, and what is in it now is the
    // next scan, typed while this one was being added: it stays.
    const soltarBusqueda = () => {
      if (!desdeLaBusqueda) busqueda.current?.limpiar();
    };
    const listo = () => {
      soltarBusqueda();
      busqueda.current?.enfocar();
    };
    const primera = pres === undefined && lote === undefined && combo === undefined && series === undefined;
    if (primera && !escaneo) {
      const u = ultimoAgregado.current;
      if (u && u.id === rec.id && Date.now() - u.t < 500) {
        listo();
        return;
      }
    }
    ultimoAgregado.current = { id: rec.id, t: Date.now() };

    // A scan brings what this step reads; otherwise the reads go out together.
    let prod: DatosDeLinea | null;
    let unidades: UnidadProducto[];
    let precios: PrecioListaProducto[];
    if (datos) {
      prod = {
        es_servicio: !!datos.producto.es_servicio,
        no_controla_stock: !!datos.producto.no_controla_stock,
        tipo_producto: datos.tipo_producto,
        stock_actual: datos.producto.stock_actual ?? 0,
        requiere_caducidad: datos.requiere_caducidad,
        requiere_serie: datos.requiere_serie,
      };
      // A code names one unit, the one whose code it is: the product's own
      // code or barcode is its single unit, never a pack to choose.
      unidades = [];
      precios = datos.precios;
    } else {
      const sinUnidades: UnidadProducto[] = [];
      const sinPrecios: PrecioListaProducto[] = [];
      const [p, u, pr] = await Promise.all([
        leer('obtener_producto', { id: rec.id }),
        pres === undefined ? leer('listar_unidades_producto', { productoId: rec.id }) : Promise.resolve(sinUnidades),
        leer('obtener_precios_producto', { productoId: rec.id }),
      ]);
      [prod, unidades, precios] = [p ?? null, u ?? sinUnidades, pr ?? sinPrecios];
    }

    let exento = false;
    if (politica !== 'PERMITIR' && prod) {
      exento = prod.es_servicio || prod.no_controla_stock || esComboTipo(prod.tipo_producto);
      if (!exento) {
        const stock = rec.stock_actual ?? prod.stock_actual ?? 0;
        const enCarrito = carritoRef.current.filter((l) => l.producto_id === rec.id).reduce((s, l) => s + l.cantidad * factorDe(l), 0);
        const agrega = pres && pres.factor > 0 ? pres.factor : 1;
        if (enCarrito + agrega > stock + EPS) {
          toastError(`Sin stock: ${rec.nombre}. Disponible: ${dosDec(Math.max(0, stock - enCarrito))}, ya en carrito: ${dosDec(enCarrito)}.`);
          listo();
          return;
        }
      }
    }

    if (pres === undefined && unidades.length > 0) {
      setPickPresentacion({ rec, unidades });
      soltarBusqueda();
      return;
    }
    const presentacion = pres ?? null;

    let fijos: ComboComponente[] | null = null;
    if (prod?.tipo_producto === 'COMBO_FLEXIBLE' && !combo) {
      const [todos, componentes] = await Promise.all([leer('listar_combo_grupos', { productoPadreId: rec.id }), leer('listar_combo_componentes', { productoPadreId: rec.id })]);
      // When either cannot be read, it is added without a choice.
      if (todos !== undefined && componentes !== undefined) {
        const grupos = guardados(todos);
        if (grupos.length === 0) {
          toastError('Combo flexible sin grupos configurados. Edite el producto para agregar grupos.');
          return;
        }
        setPickCombo({ rec, pres: presentacion, grupos, componentes });
        soltarBusqueda();
        return;
      }
    } else if (prod?.tipo_producto === 'COMBO_FIJO') {
      fijos = (await leer('listar_combo_componentes', { productoPadreId: rec.id })) ?? [];
    }

    const elegido = lote;
    if (elegido === undefined && prod?.requiere_caducidad) {
      // When they cannot be read, it is added without a batch.
      const leidos = await leer('listar_lotes_producto', { productoId: rec.id });
      const lotes = leidos?.filter((l) => l.cantidad > 0);
      if (lotes?.length === 0) {
        toastWarning(`${rec.nombre}: sin lotes registrados. Agregue en Productos.`);
      } else if (lotes) {
        setPickLote({ rec, pres: presentacion, combo: combo ?? null, extra, lotes, stock: prod.stock_actual ?? rec.stock_actual ?? 0 });
        soltarBusqueda();
        return;
      }
    }

    // A combo's components sold by serial leave with their serials too,
    // chosen with the same picker, one component after the other.
    if (series === undefined && esComboTipo(prod?.tipo_producto)) {
      const porUnidad = presentacion && presentacion.factor > 0 ? presentacion.factor : 1;
      const componentes = fijos ?? (combo && combo.length > 0 ? await leer('listar_combo_componentes', { productoPadreId: rec.id }) : []);
      if (componentes === undefined) {
        toastError(`No se pudieron leer los componentes de ${rec.nombre}. Intente de nuevo.`);
        listo();
        return;
      }
      const porSerieDe = new Set(componentes.filter((k) => k.hijo_requiere_serie).map((k) => k.producto_hijo_id));
      const lleva = fijos
        ? fijos.map((k) => ({ id: k.producto_hijo_id, nombre: k.hijo_nombre ?? '', cantidad: k.cantidad }))
        : (combo ?? []).map((k) => ({ id: k.producto_hijo_id, nombre: componentes.find((x) => x.producto_hijo_id === k.producto_hijo_id)?.hijo_nombre ?? k.nombre, cantidad: k.cantidad }));
      const pedir: SeriesDeComponente[] = [];
      for (const k of lleva) {
        if (!porSerieDe.has(k.id)) continue;
        const ya = pedir.find((x) => x.productoId === k.id);
        if (ya) ya.unidades += k.cantidad * porUnidad;
        else pedir.push({ productoId: k.id, nombre: k.nombre, unidades: k.cantidad * porUnidad });
      }
      if (pedir.length > 0) {
        const abierto = await abrirSerieDeComponente({ rec, pres: presentacion, lote: elegido, combo: combo ?? null, unidades: 0, series: [], previas: [], extra }, pedir);
        if (abierto) soltarBusqueda();
        else listo();
        return;
      }
    }

    // A unit sold by serial leaves with its serial: one per base unit, from
    // those still available and not already in the cart.
    const porSerie = !!prod?.requiere_serie;
    if (porSerie && series === undefined) {
      const leidas = await leer('series_disponibles', { productoId: rec.id });
      if (leidas === undefined) {
        toastError(`No se pudieron leer los números de serie disponibles de ${rec.nombre}. Intente de nuevo.`);
        listo();
        return;
      }
      const enCarrito = new Set(carritoRef.current.flatMap((x) => (x.producto_id === rec.id ? (x.series ?? []) : [])));
      const libres = leidas.filter((x) => !enCarrito.has(x.serial));
      if (libres.length === 0) {
        toastError(`${rec.nombre}: no hay números de serie disponibles. Regístrelos en Productos o con una compra.`);
        listo();
        return;
      }
      const porUnidad = presentacion && presentacion.factor > 0 ? presentacion.factor : 1;
      setPickSerie({ rec, pres: presentacion, lote: elegido, combo: combo ?? null, unidades: (elegido?.cantidad ?? 1) * porUnidad, series: libres });
      soltarBusqueda();
      return;
    }

    let precio = await precioAlAgregar(rec, presentacion);
    if (extra > 0) precio += extra;
    const cantidad = elegido?.cantidad ?? 1;
    const l = elegido?.lote ?? null;
    const loteId = l?.id ?? null;
    const unidadId = presentacion?.id ?? null;
    const dias = l ? diasHasta(l.fecha_caducidad) : null;

    // Each unit sold by serial keeps a line of its own, with its serial.
    const existente = porSerie || series?.length ? undefined : carritoRef.current.find((x) => x.producto_id === rec.id && (x.unidad_id ?? null) === unidadId && (x.lote_id ?? null) === loteId);
    if (existente) {
      const disp = existente.lote_cantidad_disponible;
      if (existente.lote_id !== null && disp !== null && disp > 0 && (existente.cantidad + cantidad) * factorDe(existente) > disp + EPS) {
        const nombreLote = existente.lote_numero || `#${existente.lote_id}`;
        toastError(`El lote ${nombreLote} solo tiene ${disp} unidades disponibles. Ya tiene ${existente.cantidad * factorDe(existente)} en carrito.`);
        listo();
        return;
      }
      setCarrito((cs) => cs.map((x) => (x.clave === existente.clave ? recalcular({ ...x, cantidad: x.cantidad + cantidad }) : x)));
      senalar(existente.clave);
    } else {
      const nombre = presentacion ? `${rec.nombre} (${presentacion.abreviatura || presentacion.nombre})` : rec.nombre;
      const nueva: LineaCarrito = recalcular({
        clave: nuevaClave(),
        producto_id: rec.id,
        nombre,
        cantidad,
        precio_unitario: precio,
        descuento: 0,
        descuento_dado: null,
        iva_porcentaje: rec.iva_porcentaje,
        incluye_iva: rec.incluye_iva ?? false,
        subtotal: 0,
        stock_disponible: rec.stock_actual ?? null,
        precio_base: rec.precio_venta,
        precio_minimo: rec.precio_minimo ?? 0,
        precios_disponibles: precios,
        unidad_id: unidadId,
        unidad_nombre: presentacion?.nombre ?? null,
        factor_unidad: presentacion ? presentacion.factor : null,
        lote_id: loteId,
        lote_numero: l?.lote ?? null,
        lote_fecha_caducidad: l?.fecha_caducidad ?? null,
        lote_dias_restantes: dias,
        lote_cantidad_disponible: l?.cantidad ?? null,
        combo_seleccion: combo && combo.length > 0 ? combo : null,
        combo_componentes_fijos: fijos,
        info_adicional: null,
        exento_stock: exento,
        series: series ?? null,
      });
      setCarrito((cs) => [...cs, nueva]);
      senalar(nueva.clave);
    }
    listo();
    if (l && dias !== null) {
      if (dias < 0) toastWarning(`⚠ Lote ${l.lote ?? ''} esta VENCIDO (hace ${-dias} días)`);
      else if (dias <= 7) toastWarning(`🕐 Lote ${l.lote ?? ''} vence en ${dias} día(s)`);
    }
  };

  const desdeBusqueda = (p: ProductoResumen, escaneo: boolean, datos?: ProductoEscaneado) =>
    void agregarAlCarrito(p, undefined, undefined, undefined, 0, escaneo, datos, true);
  const desdeTile = useCallback(
    (p: ProductoTactil) =>
      void agregarAlCarrito({
        id: p.id,
        nombre: p.nombre,
        precio_venta: p.precio_venta,
        iva_porcentaje: p.iva_porcentaje,
        incluye_iva: p.incluye_iva ?? false,
        stock_actual: p.tipo_producto === 'COMBO_FIJO' && p.stock_combo != null ? p.stock_combo : p.stock_actual,
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [politica, cliente],
  );

  // The pickers' choices carry the product on to its next step.
  const elegirPresentacion = (p: PresentacionElegida) => {
    if (!pickPresentacion) return;
    const rec = pickPresentacion.rec;
    setPickPresentacion(null);
    void agregarAlCarrito(rec, p);
  };
  const elegirLote = (lote: LoteProducto | null, cantidad: number) => {
    const p = pickLote;
    if (!p) return;
    setPickLote(null);
    void agregarAlCarrito(p.rec, p.pres, { lote, cantidad }, p.combo, p.extra);
  };
  const elegirCombo = (sel: SeleccionCombo[], extras: number) => {
    const p = pickCombo;
    if (!p) return;
    setPickCombo(null);
    void agregarAlCarrito(p.rec, p.pres, undefined, sel, extras);
  };

  // Opens the picker of the first of `pedir`, a combo's components sold by
  // serial, with its serials still available and not in the cart; false,
  // having said why, when they cannot be read or none is left.
  const abrirSerieDeComponente = async (base: EleccionSerie, pedir: SeriesDeComponente[]): Promise<boolean> => {
    const [k, ...resto] = pedir;
    const leidas = await leer('series_disponibles', { productoId: k.productoId });
    if (leidas === undefined) {
      toastError(`No se pudieron leer los números de serie disponibles de ${k.nombre}. Intente de nuevo.`);
      return false;
    }
    const enCarrito = new Set(carritoRef.current.flatMap((x) => x.series ?? []));
    const libres = leidas.filter((x) => !enCarrito.has(x.serial) && !(base.previas ?? []).includes(x.serial));
    if (libres.length === 0) {
      toastError(`${base.rec.nombre} lleva ${k.nombre}, y no hay números de serie disponibles. Regístrelos en Productos o con una compra.`);
      return false;
    }
    setPickSerie({ ...base, componente: k.nombre, unidades: k.unidades, series: libres, resto });
    return true;
  };

  const elegirSeries = (elegidas: string[]) => {
    const p = pickSerie;
    if (!p) return;
    setPickSerie(null);
    const todas = [...(p.previas ?? []), ...elegidas];
    if (p.resto && p.resto.length > 0) {
      void abrirSerieDeComponente({ ...p, previas: todas }, p.resto);
      return;
    }
    void agregarAlCarrito(p.rec, p.pres, p.lote, p.combo, p.extra ?? 0, false, undefined, false, todas);
  };

  return {
    desdeBusqueda,
    desdeTile,
    ultimoAgregado,
    agregada,
    pickPresentacion,
    setPickPresentacion,
    elegirPresentacion,
    pickLote,
    setPickLote,
    elegirLote,
    pickCombo,
    setPickCombo,
    elegirCombo,
    pickSerie,
    setPickSerie,
    elegirSeries,
  };
}

export type AgregarProducto = ReturnType<typeof useAgregarProducto>;
