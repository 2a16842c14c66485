// The sale screen: find products (search, scanner, touch grid), build the
// cart, choose the customer and the payment, register the sale and go on to
// the next one. The cart, the payment, the documents and the electronic
// invoice each live in their own hook; this file puts them together.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { recargarConfig } from '../../api/config';
import { guardados } from '../../api/comandos';
import type { ProductoTactil } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useSesion } from '../../app/sesion';
import { useEsVisible, usePollingActivo, useRefrescarAlActivar } from '../../app/tabs';
import { usePinAdmin } from '../../components/DialogoPinAdmin';
import { Confirmacion as Modal } from '../../components/Dialogo';
import SelectorCliente, { type ClienteElegido } from '../../components/SelectorCliente';
import { useToast } from '../../components/Toast';
import { EVENTO_COLA_REENVIADA } from '../../offline';
import { navegar, useConfig } from '../../store';
import BusquedaProductos, { type BusquedaHandle } from './BusquedaProductos';
import CatalogoTactil from './CatalogoTactil';
import { ajustesDescuentoFP } from './carrito';
import DetalleProducto, { type DatosDetalle } from './DetalleProducto';
import DialogoAmbiente from './DialogoAmbiente';
import DialogosCarrito from './DialogosCarrito';
import { DialogoAgregarPago, DialogoTransferencia } from './DialogosPago';
import DocumentosRecientes from './DocumentosRecientes';
import NotaEntrega from './NotaEntrega';
import PanelCarrito from './PanelCarrito';
import { ventaParaDocumento } from './reglasPago';
import { esComboTipo, useAgregarProducto } from './useAgregarProducto';
import { useCarrito } from './useCarrito';
import { useCobro } from './useCobro';
import { useDocumentos } from './useDocumentos';
import { useFacturacionElectronica } from './useFacturacionElectronica';
import { usePago } from './usePago';
import { useEscaner } from './useEscaner';
import { useFocoBusqueda } from './useFocoBusqueda';
import { useTeclasVenta } from './useTeclasVenta';
import VentaCompletada, { DialogoEmailFactura } from './VentaCompletada';
import './PuntoDeVenta.css';

function politicaDe(v: string | undefined): string {
  return v === 'BLOQUEAR' || v === 'BLOQUEAR_OCULTAR' ? v : 'PERMITIR';
}

const tipoSegunRegimen = (regimen: string | undefined) => (regimen !== undefined && regimen !== 'RIMPE_POPULAR' ? 'FACTURA' : 'NOTA_VENTA');

export default function PuntoDeVentaPage() {
  const { esAdmin, tienePermiso, puede } = useSesion();
  const { toastExito, toastError, toastWarning } = useToast();
  const config = useConfig();
  const visible = useEsVisible('/pos');
  const [pedirPin, dialogoPin] = usePinAdmin();

  // ------------------------------------------------------------ settings
  const politica = politicaDe(config.stock_negativo_modo);
  const regimen = config.regimen;
  const tipoPorDefecto = tipoSegunRegimen(regimen);
  const facturacion = config.sri_modulo_activo === '1' && config.sri_certificado_cargado === '1';
  const modoPdf = config.ticket_usar_pdf === '1';
  const requiereReferencia = config.transferencia_requiere_referencia === '1';
  const requiereComprobante = config.transferencia_requiere_comprobante === '1';
  // The invoicing environment and its confirmation come from the shared
  // settings: a change made on the settings screen (which asks for the
  // confirmation again) holds here at once.
  const ambiente = config.sri_ambiente ?? null;
  const ajustesDesc = useMemo(() => ajustesDescuentoFP(config), [config]);
  const permisos = {
    puedeListas: esAdmin || tienePermiso('cambiar_lista_precio'),
    puedeManual: tienePermiso('editar_precio'),
    puedeDescontar: esAdmin || tienePermiso('aplicar_descuentos'),
  };

  // ------------------------------------------------------------ state
  const cajaQ = useComando('obtener_caja_abierta');
  // A failed read shows the register closed, as having none does.
  const caja = cajaQ.error !== null ? null : (cajaQ.datos ?? null);
  const cargandoCaja = cajaQ.datos === undefined && cajaQ.error === null;
  const cuentasQ = useComando('listar_cuentas_banco');
  // The grid's categories and the active price lists; a failed read offers none.
  const categoriasQ = useComando('listar_categorias');
  const listasQ = useComando('listar_listas_precios');
  const categorias = useMemo(() => (categoriasQ.error !== null ? [] : guardados(categoriasQ.datos ?? [])), [categoriasQ.datos, categoriasQ.error]);
  const listas = useMemo(() => (listasQ.error !== null ? [] : (listasQ.datos ?? []).filter((x) => x.activo)), [listasQ.datos, listasQ.error]);
  const [panelCerrado, setPanelCerrado] = useState(false);
  const [texto, setTexto] = useState('');
  const [cliente, setCliente] = useState<ClienteElegido | null>(null);
  const [selectorAbierto, setSelectorAbierto] = useState(false);
  const [tipoDocumento, setTipoDocumento] = useState<string>(tipoPorDefecto);
  const [detalle, setDetalle] = useState<DatosDetalle | null>(null);
  const busqueda = useRef<BusquedaHandle>(null);

  const { ejecutar } = useComando();
  const carrito = useCarrito({ politica, permisos, pedirPin, toastError });
  const agregar = useAgregarProducto({ carrito, politica, cliente, busqueda, toastError, toastWarning });
  const pago = usePago(carrito.carrito, ajustesDesc);
  const fe = useFacturacionElectronica({
    ambiente,
    puedeGuardarConfirmacion: puede('guardar_config'),
    puedeCambiarAmbiente: puede('cambiar_ambiente_sri'),
    toastExito,
    toastWarning,
  });
  // Who may not store the confirmation confirms for this screen only.
  const ambienteConfirmado = config.sri_ambiente_confirmado === '1' || fe.confirmadoAqui;
  const ajustesPago = {
    regimen,
    facturacion,
    ambiente,
    ambienteConfirmado,
    tarjetaVisible: config.forma_pago_tarjeta_activa !== '0',
    chequeVisible: config.forma_pago_cheque_activa === '1' || esAdmin,
    requiereReferencia,
    requiereComprobante,
  };
  const { vaciar } = carrito;
  const { cerrarCompletada } = fe;
  const reiniciarPago = useRef(pago.reiniciarPago);
  reiniciarPago.current = pago.reiniciarPago;
  const nuevaVenta = useCallback(() => {
    cerrarCompletada();
    vaciar();
    reiniciarPago.current();
    setCliente(null);
    setTipoDocumento(tipoPorDefecto);
    window.setTimeout(() => busqueda.current?.enfocar(true), 50);
  }, [cerrarCompletada, vaciar, tipoPorDefecto]);
  const cobro = useCobro({
    carrito,
    pago,
    fe,
    cliente,
    setCliente,
    caja,
    tipoDocumento,
    setTipoDocumento,
    tipoPorDefecto,
    config,
    facturacion,
    ambienteConfirmado,
    modoPdf,
    requiereReferencia,
    requiereComprobante,
    nuevaVenta,
    toastError,
    toastWarning,
  });
  const docs = useDocumentos({
    carrito,
    pago,
    cliente,
    setCliente,
    tipoPorDefecto,
    setTipoDocumento,
    ventaDocumento: () => ventaParaDocumento(carrito.carrito, cliente?.id ?? null, pago.credito, pago.metodo, tipoDocumento),
    toastError,
    alTerminar: () => busqueda.current?.enfocar(),
  });

  // ------------------------------------------------------------ loading
  // The grid reads its own tiles, a page at a time, while the screen is in view.
  useEffect(() => {
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    recargarConfig().then(
      (c) => setTipoDocumento(tipoSegunRegimen(c.regimen)),
      () => {},
    );
    return () => window.clearTimeout(t);
  }, []);

  // The accounts as read; the first read offers the first account for a transfer.
  const { recibirCuentas } = pago;
  const cuentasLeidas = useRef(false);
  useEffect(() => {
    if (cuentasQ.datos === undefined) return;
    recibirCuentas(cuentasQ.datos, !cuentasLeidas.current);
    cuentasLeidas.current = true;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cuentasQ.datos]);

  // Whenever the screen comes into view (its tab activated again, the next
  // sale begun, the cash session read) the search field takes the focus, so
  // that the next scan lands in it.
  const conCaja = caja !== null;
  const completada = fe.completada;
  useEffect(() => {
    if (!visible || completada) return;
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    return () => window.clearTimeout(t);
  }, [visible, completada, conCaja]);

  useFocoBusqueda(visible && !completada, busqueda);

  // A scan typed outside the search field lands in the sale: on the
  // completed sale it begins the next one; over an open dialog it is refused
  // aloud, never added behind it.
  const escaneoPendiente = useRef<string | null>(null);
  useEscaner(visible, (codigo) => {
    if (dialogoAbierto()) {
      toastError(`No se agregó el código ${codigo}: termine o cierre primero el diálogo abierto.`);
    } else if (completada) {
      escaneoPendiente.current = codigo;
      nuevaVenta();
    } else if (busqueda.current) {
      busqueda.current.escanear(codigo);
    } else {
      toastError(`No se agregó el código ${codigo}: debe abrir la caja antes de vender.`);
    }
  });
  useEffect(() => {
    const codigo = escaneoPendiente.current;
    if (completada || codigo === null || !busqueda.current) return;
    escaneoPendiente.current = null;
    busqueda.current.escanear(codigo);
  });

  // The first activation is the entry itself, which has just loaded all this.
  const activadaAntes = useRef(false);
  useRefrescarAlActivar('/pos', () => {
    if (!activadaAntes.current) {
      activadaAntes.current = true;
      return;
    }
    categoriasQ.recargar();
    listasQ.recargar();
    cuentasQ.recargar();
    cajaQ.recargar();
  });
  // A drawer opened without the server is open once the queue reaches it.
  const recargarCaja = cajaQ.recargar;
  useEffect(() => {
    window.addEventListener(EVENTO_COLA_REENVIADA, recargarCaja);
    return () => window.removeEventListener(EVENTO_COLA_REENVIADA, recargarCaja);
  }, [recargarCaja]);

  // Queued e-mails go out while the screen is in front; a failed turn is retried on the next.
  usePollingActivo(
    async () => {
      const r = await ejecutar('procesar_emails_pendientes', {}, { avisoError: null });
      if (r.ok && r.datos && r.datos.enviados > 0) toastExito(`${r.datos.enviados} email(s) pendiente(s) enviado(s)`);
    },
    60_000,
    '/pos',
  );

  const panelAbierto = carrito.carrito.length > 0 && !panelCerrado;
  useEffect(() => {
    if (carrito.carrito.length === 0) setPanelCerrado(false);
  }, [carrito.carrito.length]);

  const verDetalle = useCallback(
    async (p: ProductoTactil) => {
      const prod = await ejecutar('obtener_producto', { id: p.id });
      if (!prod.ok) return;
      // A combo whose parts cannot be read shows none.
      const partes = esComboTipo(prod.datos.tipo_producto) ? await ejecutar('listar_combo_componentes', { productoPadreId: p.id }, { avisoError: null }) : null;
      setDetalle({ p: prod.datos, componentes: partes?.ok ? partes.datos : [] });
    },
    [ejecutar],
  );

  const elegirCliente = (c: ClienteElegido | null, repreciar = true) => {
    setCliente(c);
    setSelectorAbierto(false);
    if (repreciar) void carrito.repreciarParaCliente(c?.id ?? null);
    busqueda.current?.enfocar();
  };

  const { cobrar, exacto } = useTeclasVenta({
    visible,
    carrito,
    cobro,
    nuevaVenta,
    docs,
    recargarCaja: cajaQ.recargar,
  });

  // ------------------------------------------------------------ views
  if (completada) {
    return (
      <>
        <VentaCompletada
          estado={completada}
          modoPdf={modoPdf}
          facturacionDisponible={facturacion}
          onImprimir={() => void cobro.imprimirCompletada()}
          onEmitir={fe.pedirEmision}
          onRide={fe.abrirRide}
          onNotificar={fe.notificar}
          onNotificarA={() => fe.setDialogoEmail(true)}
          onNuevaVenta={nuevaVenta}
        />
        <Modal
          abierto={fe.confirmarEmision}
          titulo="Emitir Factura SRI"
          mensaje="¿Convertir esta nota de venta en factura electronica y enviarla al SRI? La venta cambiara de tipo Nota de Venta a Factura."
          onCancelar={() => fe.setConfirmarEmision(false)}
          onConfirmar={fe.confirmarYEmitir}
        />
        {fe.dialogoEmail && (
          <DialogoEmailFactura venta={completada.venta} enviando={fe.enviandoEmail} onEnviar={(e) => void fe.enviarDesdeDialogo(e)} onCerrar={() => fe.setDialogoEmail(false)} />
        )}
      </>
    );
  }

  if (!cargandoCaja && !caja) return <CajaCerrada />;

  return (
    <div className={`pv-pantalla${panelAbierto ? ' con-carrito' : ''}`}>
      <div className="pv-area">
        <header className="pv-cabecera">
          <h1>Punto de Venta</h1>
          <div className="pv-cabecera-cliente">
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
            <SelectorCliente abierto={selectorAbierto && !cliente} setAbierto={setSelectorAbierto} onSeleccionar={(c, r) => elegirCliente(c, r)} />
          </div>
        </header>
        <BusquedaProductos
          ref={busqueda}
          texto={texto}
          setTexto={setTexto}
          listaPrecioId={cliente?.lista_precio_id ?? null}
          onAgregar={agregar.desdeBusqueda}
          ultimoAgregado={() => agregar.ultimoAgregado.current}
          onNoEncontrado={(t) => toastError(`No hay ningún producto con el código o nombre "${t}".`)}
        />
        <CatalogoTactil categorias={categorias} texto={texto} politica={politica} esAdmin={esAdmin} activo={visible} onTocar={agregar.desdeTile} onDetalle={verDetalle} />
        <div className="pv-acciones">
          <button type="button" className="btn btn-secundario" onClick={() => void docs.guardarDocumento('borrador')}>
            📝 Borrador
          </button>
          <button type="button" className="btn btn-secundario" onClick={docs.abrirNotaEntrega}>
            🚚 Nota Entrega
          </button>
          <button type="button" className="btn btn-secundario" onClick={() => void docs.guardarDocumento('cotizacion')}>
            📄 Cotización
          </button>
          <button type="button" className="btn btn-secundario" onClick={() => docs.setRecientes(true)}>
            🕘 Recientes
          </button>
        </div>
      </div>

      {carrito.carrito.length > 0 && (
        <button
          type="button"
          className={`pv-asa${panelAbierto ? ' abierto' : ''}`}
          aria-label={panelAbierto ? 'Cerrar carrito' : 'Abrir carrito'}
          onClick={() => setPanelCerrado(panelAbierto)}
        >
          {panelAbierto ? '▶' : '◀'}
        </button>
      )}
      <PanelCarrito
        abierto={panelAbierto}
        carrito={carrito}
        pago={pago}
        permisos={permisos}
        ajustes={ajustesPago}
        cliente={cliente}
        onQuitarCliente={() => elegirCliente(null)}
        onElegirCliente={() => setSelectorAbierto(!selectorAbierto)}
        tipoDocumento={tipoDocumento}
        setTipoDocumento={setTipoDocumento}
        puedeCobrar={cobro.puedeCobrar}
        onCobrar={() => cobrar()}
        onExacto={exacto}
        onListo={() => busqueda.current?.enfocar()}
        agregada={agregar.agregada}
      />

      {/* ---------------------------------------------------------- dialogs */}
      {dialogoPin}
      <DialogosCarrito carrito={carrito} agregar={agregar} listas={listas} permisos={permisos} toastError={toastError} />
      {detalle && <DetalleProducto detalle={detalle} onCerrar={() => setDetalle(null)} />}
      {docs.recientes && <DocumentosRecientes modoPdf={modoPdf} onCargar={(d) => docs.cargarDocumento(d)} onCerrar={() => docs.setRecientes(false)} />}
      {docs.notaEntrega && (
        <NotaEntrega
          inicial={docs.transporte.current}
          clienteId={cliente !== null && cliente.id !== 1 ? cliente.id : null}
          clienteNombre={cliente?.nombre ?? null}
          clienteDireccion={cliente?.direccion ?? ''}
          lineas={carrito.carrito.length}
          total={pago.total}
          guardando={docs.guardandoNota}
          onCrear={(d) => void docs.crearNotaEntrega(d)}
          onCerrar={() => docs.setNotaEntrega(false)}
        />
      )}
      {pago.dialogoTransfer && <DialogoTransferencia pago={pago} requiereReferencia={requiereReferencia} requiereComprobante={requiereComprobante} toastError={toastError} />}
      <DialogoAgregarPago pago={pago} cliente={cliente} requiereReferencia={requiereReferencia} requiereComprobante={requiereComprobante} toastError={toastError} />
      {fe.dialogoAmbiente && (
        <DialogoAmbiente
          ambiente={ambiente}
          cambiando={fe.cambiandoAmbiente}
          onConfirmar={() => void fe.confirmarAmbiente().then((ok) => ok && cobro.seguirTrasConfirmarAmbiente())}
          onCambiar={fe.puedeCambiarAmbiente ? () => void fe.cambiarAmbiente() : null}
          onCerrar={() => fe.setDialogoAmbiente(false)}
        />
      )}
    </div>
  );
}

// Whether a dialog of the screen in view is open (screens kept in hidden tabs do not count).
function dialogoAbierto(): boolean {
  return Array.from(document.querySelectorAll('.modal-fondo, .pv-recientes-fondo')).some((el) => !el.closest('[hidden]'));
}

function CajaCerrada() {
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
