// The receivables screen's state and actions. A view that needs a record
// opens once its reading has come (the one before stays on view meanwhile);
// when that first reading fails the notice says why and the view stays shut.
import { useCallback, useEffect, useState } from 'react';
import type { CuentaPorCobrarConCliente, PagoCuenta, PagoPorConfirmar, ResumenDeudor, TotalesRetenciones } from '../../api/comandos.gen';
import { useComando, type Lectura } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { mensajeError } from '../../bridge';
import { elegirArchivo } from '../../components/archivos';
import { dinero } from '../../components/formato';
import { useFormPago } from '../../components/PagoDeCuenta';
import { reducirComprobante } from '../../components/reducirComprobante';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { FORM_VACIO, montosDeRetencion, pagoDeFormulario } from './reglasCobros';

export type Vista = 'resumen' | 'cliente' | 'historial';

const SIN_RETENCIONES: TotalesRetenciones = { cantidad: 0, total: 0, total_renta: 0, total_iva: 0 };
const NINGUNO: ResumenDeudor[] = [];

// A customer's receivables per page; "Ver más" reads the next.
export const CUENTAS_CLIENTE_POR_PAGINA = 100;

// Tells the failure of a view's first reading and shuts the view; a failure
// when it is read again leaves the reply on view.
function useAlFallarAlAbrir(l: Lectura<unknown>, abierta: boolean, cerrar: () => void) {
  const { toastError } = useToast();
  const fallo = abierta && l.datos === undefined && l.error !== null ? l.error : null;
  useEffect(() => {
    if (fallo === null) return;
    toastError(`Error: ${fallo}`);
    cerrar();
  }, [fallo, toastError, cerrar]);
}

export function useCuentas() {
  const { esAdmin, tienePermiso } = useSesion();
  // Who confirms or rejects the payments to accounts awaiting it.
  const confirmaPagos = esAdmin || tienePermiso('ver_pagos_pendientes_admin');
  const { toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [vista, setVista] = useState<Vista>('resumen');
  const [cliente, setCliente] = useState<{ id: number; nombre: string } | null>(null);
  const [cuentaId, setCuentaId] = useState<number | null>(null);
  const [panelAbierto, setPanelAbierto] = useState(false);
  const [verBancos, setVerBancos] = useState(false);
  const [imagenGrande, setImagenGrande] = useState<string | null>(null);
  // Set by a payment: once the customer's receivables are read again, none
  // left takes the person back to the summary.
  const [volverSiSalda, setVolverSiSalda] = useState(false);
  const formPago = useFormPago(FORM_VACIO);
  const cerrarForm = formPago.cerrar;

  const deudoresQ = useComando('resumen_deudores', {}, { avisoError: 'Error: ' });
  // The card simply stays as it was when the count cannot be read.
  const pendientesQ = useComando('contar_pagos_pendientes', {}, { omitir: !confirmaPagos });
  // Without accounts the transfer form offers none.
  const bancosQ = useComando('listar_cuentas_banco');
  const cuentasQ = usePaginas(
    'listar_cuentas_pendientes',
    { clienteId: cliente?.id ?? 0 },
    (c) => ({ despuesCreado: c.cuenta.created_at ?? '', despuesId: c.cuenta.id ?? 0 }),
    CUENTAS_CLIENTE_POR_PAGINA,
    { omitir: cliente === null },
  );
  const detalleQ = useComando('obtener_cuenta_detalle', { id: cuentaId ?? 0 }, { omitir: cuentaId === null });
  const detalle = detalleQ.datos;
  const ventaId = detalle?.cuenta.venta_id ?? 0;
  const retencionesQ = useComando('total_retenciones_venta', { ventaId }, { omitir: !detalle });
  const ventaQ = useComando('obtener_venta', { id: ventaId }, { omitir: !detalle });
  const panelQ = useComando('listar_pagos_pendientes_confirmacion', {}, { omitir: !panelAbierto });
  const pago = useComando();
  const visor = useComando();

  const deudores = deudoresQ.datos ?? NINGUNO;
  const cuentas = cuentasQ.filas;
  const releerDeudores = deudoresQ.recargar;
  const releerPendientes = pendientesQ.recargar;
  const releerBancos = bancosQ.recargar;

  const cargar = useCallback(() => {
    releerDeudores();
    releerBancos();
    releerPendientes();
  }, [releerDeudores, releerBancos, releerPendientes]);
  useRefrescarAlActivar('/cuentas', cargar);

  const cerrarCliente = useCallback(() => {
    setVista('resumen');
    setCliente(null);
  }, []);
  const cerrarHistorial = useCallback(() => {
    setVista('cliente');
    setCuentaId(null);
  }, []);
  const cerrarPanel = useCallback(() => setPanelAbierto(false), []);
  useAlFallarAlAbrir(cuentasQ, cliente !== null, cerrarCliente);
  useAlFallarAlAbrir(detalleQ, cuentaId !== null, cerrarHistorial);
  useAlFallarAlAbrir(panelQ, panelAbierto, cerrarPanel);

  useEffect(() => {
    if (!volverSiSalda || cuentasQ.cargando || !cuentas) return;
    setVolverSiSalda(false);
    if (cuentas.length === 0) cerrarCliente();
  }, [volverSiSalda, cuentasQ.cargando, cuentas, cerrarCliente]);

  // What is on view: a view waits for its record, the one before stays meanwhile.
  const enVista: Vista = vista === 'historial' && detalle ? 'historial' : vista !== 'resumen' && cliente && cuentas ? 'cliente' : 'resumen';

  const verCliente = (d: ResumenDeudor) => {
    if (cliente?.id === d.cliente_id) cuentasQ.recargar();
    setCliente({ id: d.cliente_id, nombre: d.cliente_nombre });
    cerrarForm();
    setVista('cliente');
  };

  const volverAlResumen = () => {
    cerrarCliente();
    releerDeudores();
  };

  const verHistorial = (id: number) => {
    setCuentaId(id);
    setVista('historial');
  };

  const elegirImagen = async () => {
    try {
      const f = await elegirArchivo('.png,.jpg,.jpeg,.webp,image/png,image/jpeg,image/webp');
      if (!f) return;
      const imagen = await reducirComprobante(f);
      formPago.cambiar({ imagen });
    } catch (e) {
      toastError(`Error al seleccionar imagen: ${mensajeError(e)}`);
    }
  };

  const registrar = async (c: CuentaPorCobrarConCliente) => {
    const r = pagoDeFormulario(c.cuenta.id ?? 0, formPago.form);
    if ('falta' in r) {
      toastError(r.falta);
      return;
    }
    const transferencia = r.pago.forma_pago === 'TRANSFERENCIA';
    const hecho = await pago.ejecutar('registrar_pago_cuenta', r, {
      exito: transferencia ? (esAdmin ? 'Transferencia registrada y confirmada' : 'Transferencia registrada - pendiente de confirmación del administrador') : 'Pago registrado',
    });
    if (!hecho.ok) return;
    cerrarForm();
    releerPendientes();
    if (cliente) {
      setVolverSiSalda(true);
      cuentasQ.recargar();
    }
    releerDeudores();
  };

  const decidirEnHistorial = async (p: PagoCuenta, aprobar: boolean) => {
    if (p.id == null) return;
    if (!aprobar && !(await confirmar({ titulo: 'Rechazar pago', mensaje: '¿Rechazar este pago por transferencia?', peligro: true, textoConfirmar: 'Rechazar' }))) return;
    const r = aprobar
      ? await detalleQ.ejecutar('confirmar_pago_cuenta', { pagoId: p.id }, { exito: 'Pago confirmado' })
      : await detalleQ.ejecutar('rechazar_pago_cuenta', { pagoId: p.id, motivo: null }, { exito: 'Pago rechazado' });
    if (!r.ok) return;
    releerDeudores();
    releerPendientes();
  };

  // A payment's voucher picture, fetched when the person opens it. The back
  // end answers it as an image address, or refuses a stored value that is no
  // picture.
  const verComprobante = async (pagoId: number) => {
    const r = await visor.ejecutar('obtener_comprobante_pago', { tipo: 'COBRO_CREDITO', id: pagoId }, { avisoError: 'Error al abrir el comprobante: ', releer: false });
    if (r.ok) setImagenGrande(r.datos);
  };

  const confirmarDesdePanel = async (p: PagoPorConfirmar) => {
    const r = await panelQ.ejecutar('confirmar_pago_cuenta', { pagoId: p.pago_id }, { exito: `Pago de ${dinero(p.monto)} confirmado` });
    if (!r.ok) return;
    releerPendientes();
    releerDeudores();
  };

  const rechazarDesdePanel = async (p: PagoPorConfirmar) => {
    const motivo = await preguntar('Rechazar transferencia', 'Motivo del rechazo (opcional):');
    if (motivo === null) return;
    const r = await panelQ.ejecutar('rechazar_pago_cuenta', { pagoId: p.pago_id, motivo: motivo.trim() || null }, { exito: 'Pago rechazado' });
    if (r.ok) releerPendientes();
  };

  const trasCambioRetenciones = () => {
    if (!detalle?.cuenta.id) return;
    detalleQ.recargar();
    retencionesQ.recargar();
    releerPendientes();
    if (cliente) cuentasQ.recargar();
  };

  return {
    esAdmin,
    confirmaPagos,
    vista: enVista,
    deudores,
    pendientes: Number(pendientesQ.datos) || 0,
    bancos: bancosQ.datos ?? [],
    releerBancos,
    cliente,
    cuentas: cuentas ?? [],
    // What the customer owes on every pending receivable, as the back end adds it up.
    deuda: (cliente && deudores.find((d) => d.cliente_id === cliente.id)?.total_deuda) || 0,
    hayMasCuentas: cuentasQ.hayMas,
    leyendoMasCuentas: cuentasQ.leyendoMas,
    verMasCuentas: cuentasQ.verMas,
    formPago,
    enviandoPago: pago.ocupada,
    detalle,
    // None when they cannot be read.
    retenciones: retencionesQ.error !== null ? SIN_RETENCIONES : (retencionesQ.datos ?? SIN_RETENCIONES),
    montosVenta: ventaQ.datos ? montosDeRetencion(ventaQ.datos.venta) : null,
    panel: panelAbierto ? panelQ.datos : undefined,
    verBancos,
    setVerBancos,
    imagenGrande,
    setImagenGrande,
    dialogo,
    verCliente,
    volverAlResumen,
    verHistorial,
    volverAlCliente: cerrarHistorial,
    elegirImagen,
    registrar,
    decidirEnHistorial,
    verComprobante,
    abrirPanel: () => setPanelAbierto(true),
    cerrarPanel,
    confirmarDesdePanel,
    rechazarDesdePanel,
    trasCambioRetenciones,
  };
}

export type EstadoCuentas = ReturnType<typeof useCuentas>;
