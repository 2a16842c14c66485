// The sale screen: find products (search, scanner, touch grid), build the
// cart, choose the customer and the payment, register the sale and go on to
// the next one.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { guardarConfig, recargarConfig } from '../../api/config';
import {
  actualizarCliente,
  alertasStockBajo,
  aprenderPlacaChofer,
  cambiarAmbienteSri,
  emitirFacturaSri,
  enviarNotificacionSri,
  guardarBorrador,
  guardarChofer,
  guardarCotizacion,
  guardarDireccionCliente,
  guardarGuiaRemision,
  guardarVehiculo,
  imprimirRide,
  imprimirTicket,
  imprimirTicketPdf,
  listarCategorias,
  listarComboComponentes,
  listarComboGrupos,
  listarCuentasBanco,
  listarListasPrecios,
  listarLotesProducto,
  listarUnidadesProducto,
  obtenerCajaAbierta,
  obtenerPreciosProducto,
  obtenerProducto,
  procesarEmailsPendientes,
  registrarVenta,
  resolverPrecioProducto,
  type CategoriaProducto,
  type ComboComponenteVenta,
  type ComboGrupoVenta,
  type CuentaBanco,
  type ListaPrecios,
  type LoteVenta,
  type NuevaVenta,
  type PresentacionVenta,
  type PrecioListaVenta,
  type ProductoBusqueda,
  type ProductoEscaneado,
  type ProductoTactil,
  type VentaCompleta,
} from '../../api/puntoVenta';
import type { Caja, Producto } from '../../api/comandos.gen';
import { esMarcaEncolada } from '../../api/comandos';
import { useSesion } from '../../app/sesion';
import { useEsVisible, usePollingActivo, useRefrescarAlActivar } from '../../app/tabs';
import { mensajeError } from '../../bridge';
import { usePinAdmin } from '../../components/DialogoPinAdmin';
import { Confirmacion as Modal } from '../../components/Dialogo';
import SelectorCliente, { type ClienteElegido } from '../../components/SelectorCliente';
import { useToast } from '../../components/Toast';
import { navegar, useConfig } from '../../store';
import BusquedaProductos, { type BusquedaHandle } from './BusquedaProductos';
import CatalogoTactil from './CatalogoTactil';
import {
  ajustesDescuentoFP,
  descuentoFormaPago,
  diasHasta,
  dinero,
  factorDe,
  importeLinea,
  leerDecimal,
  limpiarMonto,
  lineaParaEnvio,
  montosRapidos,
  recalcular,
  round2,
  totalesDe,
  type DescuentoLinea,
  type LineaCarrito,
  type SeleccionCombo,
} from './carrito';
import { prepararImagenComprobante } from './comprobante';
import {
  CambiarLote,
  Dialogo,
  DialogoDescuento,
  DialogoPrecio,
  EditorLinea,
  SelectorCombo,
  SelectorLote,
  SelectorPresentacion,
  type PresentacionElegida,
} from './Dialogos';
import DocumentosRecientes from './DocumentosRecientes';
import NotaEntrega, { type DatosTransporte } from './NotaEntrega';
import VentaCompletada, { DialogoEmailFactura, estaAutorizada, type EstadoCompletada } from './VentaCompletada';
import './PuntoDeVenta.css';

// What the screen knows of a product when it adds it: a search row or a tile.
interface RegistroProducto {
  id: number;
  nombre: string;
  precio_venta: number;
  iva_porcentaje: number;
  incluye_iva?: boolean | null;
  stock_actual?: number | null;
  precio_lista?: number | null;
  precio_minimo?: number | null;
}

interface LoteElegido {
  lote: LoteVenta | null;
  cantidad: number;
}

interface PagoParte {
  forma_pago: string;
  monto: number;
  banco_id: number | null;
  referencia: string | null;
  comprobante_imagen: string | null;
}

type Metodo = 'EFECTIVO' | 'TRANSFER' | 'TARJETA' | 'CHEQUE' | 'CREDITO';

const EPS = 1e-9;
const PAGO_COLOR: Record<string, string> = { EFECTIVO: '#16a34a', TRANSFER: '#2563eb', CREDITO: '#d97706' };
const PAGO_NOMBRE: Record<string, string> = { EFECTIVO: 'Efectivo', TRANSFER: 'Transfer', CREDITO: 'Fiado', TARJETA: 'Tarjeta', CHEQUE: 'Cheque' };

const esComboTipo = (t?: string | null) => t === 'COMBO_FIJO' || t === 'COMBO_FLEXIBLE';
const dosDec = (x: number) => x.toFixed(2);

// What adding a line reads of the product itself.
type DatosDeLinea = Pick<Producto, 'es_servicio' | 'no_controla_stock' | 'tipo_producto' | 'stock_actual' | 'requiere_caducidad'>;

function politicaDe(v: string | undefined): string {
  return v === 'BLOQUEAR' || v === 'BLOQUEAR_OCULTAR' ? v : 'PERMITIR';
}

export default function PuntoDeVentaPage() {
  const { esAdmin, tienePermiso } = useSesion();
  const { toastExito, toastError, toastWarning } = useToast();
  const config = useConfig();
  const visible = useEsVisible('/pos');
  const [pedirPin, dialogoPin] = usePinAdmin();

  // ------------------------------------------------------------ settings
  const politica = politicaDe(config.stock_negativo_modo);
  const regimen = config.regimen;
  const tipoPorDefecto = regimen !== undefined && regimen !== 'RIMPE_POPULAR' ? 'FACTURA' : 'NOTA_VENTA';
  const facturacion = config.sri_modulo_activo === '1' && config.sri_certificado_cargado === '1';
  const modoPdf = config.ticket_usar_pdf === '1';
  const tarjetaVisible = config.forma_pago_tarjeta_activa !== '0';
  const chequeVisible = config.forma_pago_cheque_activa === '1' || esAdmin;
  const requiereReferencia = config.transferencia_requiere_referencia === '1';
  const requiereComprobante = config.transferencia_requiere_comprobante === '1';
  // The invoicing environment and its confirmation come from the shared
  // settings: a change made on the settings screen (which asks for the
  // confirmation again) holds here at once.
  const ambiente = config.sri_ambiente ?? null;
  const ambienteConfirmado = config.sri_ambiente_confirmado === '1';
  const ajustesDesc = useMemo(() => ajustesDescuentoFP(config), [config]);
  const puedeListas = esAdmin || tienePermiso('cambiar_lista_precio');
  const puedeManual = tienePermiso('editar_precio');
  const puedeDescontar = esAdmin || tienePermiso('aplicar_descuentos');

  // ------------------------------------------------------------ state
  const [caja, setCaja] = useState<Caja | null>(null);
  const [cargandoCaja, setCargandoCaja] = useState(true);
  const [carrito, setCarritoEstado] = useState<LineaCarrito[]>([]);
  const carritoRef = useRef<LineaCarrito[]>([]);
  const [panelCerrado, setPanelCerrado] = useState(false);
  const [texto, setTexto] = useState('');
  const [categorias, setCategorias] = useState<CategoriaProducto[]>([]);
  const [listas, setListas] = useState<ListaPrecios[]>([]);
  const [cuentas, setCuentas] = useState<CuentaBanco[]>([]);
  const [cliente, setCliente] = useState<ClienteElegido | null>(null);
  const [selectorAbierto, setSelectorAbierto] = useState(false);

  const [metodo, setMetodo] = useState<Metodo>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [recibido, setRecibido] = useState('');
  const [cuenta, setCuenta] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const [comprobante, setComprobante] = useState<string | null>(null);
  const [mixto, setMixto] = useState(false);
  const [pagos, setPagos] = useState<PagoParte[]>([]);
  const [agregarPago, setAgregarPago] = useState<{ forma: string; monto: string; cuenta: number | null; referencia: string; comprobante: string | null } | null>(null);
  const [dialogoTransfer, setDialogoTransfer] = useState(false);
  const [imagenGrande, setImagenGrande] = useState<string | null>(null);
  const [tipoDocumento, setTipoDocumento] = useState<string>(tipoPorDefecto);
  const [dialogoAmbiente, setDialogoAmbiente] = useState(false);
  const [cambiandoAmbiente, setCambiandoAmbiente] = useState(false);
  const [cobrando, setCobrando] = useState(false);
  const cobrandoRef = useRef(false);

  const [completada, setCompletada] = useState<EstadoCompletada | null>(null);
  const clienteVentaRef = useRef<ClienteElegido | null>(null);
  const [dialogoEmail, setDialogoEmail] = useState(false);
  const [enviandoEmail, setEnviandoEmail] = useState(false);
  const [confirmarEmision, setConfirmarEmision] = useState(false);

  const [pickPresentacion, setPickPresentacion] = useState<{ rec: RegistroProducto; unidades: PresentacionVenta[] } | null>(null);
  const [pickLote, setPickLote] = useState<{ rec: RegistroProducto; pres: PresentacionElegida | null; combo: SeleccionCombo[] | null; extra: number; lotes: LoteVenta[]; stock: number } | null>(null);
  const [pickCombo, setPickCombo] = useState<{ rec: RegistroProducto; pres: PresentacionElegida | null; grupos: ComboGrupoVenta[]; componentes: ComboComponenteVenta[] } | null>(null);
  const [dlgPrecio, setDlgPrecio] = useState<{ clave: number; precios: PrecioListaVenta[]; manual: boolean } | null>(null);
  const [dlgDescuento, setDlgDescuento] = useState<number | null>(null);
  const [dlgEditor, setDlgEditor] = useState<{ clave: number; precios: PrecioListaVenta[] } | null>(null);
  const [dlgCambiarLote, setDlgCambiarLote] = useState<{ clave: number; lotes: LoteVenta[] } | null>(null);
  const [detalle, setDetalle] = useState<{ p: Producto; componentes: ComboComponenteVenta[] } | null>(null);
  const [recientes, setRecientes] = useState(false);
  const [notaEntrega, setNotaEntrega] = useState(false);
  const [guardandoNota, setGuardandoNota] = useState(false);
  const transporte = useRef({ placa: '', chofer: '' });

  const busqueda = useRef<BusquedaHandle>(null);
  const ultimoAgregado = useRef<{ id: number; t: number } | null>(null);
  const claveSiguiente = useRef(1);

  const setCarrito = useCallback((f: (c: LineaCarrito[]) => LineaCarrito[]) => {
    const n = f(carritoRef.current);
    carritoRef.current = n;
    setCarritoEstado(n);
  }, []);

  // ------------------------------------------------------------ loading
  const cargarCaja = useCallback(() => {
    obtenerCajaAbierta().then(
      (c) => setCaja(c),
      () => setCaja(null),
    ).finally(() => setCargandoCaja(false));
  }, []);
  // The grid reads its own tiles, a page at a time, while the screen is in view.
  const cargarListas = useCallback(() => {
    listarCategorias().then(setCategorias, () => setCategorias([]));
    listarListasPrecios().then((l) => setListas(l.filter((x) => x.activo)), () => setListas([]));
  }, []);

  useEffect(() => {
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    cargarCaja();
    recargarConfig().then(
      (c) => {
        setTipoDocumento(c.regimen !== undefined && c.regimen !== 'RIMPE_POPULAR' ? 'FACTURA' : 'NOTA_VENTA');
        cargarListas();
      },
      () => {},
    );
    listarCuentasBanco().then(
      (l) => {
        setCuentas(l);
        if (l.length > 0) setCuenta((c) => c ?? l[0].id);
      },
      () => {},
    );
    return () => window.clearTimeout(t);
  }, [cargarCaja, cargarListas]);

  // Whenever the screen comes into view (its tab activated again, the next
  // sale begun, the cash session read) the search field takes the focus, so
  // that the next scan lands in it.
  const conCaja = caja !== null;
  useEffect(() => {
    if (!visible || completada) return;
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    return () => window.clearTimeout(t);
  }, [visible, completada, conCaja]);

  // The first activation is the entry itself, which has just loaded all this.
  const activadaAntes = useRef(false);
  useRefrescarAlActivar('/pos', () => {
    if (!activadaAntes.current) {
      activadaAntes.current = true;
      return;
    }
    cargarListas();
    listarCuentasBanco().then(setCuentas, () => {});
    cargarCaja();
  });

  // Queued e-mails go out while the screen is in front.
  usePollingActivo(
    async () => {
      try {
        const r = await procesarEmailsPendientes();
        if (r && r.enviados > 0) toastExito(`${r.enviados} email(s) pendiente(s) enviado(s)`);
      } catch {
        // Retried on the next turn.
      }
    },
    60_000,
    '/pos',
  );

  // ------------------------------------------------------------ totals
  // A mixed payment is mixed mode with at least one part: until the first
  // part is added the sale keeps the chosen method's discount, and the
  // mixed-mode panel says that the first part takes it away.
  const pagoMixto = mixto && pagos.length > 0;
  const metodoClase = credito ? 'CREDITO' : pagoMixto ? 'MIXTO' : metodo;
  const base = useMemo(() => totalesDe(carrito, 0), [carrito]);
  const descFP = useMemo(() => descuentoFormaPago(ajustesDesc, metodoClase, base.subtotal, base.bruto), [ajustesDesc, metodoClase, base]);
  // The discount the single method earns, which a mixed payment loses.
  const descSimple = useMemo(
    () => (mixto && !credito ? descuentoFormaPago(ajustesDesc, metodo, base.subtotal, base.bruto) : null),
    [mixto, credito, ajustesDesc, metodo, base],
  );
  // What a mixed payment adds up to: the total without the method's discount.
  const totalMixto = base.total;
  const totales = useMemo(() => totalesDe(carrito, descFP?.monto ?? 0), [carrito, descFP]);
  const total = totales.total;
  const items = carrito.reduce((s, l) => s + l.cantidad, 0);
  const panelAbierto = carrito.length > 0 && !panelCerrado;

  useEffect(() => {
    if (carrito.length === 0) setPanelCerrado(false);
  }, [carrito.length]);

  // ------------------------------------------------------------ adding a product
  const precioAlAgregar = async (rec: RegistroProducto, pres: PresentacionElegida | null): Promise<number> => {
    const f = pres && pres.factor > 0 ? pres.factor : 1;
    if (pres && pres.precio > 0) return pres.precio;
    if (rec.precio_lista != null) return f > 1 ? rec.precio_lista * f : rec.precio_lista;
    if (cliente?.lista_precio_id) {
      try {
        const p = await resolverPrecioProducto(rec.id, cliente.id);
        return f > 1 ? p * f : p;
      } catch {
        return rec.precio_venta * f;
      }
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
    const primera = pres === undefined && lote === undefined && combo === undefined;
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
    let unidades: PresentacionVenta[];
    let precios: PrecioListaVenta[];
    if (datos) {
      prod = {
        es_servicio: !!datos.producto.es_servicio,
        no_controla_stock: !!datos.producto.no_controla_stock,
        tipo_producto: datos.tipo_producto,
        stock_actual: datos.producto.stock_actual ?? 0,
        requiere_caducidad: datos.requiere_caducidad,
      };
      unidades = pres === undefined ? datos.unidades : [];
      precios = datos.precios;
    } else {
      [prod, unidades, precios] = await Promise.all([
        obtenerProducto(rec.id).catch(() => null),
        pres === undefined ? listarUnidadesProducto(rec.id).catch(() => [] as PresentacionVenta[]) : Promise.resolve([] as PresentacionVenta[]),
        obtenerPreciosProducto(rec.id).catch(() => [] as PrecioListaVenta[]),
      ]);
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

    let fijos: ComboComponenteVenta[] | null = null;
    if (prod?.tipo_producto === 'COMBO_FLEXIBLE' && !combo) {
      try {
        const [grupos, componentes] = await Promise.all([listarComboGrupos(rec.id), listarComboComponentes(rec.id)]);
        if (grupos.length === 0) {
          toastError('Combo flexible sin grupos configurados. Edite el producto para agregar grupos.');
          return;
        }
        setPickCombo({ rec, pres: presentacion, grupos, componentes });
        soltarBusqueda();
        return;
      } catch {
        // Added without a choice.
      }
    } else if (prod?.tipo_producto === 'COMBO_FIJO') {
      fijos = await listarComboComponentes(rec.id).catch(() => []);
    }

    let elegido = lote;
    if (elegido === undefined && prod?.requiere_caducidad) {
      try {
        const lotes = (await listarLotesProducto(rec.id)).filter((l) => l.cantidad > 0);
        if (lotes.length === 0) {
          toastWarning(`${rec.nombre}: sin lotes registrados. Agregue en Productos.`);
        } else {
          setPickLote({ rec, pres: presentacion, combo: combo ?? null, extra, lotes, stock: prod.stock_actual ?? rec.stock_actual ?? 0 });
          soltarBusqueda();
          return;
        }
      } catch {
        // Added without a batch.
      }
    }

    let precio = await precioAlAgregar(rec, presentacion);
    if (extra > 0) precio += extra;
    const cantidad = elegido?.cantidad ?? 1;
    const l = elegido?.lote ?? null;
    const loteId = l?.id ?? null;
    const unidadId = presentacion?.id ?? null;
    const dias = l ? diasHasta(l.fecha_caducidad) : null;

    const existente = carritoRef.current.find((x) => x.producto_id === rec.id && (x.unidad_id ?? null) === unidadId && (x.lote_id ?? null) === loteId);
    if (existente) {
      const disp = existente.lote_cantidad_disponible;
      if (existente.lote_id !== null && disp !== null && disp > 0 && (existente.cantidad + cantidad) * factorDe(existente) > disp + EPS) {
        const nombreLote = existente.lote_numero || `#${existente.lote_id}`;
        toastError(`El lote ${nombreLote} solo tiene ${disp} unidades disponibles. Ya tienes ${existente.cantidad * factorDe(existente)} en carrito.`);
        listo();
        return;
      }
      setCarrito((c) => c.map((x) => (x.clave === existente.clave ? recalcular({ ...x, cantidad: x.cantidad + cantidad }) : x)));
    } else {
      const nombre = presentacion ? `${rec.nombre} (${presentacion.abreviatura || presentacion.nombre})` : rec.nombre;
      const nueva: LineaCarrito = recalcular({
        clave: claveSiguiente.current++,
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
      });
      setCarrito((c) => [...c, nueva]);
    }
    listo();
    if (l && dias !== null) {
      if (dias < 0) toastWarning(`⚠ Lote ${l.lote ?? ''} esta VENCIDO (hace ${-dias} dias)`);
      else if (dias <= 7) toastWarning(`🕐 Lote ${l.lote ?? ''} vence en ${dias} dia(s)`);
    }
  };

  const desdeBusqueda = (p: ProductoBusqueda, escaneo: boolean, datos?: ProductoEscaneado) =>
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

  const verDetalle = useCallback(
    async (p: ProductoTactil) => {
      try {
        const prod = await obtenerProducto(p.id);
        const componentes = esComboTipo(prod.tipo_producto) ? await listarComboComponentes(p.id).catch(() => []) : [];
        setDetalle({ p: prod, componentes });
      } catch (e) {
        toastError(`Error: ${mensajeError(e)}`);
      }
    },
    [toastError],
  );

  // ------------------------------------------------------------ lines
  // True when the line took the quantity (or went away at 0).
  const cambiarCantidad = (clave: number, nueva: number): boolean => {
    const l = carritoRef.current.find((x) => x.clave === clave);
    if (!l) return false;
    if (!(nueva > 0)) {
      setCarrito((c) => c.filter((x) => x.clave !== clave));
      return true;
    }
    const f = factorDe(l);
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
    setCarrito((c) => c.map((x) => (x.clave === clave ? recalcular({ ...x, cantidad: nueva }) : x)));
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
      toastError(`Precio mínimo de "${l.nombre}": $${dosDec(m)}. No se puede bajar de ese valor.`);
      return;
    }
    setCarrito((c) => c.map((x) => (x.clave === clave ? recalcular({ ...x, precio_unitario: precio }) : x)));
  };

  const cambiarIva = (clave: number, iva: number) => {
    if (!tienePermiso('editar_precio')) {
      toastError('Sin permiso');
      return;
    }
    setCarrito((c) => c.map((x) => (x.clave === clave ? recalcular({ ...x, iva_porcentaje: iva }) : x)));
  };

  const abrirPrecio = async (l: LineaCarrito) => {
    let manual = puedeManual;
    if (!puedeManual && !puedeListas) {
      if (!(await pedirPin())) return;
      manual = true;
    }
    const precios = l.precios_disponibles.length > 0 ? l.precios_disponibles : await obtenerPreciosProducto(l.producto_id).catch(() => []);
    setDlgPrecio({ clave: l.clave, precios, manual });
  };

  const abrirDescuento = async (l: LineaCarrito) => {
    if (!puedeDescontar && !(await pedirPin())) return;
    setDlgDescuento(l.clave);
  };

  const abrirEditor = (l: LineaCarrito) => setDlgEditor({ clave: l.clave, precios: l.precios_disponibles });

  const abrirCambioLote = async (l: LineaCarrito) => {
    try {
      const lotes = (await listarLotesProducto(l.producto_id)).filter((x) => x.cantidad > 0 || x.id === l.lote_id);
      setDlgCambiarLote({ clave: l.clave, lotes });
    } catch {
      // Nothing to offer.
    }
  };

  // ------------------------------------------------------------ customer
  const recalcularPreciosCliente = async (clienteId: number | null) => {
    const actual = carritoRef.current;
    if (actual.length === 0) return;
    const nuevos = await Promise.all(
      actual.map(async (l) => {
        if (l.unidad_id !== null || factorDe(l) > 1) return l;
        try {
          const p = await resolverPrecioProducto(l.producto_id, clienteId);
          return recalcular({ ...l, precio_unitario: p });
        } catch {
          return l;
        }
      }),
    );
    const porClave = new Map(nuevos.map((l) => [l.clave, l]));
    setCarrito((c) => c.map((l) => porClave.get(l.clave) ?? l));
  };

  const elegirCliente = (c: ClienteElegido | null, repreciar = true) => {
    setCliente(c);
    setSelectorAbierto(false);
    if (repreciar) void recalcularPreciosCliente(c?.id ?? null);
  };

  const clienteIdentificado = cliente !== null && cliente.id !== 1;

  // ------------------------------------------------------------ payment
  const elegirMetodo = (m: Metodo) => {
    setCredito(false);
    setMetodo(m);
    if (m === 'TRANSFER') {
      if (cuenta === null && cuentas.length > 0) setCuenta(cuentas[0].id);
    } else if (m === 'TARJETA' || m === 'CHEQUE') {
      setCuenta(null);
      setComprobante(null);
    }
  };

  const alternarFiado = () => {
    if (credito) {
      setCredito(false);
      setMetodo('EFECTIVO');
    } else {
      setCredito(true);
      setMetodo('CREDITO');
      setCuenta(null);
      setReferencia('');
      setComprobante(null);
    }
  };

  const sumaPagos = pagos.reduce((s, p) => s + p.monto, 0);
  // The parts of a mixed payment are counted against the total they will
  // pay, also before the first one is added (when the discount still shows).
  const restanteMixto = round2(totalMixto - sumaPagos);
  const recibidoNum = round2(leerDecimal(recibido));
  const cambio = recibidoNum - total;
  const efectivoSimple = !mixto && !credito && metodo === 'EFECTIVO';
  const puedeCobrar =
    carrito.length > 0 && !cobrando && !(credito && !cliente) && !(mixto && (pagos.length === 0 || Math.abs(sumaPagos - total) > 0.02));

  const reiniciarPago = () => {
    setRecibido('');
    setMetodo('EFECTIVO');
    setCredito(false);
    setCuenta(null);
    setReferencia('');
    setComprobante(null);
    setPagos([]);
    setMixto(false);
  };

  const nuevaVenta = useCallback(() => {
    setCompletada(null);
    setDialogoEmail(false);
    setCarrito(() => []);
    reiniciarPago();
    setCliente(null);
    setTipoDocumento(tipoPorDefecto);
    window.setTimeout(() => busqueda.current?.enfocar(true), 50);
  }, [setCarrito, tipoPorDefecto]);

  const imprimir = (ventaId: number) => (modoPdf ? imprimirTicketPdf(ventaId) : imprimirTicket(ventaId));

  const enviarEmail = async (ventaId: number, email: string, textos: { encolado: string; fallo: (e: string) => string }) => {
    try {
      await enviarNotificacionSri(ventaId, email);
      toastExito(`Email enviado a ${email}`);
    } catch (e) {
      const m = mensajeError(e);
      toastWarning(m.startsWith('ENCOLADO:') ? textos.encolado : textos.fallo(m));
    }
  };

  const marcarAutorizada = (r: { numero_factura?: string | null; clave_acceso?: string | null; numero_autorizacion?: string | null }) =>
    setCompletada((c) =>
      c
        ? {
            ...c,
            emisionFallida: false,
            venta: {
              ...c.venta,
              venta: {
                ...c.venta.venta,
                tipo_documento: 'FACTURA',
                estado_sri: 'AUTORIZADA',
                numero_factura: r.numero_factura ?? c.venta.venta.numero_factura,
                clave_acceso: r.clave_acceso ?? c.venta.venta.clave_acceso,
                autorizacion_sri: r.numero_autorizacion ?? c.venta.venta.autorizacion_sri,
              },
            },
          }
        : c,
    );

  // Sends the sale to the tax authority; true when it came back authorised.
  const emitir = async (ventaId: number): Promise<boolean> => {
    setCompletada((c) => (c ? { ...c, enviandoSri: true } : c));
    try {
      const r = await emitirFacturaSri(ventaId);
      if (r.exito) {
        toastExito('Factura autorizada por el SRI');
        marcarAutorizada(r);
        window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
        return true;
      }
      toastWarning(`SRI: ${r.mensaje ?? ''}`);
      setCompletada((c) => (c ? { ...c, emisionFallida: true } : c));
    } catch (e) {
      toastWarning(`Error enviando al SRI: ${mensajeError(e)}`);
    } finally {
      setCompletada((c) => (c ? { ...c, enviandoSri: false } : c));
    }
    return false;
  };

  const despuesDeRegistrar = async (r: VentaCompleta) => {
    const id = r.venta.id as number;
    const auto = config.auto_imprimir === '1';
    // The ticket goes first: the reloads that other screens start on a sale
    // wait for it (half a second at most), instead of holding the database
    // ahead of it.
    const ticket = auto ? imprimir(id).then(() => {}, () => {}) : Promise.resolve();
    const trasTicket = Promise.race([ticket, new Promise<void>((fin) => window.setTimeout(fin, 500))]);
    const clienteVenta = cliente;
    clienteVentaRef.current = clienteVenta;
    setCompletada({ venta: r, enviandoSri: false, emisionFallida: false });
    setCarrito(() => []);
    reiniciarPago();
    setCliente(null);
    // The completion view takes the grid's place: the next sale's grid reads
    // its tiles again, with the new stock.
    void trasTicket.then(() =>
      window.dispatchEvent(new CustomEvent('zarquentovila:venta-completada', { detail: { ventaId: r.venta.id, total: r.venta.total } })),
    );
    let autorizada = false;
    if (r.venta.tipo_documento === 'FACTURA' && facturacion && config.sri_emision_automatica === '1') {
      autorizada = await emitir(id);
      if (autorizada) {
        const email = clienteVenta?.email?.trim();
        if (email) void enviarEmail(id, email, { encolado: 'Email pendiente, se reintentara automaticamente', fallo: (e) => `No se pudo enviar email: ${e}` });
        else if (clienteVenta && clienteVenta.id !== 1) setDialogoEmail(true);
      }
    }
    if (config.auto_imprimir_sri === '1' && autorizada) imprimir(id).catch(() => {});
    setTipoDocumento(tipoPorDefecto);
    void trasTicket.then(() =>
      alertasStockBajo().then(
        (l) => {
          if (l.length === 0) return;
          const tres = l.slice(0, 3).map((p) => `${p.nombre} (${p.stock_actual})`).join(', ');
          toastWarning(`Stock bajo: ${tres}${l.length > 3 ? ` y ${l.length - 3} mas...` : ''}`);
        },
        () => {},
      ),
    );
  };

  const construirVenta = (recibidoTexto: string): NuevaVenta => {
    const conMixto = pagoMixto;
    const simpleTransfer = !conMixto && !credito && metodo === 'TRANSFER';
    const conReferencia = !conMixto && !credito && (metodo === 'TRANSFER' || metodo === 'TARJETA' || metodo === 'CHEQUE');
    const venta: NuevaVenta = {
      cliente_id: cliente?.id ?? 1,
      items: carrito.map((l) => ({
        ...lineaParaEnvio(l),
        unidad_id: l.unidad_id,
        unidad_nombre: l.unidad_nombre,
        factor_unidad: l.factor_unidad,
        lote_id: l.lote_id,
        combo_seleccion: l.combo_seleccion,
      })),
      forma_pago: conMixto ? 'MIXTO' : credito ? 'CREDITO' : metodo,
      monto_recibido: conMixto ? total : credito ? 0 : round2(leerDecimal(recibidoTexto)),
      descuento: descFP?.monto ?? 0,
      tipo_documento: tipoDocumento,
      es_fiado: conMixto ? false : credito,
      banco_id: simpleTransfer ? cuenta : null,
      referencia_pago: conReferencia ? referencia.trim() || null : null,
      comprobante_imagen: simpleTransfer ? comprobante : null,
    };
    if (descFP) venta.observacion = descFP.etiqueta;
    if (conMixto) venta.pagos = pagos;
    return venta;
  };

  const cobrarVenta = async (recibidoTexto = recibido) => {
    if (cobrandoRef.current) return;
    if (carrito.length === 0 || (credito && !cliente) || (mixto && pagos.length === 0)) return;
    if (!caja) {
      toastError('Debe abrir la caja antes de realizar ventas');
      return;
    }
    if (!mixto && !credito && metodo === 'TRANSFER') {
      if (cuenta === null && cuentas.length > 0) return toastError('Seleccione una cuenta bancaria para la transferencia');
      if (requiereReferencia && !referencia.trim()) return toastError('El numero de referencia es obligatorio para transferencias');
      if (requiereComprobante && !comprobante) return toastError('El comprobante de transferencia es obligatorio');
    }
    if (tipoDocumento === 'FACTURA' && facturacion && !ambienteConfirmado) {
      setDialogoAmbiente(true);
      return;
    }
    if (pagoMixto) {
      if (Math.abs(sumaPagos - total) > 0.02)
        return toastError(`La suma de pagos ($${dosDec(sumaPagos)}) no coincide con el total ($${dosDec(total)})`);
      if (pagos.some((p) => p.forma_pago === 'CREDITO') && !clienteIdentificado)
        return toastError('Para pago mixto con CREDITO seleccione un cliente identificado');
    }
    // Cash that does not cover the sale is refused here: the change is never negative.
    if (efectivoSimple) {
      const r = round2(leerDecimal(recibidoTexto));
      if (r > 0 && r < total) {
        toastError(`Monto recibido ($${dosDec(r)}) es menor al total ($${dosDec(total)}). Diferencia: $${dosDec(total - r)}.`);
        return;
      }
    }
    cobrandoRef.current = true;
    setCobrando(true);
    try {
      const r = await registrarVenta(construirVenta(recibidoTexto));
      if (esMarcaEncolada(r)) {
        toastWarning('Venta guardada sin conexión; se enviará al servidor al reconectar');
        nuevaVenta();
        return;
      }
      await despuesDeRegistrar(r);
    } catch (e) {
      toastError(`Error al registrar venta: ${mensajeError(e)}`);
    } finally {
      cobrandoRef.current = false;
      setCobrando(false);
    }
  };

  const montoExacto = () => {
    if (carrito.length === 0 || credito || mixto || metodo !== 'EFECTIVO') return;
    const t = dosDec(total);
    setRecibido(t);
    window.setTimeout(() => void cobrarVenta(t), 100);
  };

  // ------------------------------------------------------------ documents
  const ventaDocumento = (): NuevaVenta => ({
    cliente_id: cliente?.id ?? 1,
    items: carrito.map(lineaParaEnvio),
    forma_pago: credito ? 'CREDITO' : metodo,
    monto_recibido: 0,
    descuento: 0,
    tipo_documento: tipoDocumento,
    es_fiado: false,
  });

  const guardarDocumento = async (tipo: 'borrador' | 'cotizacion') => {
    if (carritoRef.current.length === 0) return;
    try {
      if (tipo === 'borrador') {
        await guardarBorrador(ventaDocumento());
        toastExito('Borrador guardado');
      } else {
        const r = await guardarCotizacion(ventaDocumento());
        toastExito(`Cotizacion ${r.venta.numero} creada`);
      }
      setCarrito(() => []);
      setRecibido('');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const abrirNotaEntrega = () => {
    if (carritoRef.current.length === 0) return;
    setNotaEntrega(true);
  };

  const crearNotaEntrega = async (d: DatosTransporte) => {
    if (carrito.length === 0) return;
    if (!clienteIdentificado || !cliente) {
      toastError('La nota de entrega no puede ser a Consumidor Final. Seleccione un cliente.');
      return;
    }
    setGuardandoNota(true);
    const limpio = (t: string) => (t.trim() === '' ? null : t.trim());
    try {
      const r = await guardarGuiaRemision({
        ...ventaDocumento(),
        guia_placa: limpio(d.placa),
        guia_chofer: limpio(d.chofer),
        guia_transportista: limpio(d.transportista),
        guia_direccion_destino: limpio(d.destino),
      });
      toastExito(`Nota de Entrega ${r.venta.numero} creada (en tránsito). El stock se descuenta al recibir.`);
      const placa = d.placa.trim();
      const chofer = d.chofer.trim();
      if (chofer) guardarChofer(chofer, placa || null).catch(() => {});
      if (placa && chofer) aprenderPlacaChofer(placa, chofer, d.transportista.trim() || undefined).catch(() => {});
      if (placa) guardarVehiculo(placa).catch(() => {});
      const destino = d.destino.trim();
      if (destino && !d.direccionesGuardadas.some((x) => x.direccion === destino)) guardarDireccionCliente(cliente.id, destino).catch(() => {});
      setCarrito(() => []);
      reiniciarPago();
      setCliente(null);
      setNotaEntrega(false);
      transporte.current = { placa: '', chofer: '' };
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
      transporte.current = { placa: d.placa, chofer: d.chofer };
    } finally {
      setGuardandoNota(false);
    }
  };

  const cargarDocumento = (doc: VentaCompleta) => {
    const lineas: LineaCarrito[] = doc.detalles
      .filter((d) => d.producto_id != null)
      .map((d) => {
        const descuento = d.descuento ?? 0;
        return {
          clave: claveSiguiente.current++,
          producto_id: d.producto_id as number,
          nombre: d.nombre_producto ?? '',
          cantidad: d.cantidad ?? 0,
          precio_unitario: d.precio_unitario ?? 0,
          descuento,
          descuento_dado: descuento > 0 ? { modo: 'monto', valor: descuento } : null,
          iva_porcentaje: d.iva_porcentaje ?? 0,
          incluye_iva: false,
          subtotal: d.subtotal ?? 0,
          stock_disponible: 999,
          precio_base: d.precio_unitario ?? 0,
          precio_minimo: 0,
          precios_disponibles: [],
          unidad_id: null,
          unidad_nombre: null,
          factor_unidad: null,
          lote_id: null,
          lote_numero: null,
          lote_fecha_caducidad: null,
          lote_dias_restantes: null,
          lote_cantidad_disponible: null,
          combo_seleccion: null,
          combo_componentes_fijos: null,
          info_adicional: d.info_adicional ?? null,
          exento_stock: false,
        };
      });
    setCarrito(() => lineas);
    const cid = doc.venta.cliente_id;
    if (cid != null && cid !== 1)
      setCliente({ id: cid, nombre: doc.cliente_nombre ?? '', tipo_identificacion: 'CONSUMIDOR_FINAL', activo: true });
    const fp = doc.venta.forma_pago;
    if (fp === 'CREDITO') {
      setCredito(true);
      setMetodo('CREDITO');
    } else {
      setCredito(false);
      setMetodo((['EFECTIVO', 'TRANSFER', 'TARJETA', 'CHEQUE'].includes(fp) ? fp : 'EFECTIVO') as Metodo);
    }
    setTipoDocumento(doc.venta.tipo_documento || tipoPorDefecto);
    setRecibido('');
    setRecientes(false);
  };

  // ------------------------------------------------------------ completion actions
  const imprimirCompletada = async () => {
    if (!completada) return;
    try {
      await imprimir(completada.venta.venta.id as number);
      toastExito(modoPdf ? 'Ticket PDF generado' : 'Ticket impreso');
    } catch (e) {
      toastError(`Error al imprimir: ${mensajeError(e)}`);
    }
  };

  const pasosEmision = async () => {
    if (!completada) return;
    const c = clienteVentaRef.current;
    if (c && c.id !== 1 && !c.email?.trim()) {
      setDialogoEmail(true);
      return;
    }
    const id = completada.venta.venta.id as number;
    if (await emitir(id)) {
      const email = c?.email?.trim();
      if (email) void enviarEmail(id, email, { encolado: 'Email pendiente, se reintentara', fallo: () => 'Email pendiente, se reintentara' });
    }
  };

  const notificar = () => {
    if (!completada) return;
    const email = clienteVentaRef.current?.email?.trim();
    if (!email) {
      setDialogoEmail(true);
      return;
    }
    void enviarEmail(completada.venta.venta.id as number, email, { encolado: 'Email pendiente, se reintentara', fallo: (e) => `Error: ${e}` });
  };

  const enviarDesdeDialogo = async (email: string) => {
    if (!completada) return;
    const id = completada.venta.venta.id as number;
    const textos = {
      encolado: `Email pendiente para ${email}. Se reintentará automáticamente cuando el servicio de correo esté disponible.`,
      fallo: () => `No se pudo enviar email a ${email}. Revise el servicio de correo.`,
    };
    setEnviandoEmail(true);
    try {
      const c = clienteVentaRef.current;
      if (c && c.id !== 1) {
        await actualizarCliente({ ...c, email });
        clienteVentaRef.current = { ...c, email };
      }
      const v = completada.venta.venta;
      if (!estaAutorizada(completada.venta) && (v.tipo_documento === 'FACTURA' || v.tipo_documento === 'NOTA_VENTA')) {
        setDialogoEmail(false);
        if (await emitir(id)) await enviarEmail(id, email, textos);
      } else {
        await enviarEmail(id, email, textos);
        setDialogoEmail(false);
      }
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    } finally {
      setEnviandoEmail(false);
    }
  };

  // ------------------------------------------------------------ window events
  const acciones = useRef({ cobrarVenta, montoExacto, nuevaVenta, guardarDocumento, abrirNotaEntrega, cargarCaja, aplicarEdiciones });
  acciones.current = { cobrarVenta, montoExacto, nuevaVenta, guardarDocumento, abrirNotaEntrega, cargarCaja, aplicarEdiciones };
  // Every way of charging applies the quantities still being typed first;
  // the charge then runs with the screen as it is after them. Both reach the
  // screen's latest functions through `acciones`, so the window's keys can
  // hold the ones of the first drawing.
  const cobrar = (recibidoTexto?: string) => {
    if (!acciones.current.aplicarEdiciones()) return;
    void acciones.current.cobrarVenta(recibidoTexto);
  };
  const exacto = () => {
    if (!acciones.current.aplicarEdiciones()) return;
    acciones.current.montoExacto();
  };
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  useEffect(() => {
    // The keys reach every open screen; only the one in front answers.
    const si = (f: () => void) => () => {
      if (visibleRef.current) f();
    };
    const mapa: [string, () => void][] = [
      ['pos-cobrar', si(() => cobrar())],
      ['pos-monto-exacto', si(() => exacto())],
      ['pos-nueva-venta', si(() => acciones.current.nuevaVenta())],
      ['pos-guardar-borrador', si(() => void acciones.current.guardarDocumento('borrador'))],
      ['pos-guardar-cotizacion', si(() => void acciones.current.guardarDocumento('cotizacion'))],
      ['pos-guardar-guia', si(() => acciones.current.abrirNotaEntrega())],
      ['pos-guia-remision', si(() => acciones.current.abrirNotaEntrega())],
      ['pos-recientes', si(() => setRecientes(true))],
      ['zarquentovila:caja-cambio', () => acciones.current.cargarCaja()],
    ];
    for (const [n, f] of mapa) window.addEventListener(n, f);
    return () => {
      for (const [n, f] of mapa) window.removeEventListener(n, f);
    };
  }, []);

  // ------------------------------------------------------------ views
  if (completada) {
    return (
      <>
        <VentaCompletada
          estado={completada}
          modoPdf={modoPdf}
          facturacionDisponible={facturacion}
          onImprimir={() => void imprimirCompletada()}
          onEmitir={() => (completada.venta.venta.tipo_documento === 'NOTA_VENTA' ? setConfirmarEmision(true) : void pasosEmision())}
          onRide={() =>
            imprimirRide(completada.venta.venta.id as number).then(
              () => toastExito('RIDE abierto'),
              (e) => toastError(`Error RIDE: ${mensajeError(e)}`),
            )
          }
          onNotificar={notificar}
          onNotificarA={() => setDialogoEmail(true)}
          onNuevaVenta={nuevaVenta}
        />
        <Modal
          abierto={confirmarEmision}
          titulo="Emitir Factura SRI"
          mensaje="¿Convertir esta nota de venta en factura electronica y enviarla al SRI? La venta cambiara de tipo Nota de Venta a Factura."
          onCancelar={() => setConfirmarEmision(false)}
          onConfirmar={() => {
            setConfirmarEmision(false);
            void pasosEmision();
          }}
        />
        {dialogoEmail && (
          <DialogoEmailFactura venta={completada.venta} enviando={enviandoEmail} onEnviar={(e) => void enviarDesdeDialogo(e)} onCerrar={() => setDialogoEmail(false)} />
        )}
      </>
    );
  }

  if (!cargandoCaja && !caja) {
    return (
      <div className="pv-pantalla">
        <header className="pv-cabecera">
          <h1>Punto de Venta</h1>
        </header>
        <div className="pv-caja-cerrada" data-testid="caja-cerrada">
          <div className="pv-caja-cerrada-icono">$</div>
          <h2>Caja Cerrada</h2>
          <p>Debe abrir la caja antes de comenzar a vender.</p>
          <button type="button" className="btn btn-primario" onClick={() => navegar('/caja')}>
            Abrir Caja <kbd>F5</kbd>
          </button>
        </div>
      </div>
    );
  }

  const lineaDe = (clave: number | null | undefined) => carrito.find((l) => l.clave === clave) ?? null;
  const lineaPrecio = lineaDe(dlgPrecio?.clave);
  const lineaDescuento = lineaDe(dlgDescuento);
  const lineaEditor = lineaDe(dlgEditor?.clave);
  const lineaLote = lineaDe(dlgCambiarLote?.clave);
  const cuentaElegida = cuentas.find((c) => c.id === cuenta);
  const transferCompleta = cuenta !== null && (!requiereReferencia || referencia.trim() !== '') && (!requiereComprobante || comprobante !== null);
  const mostrarTipoDoc = regimen !== 'RIMPE_POPULAR' || facturacion;

  const controlCliente = (
    <div className="pv-cliente-control">
      {cliente ? (
        <span className="pv-cliente-elegido" data-testid="cliente-elegido">
          <span className="pv-cliente-nombre">{cliente.nombre}</span>
          {cliente.lista_precio_nombre && <span className="pv-tag azul">{cliente.lista_precio_nombre}</span>}
          <button type="button" className="btn-x" aria-label="Quitar cliente" onClick={() => elegirCliente(null)}>
            ×
          </button>
        </span>
      ) : (
        <button type="button" className="btn btn-secundario pv-btn-cliente" onClick={() => setSelectorAbierto(!selectorAbierto)}>
          👤 Consumidor Final
        </button>
      )}
    </div>
  );

  return (
    <div className={`pv-pantalla${panelAbierto ? ' con-carrito' : ''}`}>
      <div className="pv-area">
        <header className="pv-cabecera">
          <h1>Punto de Venta</h1>
          <div className="pv-cabecera-cliente">
            {controlCliente}
            <SelectorCliente abierto={selectorAbierto && !cliente} setAbierto={setSelectorAbierto} onSeleccionar={(c, r) => elegirCliente(c, r)} />
          </div>
        </header>
        <BusquedaProductos
          ref={busqueda}
          texto={texto}
          setTexto={setTexto}
          listaPrecioId={cliente?.lista_precio_id ?? null}
          onAgregar={desdeBusqueda}
          ultimoAgregado={() => ultimoAgregado.current}
        />
        <CatalogoTactil
          categorias={categorias}
          texto={texto}
          politica={politica}
          esAdmin={esAdmin}
          activo={visible}
          onTocar={desdeTile}
          onDetalle={verDetalle}
        />
        <div className="pv-acciones">
          <button type="button" className="btn btn-secundario" onClick={() => void guardarDocumento('borrador')}>
            📝 Borrador
          </button>
          <button type="button" className="btn btn-secundario" onClick={abrirNotaEntrega}>
            🚚 Nota Entrega
          </button>
          <button type="button" className="btn btn-secundario" onClick={() => void guardarDocumento('cotizacion')}>
            📄 Cotización
          </button>
          <button type="button" className="btn btn-secundario" onClick={() => setRecientes(true)}>
            🕘 Recientes
          </button>
        </div>
      </div>

      {carrito.length > 0 && (
        <button
          type="button"
          className={`pv-asa${panelAbierto ? ' abierto' : ''}`}
          aria-label={panelAbierto ? 'Cerrar carrito' : 'Abrir carrito'}
          onClick={() => setPanelCerrado(panelAbierto)}
        >
          {panelAbierto ? '▶' : '◀'}
        </button>
      )}
      <aside className={`pv-carrito${panelAbierto ? ' abierto' : ''}`} aria-label="Carrito" aria-hidden={!panelAbierto}>
        <div className="pv-carrito-cab">
          {cliente ? (
            <span className="pv-cliente-elegido">
              <span className="pv-cliente-nombre">{cliente.nombre}</span>
              <button type="button" className="btn-x" aria-label="Quitar cliente del carrito" onClick={() => elegirCliente(null)}>
                ×
              </button>
            </span>
          ) : (
            <button type="button" className="pv-link" onClick={() => setSelectorAbierto(!selectorAbierto)}>
              Consumidor Final
            </button>
          )}
          <span className="pv-items" data-testid="items">
            Items: {Number(items.toFixed(3))}
          </span>
        </div>
        <div className="pv-lineas">
          {carrito.map((l) => {
            const dias = l.lote_dias_restantes ?? 99;
            return (
              <div key={l.clave} className="pv-linea" data-producto={l.producto_id} data-testid="linea">
                <div className="pv-linea-principal">
                  <button
                    type="button"
                    className="pv-linea-nombre"
                    title={`${l.nombre}${l.unidad_nombre ? ` — ${l.unidad_nombre} (×${l.factor_unidad})` : ''}\nClick para agregar informacion adicional`}
                    onClick={() => abrirEditor(l)}
                  >
                    {l.nombre}
                  </button>
                  {l.factor_unidad !== null && (
                    <span className="pv-tag gris" title={`Presentacion: ${l.unidad_nombre} = ${l.factor_unidad} unidades base`}>
                      ×{l.factor_unidad}
                    </span>
                  )}
                </div>
                {l.lote_id !== null && (
                  <button
                    type="button"
                    className={`pv-chip-lote ${dias < 0 ? 'peligro' : dias <= 7 ? 'aviso' : 'exito'}`}
                    title="Click para cambiar de lote"
                    onClick={() => void abrirCambioLote(l)}
                  >
                    🕐 Lote {l.lote_numero || `#${l.lote_id}`} ·{' '}
                    {l.lote_dias_restantes !== null && (l.lote_dias_restantes < 0 ? `Vencido (${-l.lote_dias_restantes}d)` : `Vence en ${l.lote_dias_restantes}d`)} <u>cambiar</u>
                  </button>
                )}
                {l.info_adicional && <div className="pv-linea-info">{l.info_adicional}</div>}
                {l.combo_seleccion?.map((s, i) => (
                  <div key={i} className="pv-linea-combo">
                    🍽 {s.nombre || `Producto #${s.producto_hijo_id}`} × {s.cantidad}
                  </div>
                ))}
                {l.combo_componentes_fijos && l.combo_componentes_fijos.length > 0 && (
                  <div className="pv-linea-combo">
                    🎁 Incluye:
                    {l.combo_componentes_fijos.map((k, i) => (
                      <div key={i}>
                        + {k.hijo_nombre} × {Number.isInteger(k.cantidad) ? k.cantidad * l.cantidad : (k.cantidad * l.cantidad).toFixed(2)}
                      </div>
                    ))}
                  </div>
                )}
                <div className="pv-linea-controles">
                  <button
                    type="button"
                    className={`pv-linea-precio${puedeManual || puedeListas ? ' editable' : ''}`}
                    title="Click para cambiar precio o lista de precios"
                    onClick={() => void abrirPrecio(l)}
                  >
                    {dinero(l.precio_unitario)}
                  </button>
                  <select className="pv-linea-iva" aria-label="IVA" value={l.iva_porcentaje} onChange={(e) => cambiarIva(l.clave, Number(e.target.value))}>
                    <option value={0}>0%</option>
                    <option value={15}>15%</option>
                    {l.iva_porcentaje !== 0 && l.iva_porcentaje !== 15 && <option value={l.iva_porcentaje}>{l.iva_porcentaje}%</option>}
                  </select>
                  <button
                    type="button"
                    className={`pv-linea-desc${l.descuento > 0 ? ' activo' : ''}`}
                    title={
                      puedeDescontar
                        ? l.descuento > 0
                          ? `Descuento aplicado: $${dosDec(l.descuento)}`
                          : 'Aplicar descuento'
                        : 'Sin permiso para aplicar descuentos (requiere PIN admin)'
                    }
                    onClick={() => void abrirDescuento(l)}
                  >
                    %
                  </button>
                  <div className="pv-cantidad">
                    <button type="button" aria-label="Menos" onClick={() => cambiarCantidad(l.clave, l.cantidad - 1)}>
                      -
                    </button>
                    <CampoCantidad
                      clave={l.clave}
                      valor={l.cantidad}
                      nombre={l.nombre}
                      pendientes={edicionesPendientes.current}
                      onCambiar={(n) => cambiarCantidad(l.clave, n)}
                      onListo={() => busqueda.current?.enfocar()}
                    />
                    <button type="button" aria-label="Más" onClick={() => cambiarCantidad(l.clave, l.cantidad + 1)}>
                      +
                    </button>
                  </div>
                  <ImporteLinea linea={l} />
                  <button type="button" className="pv-linea-quitar" title="Eliminar" aria-label={`Eliminar ${l.nombre}`} onClick={() => setCarrito((c) => c.filter((x) => x.clave !== l.clave))}>
                    ×
                  </button>
                </div>
              </div>
            );
          })}
        </div>

        <div className="pv-totales">
          <div className="pv-fila pv-fila-doble">
            <span>
              Subtotal: <b data-testid="subtotal">{dinero(totales.subtotal)}</b>
            </span>
            {totales.iva > 0 && (
              <span>
                IVA: <b data-testid="iva">{dinero(totales.iva)}</b>
              </span>
            )}
          </div>
          {descFP && (
            <>
              <div className="pv-fila tenue">
                <span>Total bruto:</span>
                <s data-testid="total-bruto">{dinero(totales.bruto)}</s>
              </div>
              <div className="pv-fila exito">
                <span>✨ {descFP.etiqueta}</span>
                <span>-{dinero(descFP.monto)}</span>
              </div>
            </>
          )}
          <div className={`pv-total${descFP ? ' con-descuento' : ''}`}>
            <span>TOTAL:</span>
            <span data-testid="total">{dinero(total)}</span>
          </div>
        </div>

        <div className="pv-pago">
          {mostrarTipoDoc && (
            <div className="pv-tipo-doc">
              <span className="pv-etiqueta">
                Tipo documento {regimen === 'RIMPE_POPULAR' && <small>(Factura opcional en RIMPE Popular)</small>}
              </span>
              <div className="pv-segmentado pv-segmentado-chico">
                <button type="button" className={tipoDocumento === 'NOTA_VENTA' ? 'activo' : ''} onClick={() => setTipoDocumento('NOTA_VENTA')}>
                  Nota Venta
                </button>
                <button type="button" className={tipoDocumento === 'FACTURA' ? 'activo' : ''} onClick={() => setTipoDocumento('FACTURA')}>
                  Factura
                </button>
              </div>
              {tipoDocumento === 'FACTURA' && facturacion && ambiente && (
                <small className="pv-ambiente">
                  Ambiente: <b className={ambiente === 'produccion' ? 'peligro' : 'primario'}>· {ambiente.toUpperCase()}</b>
                  {!ambienteConfirmado && <span className="aviso"> (sin confirmar)</span>}
                </small>
              )}
            </div>
          )}

          <div className="pv-forma-cab">
            <span className="pv-etiqueta">{mixto ? 'Pagos mixtos' : 'Forma de pago'}</span>
            <button
              type="button"
              className="pv-link"
              title={mixto ? 'Volver a un solo metodo de pago' : 'Combinar varios metodos (ej: efectivo + transferencia + credito)'}
              onClick={() => {
                if (mixto) setPagos([]);
                else setCredito(false);
                setMixto(!mixto);
              }}
            >
              {mixto ? '← Pago simple' : '+ Pago mixto'}
            </button>
          </div>

          {!mixto && (
            <>
              <div className="pv-metodos">
                <button type="button" className={`pv-metodo efectivo${metodo === 'EFECTIVO' && !credito ? ' activo' : ''}`} onClick={() => elegirMetodo('EFECTIVO')}>
                  Efectivo
                </button>
                <button type="button" className={`pv-metodo transfer${metodo === 'TRANSFER' && !credito ? ' activo' : ''}`} onClick={() => elegirMetodo('TRANSFER')}>
                  Transferencia
                </button>
                {tarjetaVisible && (
                  <button type="button" className={`pv-metodo tarjeta${metodo === 'TARJETA' && !credito ? ' activo' : ''}`} onClick={() => elegirMetodo('TARJETA')}>
                    Tarjeta
                  </button>
                )}
                <button type="button" className={`pv-metodo credito${credito ? ' activo' : ''}`} onClick={alternarFiado}>
                  Fiado
                </button>
                {chequeVisible && (
                  <button type="button" className={`pv-metodo cheque${metodo === 'CHEQUE' && !credito ? ' activo' : ''}`} onClick={() => elegirMetodo('CHEQUE')}>
                    Cheque
                  </button>
                )}
              </div>
              {!credito && (metodo === 'TARJETA' || metodo === 'CHEQUE') && (
                <input
                  className="pv-campo"
                  placeholder={metodo === 'TARJETA' ? 'Referencia / voucher (opcional)' : 'N° de cheque / banco'}
                  value={referencia}
                  onChange={(e) => setReferencia(e.target.value)}
                />
              )}
              {!credito && metodo === 'TRANSFER' && (
                <button type="button" className="pv-resumen-transfer" onClick={() => setDialogoTransfer(true)}>
                  <span className={transferCompleta ? 'exito' : 'aviso'}>{transferCompleta ? '✓ Detalles transferencia' : '⚠ Faltan detalles transfer'}</span>
                  <small>
                    {cuentaElegida?.nombre ?? 'Sin cuenta'}
                    {referencia.trim() ? ` · ref: ${referencia.trim()}` : ''}
                    {comprobante ? ' · 📎' : ''} Editar →
                  </small>
                </button>
              )}
              {efectivoSimple && (
                <div className="pv-efectivo">
                  <div className="pv-efectivo-cab">
                    <label className="pv-etiqueta" htmlFor="pv-recibido">
                      Monto recibido
                    </label>
                    {recibido !== '' &&
                      (cambio >= 0 ? (
                        <span className="pv-cambio" data-testid="cambio">
                          Cambio: <b>{dinero(cambio)}</b>
                        </span>
                      ) : (
                        recibidoNum > 0 && (
                          <span className="pv-falta" data-testid="falta">
                            Falta: <b>{dinero(-cambio)}</b>
                          </span>
                        )
                      ))}
                  </div>
                  <div className="pv-efectivo-fila">
                    <div className="pv-efectivo-campo">
                      <input
                        id="pv-recibido"
                        inputMode="decimal"
                        placeholder="0.00"
                        autoComplete="off"
                        value={recibido}
                        onChange={(e) => setRecibido(limpiarMonto(e.target.value))}
                        onKeyDown={(e) => {
                          if (e.key === 'Enter') {
                            e.preventDefault();
                            cobrar();
                          }
                        }}
                      />
                      <div className="pv-rapidos">
                        {montosRapidos(total).map((m) => (
                          <button key={m} type="button" title={`Cliente paga $${dosDec(m)} - cambio $${dosDec(m - total)}`} onClick={() => setRecibido(dosDec(m))}>
                            ${m}
                          </button>
                        ))}
                      </div>
                    </div>
                    <button type="button" className="btn btn-secundario pv-exacto" title="Monto exacto - presione F8" disabled={carrito.length === 0} onClick={exacto}>
                      Exacto <kbd>F8</kbd>
                    </button>
                  </div>
                </div>
              )}
              {credito && (
                <div className="pv-caja-aviso">
                  Se registrara como cuenta por cobrar{cliente ? ` a ${cliente.nombre}` : '. Seleccione un cliente arriba.'}
                </div>
              )}
            </>
          )}

          {mixto && (
            <div className="pv-mixto">
              {descSimple && (
                <div className="pv-texto-ayuda" data-testid="mixto-sin-descuento">
                  {pagos.length === 0
                    ? `El pago mixto no tiene descuento por forma de pago: al agregar el primer pago se quita el descuento (${descSimple.etiqueta.replace(/^Descuento /, '')}) y el total pasa a ${dinero(totalMixto)}.`
                    : `El pago mixto no tiene descuento por forma de pago (${descSimple.etiqueta.replace(/^Descuento /, '')}). Para aplicarlo, cobre con un solo método.`}
                </div>
              )}
              {pagos.length === 0 && <div className="pv-texto-ayuda">Sin pagos. Agregue al menos uno.</div>}
              {pagos.map((p, i) => (
                <div key={i} className="pv-pago-parte">
                  <span style={{ color: PAGO_COLOR[p.forma_pago] ?? '#64748b' }}>{PAGO_NOMBRE[p.forma_pago] ?? p.forma_pago}</span>
                  {p.referencia && <small>{p.referencia}</small>}
                  <b>{dinero(p.monto)}</b>
                  <button type="button" className="btn-x" title="Quitar pago" onClick={() => setPagos(pagos.filter((_, j) => j !== i))}>
                    ×
                  </button>
                </div>
              ))}
              <div className="pv-fila">
                <span>Pagado:</span>
                <span>
                  {dinero(sumaPagos)} de {dinero(totalMixto)}
                </span>
              </div>
              {Math.abs(restanteMixto) > 0.01 ? (
                <div className={`pv-fila ${restanteMixto > 0 ? 'aviso' : 'peligro'}`} data-testid="mixto-falta">
                  <span>{restanteMixto > 0 ? 'Falta:' : 'Excede por:'}</span>
                  <span>{dinero(Math.abs(restanteMixto))}</span>
                </div>
              ) : (
                <div className="pv-fila exito">✓ Pago completo</div>
              )}
              <div className="pv-mixto-botones">
                {(['EFECTIVO', 'TRANSFER', 'CREDITO'] as const).map((f) => (
                  <button
                    key={f}
                    type="button"
                    className="btn btn-secundario pv-btn-chico"
                    onClick={() =>
                      setAgregarPago({ forma: f, monto: restanteMixto > 0 ? dosDec(restanteMixto) : '', cuenta: f === 'TRANSFER' ? (cuentas[0]?.id ?? null) : null, referencia: '', comprobante: null })
                    }
                  >
                    + {f === 'EFECTIVO' ? 'Efectivo' : f === 'TRANSFER' ? 'Transfer' : 'Fiado'}
                  </button>
                ))}
              </div>
            </div>
          )}

        </div>
        <div className="pv-carrito-pie">
          <button type="button" className="pv-cobrar" data-action="cobrar" disabled={!puedeCobrar} onClick={() => cobrar()}>
            <span>{mixto ? 'Cobrar mixto' : credito ? 'Credito' : 'Cobrar'}</span>
            <span className="pv-cobrar-total">{dinero(total)}</span>
            <kbd>F9</kbd>
          </button>
        </div>
      </aside>

      {/* ---------------------------------------------------------- dialogs */}
      {dialogoPin}
      {pickPresentacion && (
        <SelectorPresentacion
          nombre={pickPresentacion.rec.nombre}
          precioUnidad={pickPresentacion.rec.precio_lista ?? pickPresentacion.rec.precio_venta}
          presentaciones={pickPresentacion.unidades}
          onCerrar={() => setPickPresentacion(null)}
          onElegir={(p) => {
            const rec = pickPresentacion.rec;
            setPickPresentacion(null);
            void agregarAlCarrito(rec, p);
          }}
        />
      )}
      {pickLote && (
        <SelectorLote
          nombre={pickLote.rec.nombre}
          unidad={pickLote.pres?.nombre ?? ''}
          stockTotal={pickLote.stock}
          lotes={pickLote.lotes}
          onCerrar={() => setPickLote(null)}
          onElegir={(l, q) => {
            const p = pickLote;
            setPickLote(null);
            void agregarAlCarrito(p.rec, p.pres, { lote: l, cantidad: q }, p.combo, p.extra);
          }}
          onSinLote={(q) => {
            const p = pickLote;
            setPickLote(null);
            void agregarAlCarrito(p.rec, p.pres, { lote: null, cantidad: q }, p.combo, p.extra);
          }}
        />
      )}
      {pickCombo && (
        <SelectorCombo
          nombre={pickCombo.rec.nombre}
          base={pickCombo.rec.precio_lista ?? pickCombo.rec.precio_venta ?? 0}
          grupos={pickCombo.grupos}
          componentes={pickCombo.componentes}
          onCerrar={() => setPickCombo(null)}
          onAgregar={(sel, extras) => {
            const p = pickCombo;
            setPickCombo(null);
            void agregarAlCarrito(p.rec, p.pres, undefined, sel, extras);
          }}
        />
      )}
      {dlgPrecio && lineaPrecio && (
        <DialogoPrecio
          linea={lineaPrecio}
          listas={listas}
          precios={dlgPrecio.precios}
          puedeListas={puedeListas}
          puedeManual={dlgPrecio.manual}
          onInvalido={() => toastError('Precio inválido')}
          onAplicar={(p) => {
            aplicarPrecio(dlgPrecio.clave, p);
            setDlgPrecio(null);
          }}
          onCerrar={() => setDlgPrecio(null)}
        />
      )}
      {lineaDescuento && (
        <DialogoDescuento
          linea={lineaDescuento}
          onCerrar={() => setDlgDescuento(null)}
          onAplicar={(d: DescuentoLinea | null) => {
            setCarrito((c) => c.map((x) => (x.clave === lineaDescuento.clave ? recalcular({ ...x, descuento_dado: d }) : x)));
            setDlgDescuento(null);
          }}
        />
      )}
      {dlgEditor && lineaEditor && (
        <EditorLinea
          linea={lineaEditor}
          listas={listas}
          precios={dlgEditor.precios}
          puedeListas={puedeListas}
          puedeManual={puedeManual}
          onPrecio={(p) => aplicarPrecio(dlgEditor.clave, p)}
          onGuardar={(info) => {
            setCarrito((c) => c.map((x) => (x.clave === dlgEditor.clave ? { ...x, info_adicional: info } : x)));
            setDlgEditor(null);
          }}
          onCerrar={() => setDlgEditor(null)}
        />
      )}
      {dlgCambiarLote && lineaLote && (
        <CambiarLote
          linea={lineaLote}
          lotes={dlgCambiarLote.lotes}
          onCerrar={() => setDlgCambiarLote(null)}
          onElegir={(l) => {
            setCarrito((c) =>
              c.map((x) =>
                x.clave === dlgCambiarLote.clave
                  ? {
                      ...x,
                      lote_id: l.id,
                      lote_numero: l.lote ?? null,
                      lote_fecha_caducidad: l.fecha_caducidad,
                      lote_dias_restantes: diasHasta(l.fecha_caducidad),
                      lote_cantidad_disponible: l.cantidad,
                    }
                  : x,
              ),
            );
            setDlgCambiarLote(null);
          }}
        />
      )}
      {detalle && <DetalleProducto detalle={detalle} onCerrar={() => setDetalle(null)} />}
      {recientes && <DocumentosRecientes modoPdf={modoPdf} onCargar={(d) => cargarDocumento(d)} onCerrar={() => setRecientes(false)} />}
      {notaEntrega && (
        <NotaEntrega
          inicial={transporte.current}
          clienteId={clienteIdentificado && cliente ? cliente.id : null}
          clienteNombre={cliente?.nombre ?? null}
          clienteDireccion={cliente?.direccion ?? ''}
          lineas={carrito.length}
          total={total}
          guardando={guardandoNota}
          onCrear={(d) => void crearNotaEntrega(d)}
          onCerrar={() => setNotaEntrega(false)}
        />
      )}
      {dialogoTransfer && (
        <Dialogo titulo="🏦 Detalles de transferencia" onCerrar={() => setDialogoTransfer(false)} pie={<button type="button" className="btn btn-primario" onClick={() => setDialogoTransfer(false)}>Listo</button>}>
          {cuentas.length === 0 ? (
            <div className="pv-caja-aviso">⚠ No hay cuentas bancarias registradas. Vaya a Configuración → Cuentas Bancarias para crear una.</div>
          ) : (
            <>
              <label className="campo">
                <span>Cuenta destino *</span>
                <select value={cuenta ?? ''} onChange={(e) => setCuenta(e.target.value ? Number(e.target.value) : null)}>
                  <option value="">Seleccionar cuenta...</option>
                  {cuentas.map((c) => (
                    <option key={c.id} value={c.id}>
                      {c.nombre}
                      {c.numero_cuenta ? ` - ${c.numero_cuenta}` : ''}
                    </option>
                  ))}
                </select>
              </label>
              <label className="campo">
                <span>
                  Nro. referencia {requiereReferencia && <b className="peligro">*</b>}
                </span>
                <input placeholder="000123456" value={referencia} onChange={(e) => setReferencia(e.target.value)} />
              </label>
              <label className="campo">
                <span>
                  Comprobante {requiereComprobante && <b className="peligro">*</b>}
                </span>
                <input
                  type="file"
                  accept="image/*"
                  onChange={async (e) => {
                    const f = e.target.files?.[0];
                    if (!f) return;
                    try {
                      setComprobante(await prepararImagenComprobante(f));
                    } catch {
                      toastError('No se pudo procesar la imagen');
                    }
                  }}
                />
              </label>
              {comprobante && (
                <div className="pv-comprobante">
                  <span className="exito">✓ Cargado</span>
                  <button type="button" className="btn-x" onClick={() => setComprobante(null)}>
                    ×
                  </button>
                  <img src={comprobante} alt="Comprobante" style={{ maxHeight: 200 }} onClick={() => setImagenGrande(comprobante)} />
                  <small>Click para ampliar</small>
                </div>
              )}
            </>
          )}
        </Dialogo>
      )}
      {agregarPago && (
        <Dialogo
          titulo={`Agregar pago: ${agregarPago.forma}`}
          onCerrar={() => setAgregarPago(null)}
          pie={
            <>
              <button type="button" className="btn btn-secundario" onClick={() => setAgregarPago(null)}>
                Cancelar
              </button>
              <button
                type="button"
                className="btn btn-primario"
                onClick={() => {
                  const a = agregarPago;
                  const monto = leerDecimal(a.monto);
                  if (!(monto > 0)) return toastError('Monto debe ser mayor a 0');
                  if (a.forma === 'TRANSFER') {
                    if (a.cuenta === null) return toastError('Seleccione cuenta bancaria');
                    if (requiereReferencia && !a.referencia.trim()) return toastError('La referencia de transferencia es obligatoria');
                    if (requiereComprobante && !a.comprobante) return toastError('El comprobante de transferencia es obligatorio');
                  }
                  const t = a.forma === 'TRANSFER';
                  setPagos([
                    ...pagos,
                    { forma_pago: a.forma, monto, banco_id: t ? a.cuenta : null, referencia: t ? a.referencia.trim() || null : null, comprobante_imagen: t ? a.comprobante : null },
                  ]);
                  setAgregarPago(null);
                }}
              >
                Agregar pago
              </button>
            </>
          }
        >
          <p className="pv-texto-ayuda">
            Total venta: {dinero(totalMixto)} · Ya pagado: {dinero(sumaPagos)} · Falta: <span className="aviso">{dinero(restanteMixto)}</span>
          </p>
          <label className="campo">
            <span>Monto</span>
            <input
              type="number"
              step={0.01}
              min={0}
              autoFocus
              value={agregarPago.monto}
              onChange={(e) => setAgregarPago({ ...agregarPago, monto: e.target.value })}
              onKeyDown={(e) => {
                if (e.key === 'Enter') (e.currentTarget.closest('.pv-dialogo')?.querySelector('.modal-botones .btn-primario') as HTMLButtonElement | null)?.click();
              }}
            />
          </label>
          {agregarPago.forma === 'TRANSFER' && (
            <>
              <label className="campo">
                <span>Cuenta bancaria</span>
                <select value={agregarPago.cuenta ?? ''} onChange={(e) => setAgregarPago({ ...agregarPago, cuenta: e.target.value ? Number(e.target.value) : null })}>
                  <option value="">Seleccione...</option>
                  {cuentas
                    .filter((c) => c.activa !== false)
                    .map((c) => (
                      <option key={c.id} value={c.id}>
                        {c.nombre}
                        {c.tipo_cuenta ? ` (${c.tipo_cuenta})` : ''}
                      </option>
                    ))}
                </select>
              </label>
              <label className="campo">
                <span>Referencia {requiereReferencia && '*'}</span>
                <input placeholder="Nro. comprobante / referencia" value={agregarPago.referencia} onChange={(e) => setAgregarPago({ ...agregarPago, referencia: e.target.value })} />
              </label>
            </>
          )}
          {agregarPago.forma === 'CREDITO' && (
            <div className="pv-caja-aviso">
              Se creara cuenta por cobrar a {cliente?.nombre ?? '...'} por este monto.
              {!clienteIdentificado && <div>⚠ Debe seleccionar un cliente identificado primero</div>}
            </div>
          )}
        </Dialogo>
      )}
      {imagenGrande && (
        <div className="pv-imagen-grande" onClick={() => setImagenGrande(null)}>
          <img src={imagenGrande} alt="Comprobante" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
      {dialogoAmbiente && (
        <Dialogo
          titulo="Confirmar Ambiente SRI"
          onCerrar={() => setDialogoAmbiente(false)}
          pie={
            <>
              <button type="button" className="btn btn-secundario" onClick={() => setDialogoAmbiente(false)}>
                Cancelar
              </button>
              <button
                type="button"
                className="btn btn-primario"
                onClick={async () => {
                  try {
                    await guardarConfig({ sri_ambiente_confirmado: '1' });
                    setDialogoAmbiente(false);
                    toastExito(`Ambiente confirmado: ${(ambiente ?? '').toUpperCase()}`);
                  } catch (e) {
                    toastError(`Error: ${mensajeError(e)}`);
                  }
                }}
              >
                Confirmar y continuar
              </button>
            </>
          }
        >
          <p>Las facturas se enviaran al ambiente:</p>
          {ambiente === 'produccion' ? (
            <div className="pv-caja-peligro">
              <b>PRODUCCION</b>
              <div>Las facturas tendran validez tributaria real</div>
            </div>
          ) : (
            <div className="pv-caja-info">
              <b>PRUEBAS</b>
              <div>Las facturas NO tendran validez tributaria</div>
            </div>
          )}
          <p>
            Cambiar a:{' '}
            <button
              type="button"
              className="btn btn-secundario pv-btn-chico"
              disabled={cambiandoAmbiente}
              onClick={async () => {
                const otro = ambiente === 'produccion' ? 'pruebas' : 'produccion';
                setCambiandoAmbiente(true);
                try {
                  await cambiarAmbienteSri(otro);
                  await recargarConfig().catch(() => {});
                  toastExito(`Ambiente cambiado a ${otro.toUpperCase()}`);
                } catch (e) {
                  toastError(`Error: ${mensajeError(e)}`);
                } finally {
                  setCambiandoAmbiente(false);
                }
              }}
            >
              {cambiandoAmbiente ? 'Cambiando...' : ambiente === 'produccion' ? 'Pruebas' : 'Produccion'}
            </button>
          </p>
        </Dialogo>
      )}
    </div>
  );
}

// The quantity of a line, typed: Enter or leaving the field applies it. While
// a typed quantity waits to be applied, the field leaves its way of applying
// it in `pendientes`, so that charging the sale applies it first (F9 and F8
// do not take the focus away from the field).
type ResultadoEdicion = 'aplicada' | 'rechazada';

function CampoCantidad({
  clave,
  valor,
  nombre,
  pendientes,
  onCambiar,
  onListo,
}: {
  clave: number;
  valor: number;
  nombre: string;
  pendientes: Map<number, () => ResultadoEdicion>;
  onCambiar: (n: number) => boolean;
  onListo: () => void;
}) {
  const [texto, setTextoEstado] = useState<string | null>(null);
  const textoRef = useRef<string | null>(null);
  const setTexto = (t: string | null) => {
    textoRef.current = t;
    setTextoEstado(t);
  };
  const aplicar = (): ResultadoEdicion => {
    const t = textoRef.current;
    if (t === null) return 'aplicada';
    setTexto(null);
    const n = Number.parseFloat(t.replace(',', '.'));
    if (!Number.isFinite(n)) return 'rechazada';
    if (n === valor) return 'aplicada';
    return onCambiar(n) ? 'aplicada' : 'rechazada';
  };
  const aplicarRef = useRef(aplicar);
  aplicarRef.current = aplicar;
  useEffect(() => {
    if (texto === null) {
      pendientes.delete(clave);
      return;
    }
    pendientes.set(clave, () => aplicarRef.current());
    return () => {
      pendientes.delete(clave);
    };
  }, [texto, clave, pendientes]);
  return (
    <input
      className="pv-cantidad-campo"
      inputMode="decimal"
      aria-label={`Cantidad de ${nombre}`}
      value={texto ?? String(valor)}
      onFocus={(e) => e.target.select()}
      onChange={(e) => setTexto(e.target.value)}
      onBlur={() => void aplicar()}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          aplicar();
          onListo();
        } else if (e.key === 'Escape') {
          setTexto(null);
          onListo();
        }
      }}
    />
  );
}

// A line's amount: what it adds to the sale. When that differs from quantity
// × price (a price with VAT goes out as a base and a VAT each rounded to the
// cent) the line says so on hover.
function ImporteLinea({ linea }: { linea: LineaCarrito }) {
  const importe = importeLinea(linea);
  const bruto = linea.subtotal;
  const difiere = Math.abs(importe - bruto) >= 0.005;
  return (
    <span
      className={`pv-linea-subtotal${difiere ? ' ajustado' : ''}`}
      data-testid="importe-linea"
      title={
        difiere
          ? `${linea.cantidad} × ${dinero(linea.precio_unitario)}${linea.descuento > 0 ? ` − ${dinero(linea.descuento)}` : ''} = ${dinero(bruto)}. Se registra como base sin IVA más IVA, cada uno redondeado al centavo: ${dinero(importe)}.`
          : undefined
      }
    >
      {dinero(importe)}
    </span>
  );
}

function DetalleProducto({ detalle, onCerrar }: { detalle: { p: Producto; componentes: ComboComponenteVenta[] }; onCerrar: () => void }) {
  const { p, componentes } = detalle;
  const combo = esComboTipo(p.tipo_producto);
  return (
    <Dialogo
      titulo={`${combo ? '🎁 ' : ''}Detalle del Producto`}
      onCerrar={onCerrar}
      pie={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cerrar
          </button>
          <button
            type="button"
            className="btn btn-primario"
            onClick={() => {
              onCerrar();
              navegar(`/productos?edit=${p.id}`);
            }}
          >
            Editar Producto
          </button>
        </>
      }
    >
      {p.imagen && <img className="pv-detalle-imagen" src={`data:image/png;base64,${p.imagen}`} alt="" />}
      <h3>
        {p.nombre} {p.tipo_producto === 'COMBO_FIJO' && <span className="pv-tag verde">Combo Fijo</span>}
        {p.tipo_producto === 'COMBO_FLEXIBLE' && <span className="pv-tag naranja">Combo Flexible</span>}
      </h3>
      {p.descripcion && <p>{p.descripcion}</p>}
      <div className="pv-resumen-filas">
        <div>
          <span>Código:</span>
          <span>{p.codigo || '-'}</span>
        </div>
        <div>
          <span>Código barras:</span>
          <span>{p.codigo_barras || '-'}</span>
        </div>
        <div>
          <span>Precio venta:</span>
          <span>{dinero(p.precio_venta)}</span>
        </div>
        <div>
          <span>Precio costo:</span>
          <span>{dinero(p.precio_costo)}</span>
        </div>
        {!combo && (
          <>
            <div>
              <span>Stock actual:</span>
              <span className={p.stock_actual <= 0 ? 'peligro' : ''}>{p.stock_actual}</span>
            </div>
            <div>
              <span>Stock mínimo:</span>
              <span>{p.stock_minimo}</span>
            </div>
            <div>
              <span>IVA:</span>
              <span>{p.iva_porcentaje}%</span>
            </div>
            <div>
              <span>Unidad:</span>
              <span>{p.unidad_medida}</span>
            </div>
          </>
        )}
      </div>
      {combo && (
        <div className="pv-editor-seccion">
          <div className="pv-etiqueta">🎁 Componentes del combo ({componentes.length})</div>
          {componentes.length === 0 && <div className="pv-texto-ayuda">Cargando componentes...</div>}
          {componentes.map((k, i) => (
            <div key={i} className="pv-fila">
              <span>
                {k.cantidad}× {k.hijo_nombre}
                {k.hijo_codigo ? ` · ${k.hijo_codigo}` : ''}
              </span>
              <span>{k.hijo_es_servicio ? '🛎 servicio' : `stock: ${k.hijo_stock_actual ?? 0}`}</span>
            </div>
          ))}
        </div>
      )}
    </Dialogo>
  );
}
