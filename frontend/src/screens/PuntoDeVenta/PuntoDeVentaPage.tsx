// The sale screen: find products (search, scanner, touch grid), build the
// cart, choose the customer and the payment, register the sale and go on to
// the next one. What the screen reads, how keys and scans reach it, the
// cart, the payment, the charge, the documents and the electronic invoice
// each live in their own hook, the header and the completed sale in their
// own files; this file puts them together.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { recargarConfig } from '../../api/config';
import type { ProductoTactil } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useSesion } from '../../app/sesion';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { useEsVisible } from '../../app/tabs';
import { usePinAdmin } from '../../components/DialogoPinAdmin';
import type { ClienteElegido } from '../../components/SelectorCliente';
import { useToast } from '../../components/Toast';
import { useConfig } from '../../store';
import BusquedaProductos, { type BusquedaHandle } from './BusquedaProductos';
import CabeceraVenta from './CabeceraVenta';
import CajaCerrada from './CajaCerrada';
import CatalogoTactil from './CatalogoTactil';
import { ajustesDescuentoFP } from './carrito';
import DetalleProducto, { type DatosDetalle } from './DetalleProducto';
import DialogoAmbiente from './DialogoAmbiente';
import DialogosCarrito from './DialogosCarrito';
import { DialogoAgregarPago, DialogoTransferencia } from './DialogosPago';
import DocumentosRecientes from './DocumentosRecientes';
import NotaEntrega from './NotaEntrega';
import PanelCarrito from './PanelCarrito';
import PantallaCompletada from './PantallaCompletada';
import { ventaParaDocumento } from './reglasPago';
import { esComboTipo, useAgregarProducto } from './useAgregarProducto';
import { useCarrito } from './useCarrito';
import { useCobro } from './useCobro';
import { useDocumentos } from './useDocumentos';
import { useEntradaVenta } from './useEntradaVenta';
import { useFacturacionElectronica } from './useFacturacionElectronica';
import { useLecturasVenta } from './useLecturasVenta';
import { usePago } from './usePago';
import { useTeclasVenta } from './useTeclasVenta';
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
  const { caja, cargandoCaja, sinServidor, errorCaja, categorias, listas, recargarCaja } = useLecturasVenta({ recibirCuentas: pago.recibirCuentas, toastExito });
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
  // The grid reads its own tiles, a page at a time, while the screen is in
  // view. The sale's document follows the regime of the settings as they are now.
  useEffect(() => {
    recargarConfig().then(
      (c) => setTipoDocumento(tipoSegunRegimen(c.regimen)),
      () => {},
    );
  }, []);

  const completada = fe.completada;
  useEntradaVenta({ visible, completada: completada !== null, conCaja: caja !== null, busqueda, nuevaVenta, toastError });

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
    recargarCaja,
  });

  // ------------------------------------------------------------ views
  if (completada) {
    return (
      <PantallaCompletada
        completada={completada}
        fe={fe}
        modoPdf={modoPdf}
        facturacion={facturacion}
        onImprimir={() => void cobro.imprimirCompletada()}
        onNuevaVenta={nuevaVenta}
      />
    );
  }

  if (!cargandoCaja && !caja) return <CajaCerrada sinServidor={sinServidor} errorLectura={errorCaja} onReintentar={recargarCaja} />;

  return (
    <div className={`pv-pantalla${panelAbierto ? ' con-carrito' : ''}`}>
      <div className="pv-area">
        <CabeceraVenta cliente={cliente} selectorAbierto={selectorAbierto} setSelectorAbierto={setSelectorAbierto} onElegir={elegirCliente} />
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
          {/* What a client till does not do (its back end says so) is not offered here. */}
          {seHaceEnEstaCaja('guardar_borrador') && (
            <button type="button" className="btn btn-secundario" onClick={() => void docs.guardarDocumento('borrador')}>
              📝 Borrador
            </button>
          )}
          {seHaceEnEstaCaja('guardar_guia_remision') && (
            <button type="button" className="btn btn-secundario" onClick={docs.abrirNotaEntrega}>
              🚚 Nota Entrega
            </button>
          )}
          {seHaceEnEstaCaja('guardar_cotizacion') && (
            <button type="button" className="btn btn-secundario" onClick={() => void docs.guardarDocumento('cotizacion')}>
              📄 Cotización
            </button>
          )}
          {seHaceEnEstaCaja('listar_documentos_recientes') && (
            <button type="button" className="btn btn-secundario" onClick={() => docs.setRecientes(true)}>
              🕘 Recientes
            </button>
          )}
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
