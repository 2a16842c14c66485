// The order panel's state and steps: the order and its split parts as the
// back end has them, which dialog is open, and every action of the service.
// One action runs at a time; a failure is told with the back end's own text
// unless the step says what failed.
import { createElement, useEffect, useRef, useState } from 'react';
import { useComando, useUltimaRespuesta } from '../../api';
import { useCuentasBanco } from '../../api/bancos';
import type { Subcuenta } from '../../api/restaurante';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import type { Cobrada } from './DialogoMesaCobrada';
import { pagoDe, type EleccionPago } from './reglasRestaurante';

// The charge being chosen, with the key that makes its retries safe.
export type Cobro = { tipo: 'pedido'; clave: string } | { tipo: 'parte'; parte: Subcuenta; clave: string };

// A question whose lines are kept as written.
const preformado = (texto: string) => createElement('span', { className: 'texto-preformado' }, texto);

export function claveNueva(): string {
  return globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

// The dialogs the panel opens over itself, one at a time.
export type DialogoPanel = 'selector' | 'unir' | 'dividir' | 'abono' | 'cancelar' | null;

export function usePanelPedido(pedidoId: number, onCerrar: (recargarMapa: boolean) => void) {
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const pedidoC = useComando('rest_obtener_pedido', { id: pedidoId }, { avisoError: 'Error cargando pedido: ' });
  const partesC = useComando('rest_listar_subcuentas', { pedidoId });
  const { ejecutar, hacer, ocupada } = useComando();
  const cuentas = useCuentasBanco();
  const config = useComando('obtener_config').datos;
  const [abierto, setAbierto] = useState<DialogoPanel>(null);
  const [cobro, setCobro] = useState<Cobro | null>(null);
  const [cobrada, setCobrada] = useState<Cobrada | null>(null);
  const cerrarRef = useRef(onCerrar);
  cerrarRef.current = onCerrar;

  // An order that cannot be read is not shown: the map is read again.
  useEffect(() => {
    if (pedidoC.error !== null) cerrarRef.current(true);
  }, [pedidoC.error]);

  const sriDisponible = config?.sri_certificado_cargado === '1' && config?.sri_modulo_activo === '1';
  const comprobanteAuto = config?.rest_comprobante_auto !== '0';
  const requiereReferencia = config?.transferencia_requiere_referencia === '1';

  // The split is shown with the order, both as they were read together:
  // while either is read again (after a part is charged, say) the panel keeps
  // the pair it had, so a part never shows charged beside the steps the order
  // allowed before (its split still offered to be undone). A split that
  // cannot be read is none.
  const leidos = !pedidoC.cargando && !partesC.cargando;
  const juntos = useUltimaRespuesta(leidos ? { detalle: pedidoC.datos, partes: partesC.error !== null ? [] : (partesC.datos ?? []) } : undefined);
  const detalle = juntos?.detalle;
  const partes: Subcuenta[] = juntos?.partes ?? [];
  const listo = detalle !== undefined;
  // Every step starts from the figures shown (a part's charge says whether it
  // frees the table): while they are read again the panel offers none, so a
  // step never starts from the pair it is about to replace.
  const releyendo = listo && !leidos;

  const cargar = () => {
    pedidoC.recargar();
    partesC.recargar();
  };

  // One step of the panel at a time; anything it throws is told after `prefijo`.
  const paso = (pasos: () => Promise<unknown>, prefijo = '') => hacer(pasos, { avisoError: prefijo });

  const quitar = (ids: number[], nombre: string) =>
    paso(async () => {
      const r = await ejecutar('rest_eliminar_item', { itemId: ids[ids.length - 1] }, { avisoError: '', exito: `Quitado: ${nombre}` });
      if (r.ok) cargar();
    });

  const enviarCocina = () =>
    paso(async () => {
      const e = await ejecutar('rest_enviar_cocina', { pedidoId }, { avisoError: '' });
      if (!e.ok) return;
      const n = e.datos.length;
      const ids = e.datos.flatMap((i) => (typeof i.id === 'number' ? [i.id] : []));
      const t = await ejecutar('rest_imprimir_comanda_cocina', { pedidoId, itemsIds: ids }, { avisoError: null });
      if (t.ok) toastExito(`${n} ítem(s) enviado(s) a cocina · ${t.datos}`);
      else toastWarning(`${n} ítem(s) enviado(s), pero la comanda no se imprimió: ${t.error}. Revise la impresora en Configuración → Cocina.`);
      cargar();
    });

  const reimprimirComanda = () =>
    paso(() =>
      ejecutar('rest_imprimir_comanda_cocina', { pedidoId, itemsIds: null }, { avisoError: 'No se pudo reimprimir: ', exito: (t) => `Comanda reimpresa · ${t}` }),
    );

  const pedirCuenta = () =>
    paso(async () => {
      const r = await ejecutar('rest_pedir_cuenta', { pedidoId }, { avisoError: '' });
      if (!r.ok) return;
      const t = await ejecutar('rest_imprimir_pre_cuenta', { pedidoId }, { avisoError: null });
      if (t.ok) toastExito('Cuenta solicitada · Pre-cuenta impresa 🖨');
      else toastWarning(`Cuenta marcada, pero no se pudo imprimir: ${t.error}. Verifique impresora en Configuración.`);
      cargar();
    });

  const reimprimirCuenta = () => paso(() => ejecutar('rest_imprimir_pre_cuenta', { pedidoId }, { avisoError: '', exito: 'Pre-cuenta reimpresa 🖨' }));

  const agregarProductos = async () => {
    if (detalle?.pedido.estado === 'CUENTA_PEDIDA') {
      const si = await confirmar({
        titulo: 'Agregar productos',
        mensaje: preformado('Esta mesa ya pidió la cuenta y la pre-cuenta fue impresa.\nSi agrega más productos, deberá reimprimir la pre-cuenta.\n¿Continuar?'),
      });
      if (!si) return;
    }
    setAbierto('selector');
  };

  const desunir = async (mesaId: number, nombre: string) => {
    const si = await confirmar({ titulo: 'Desunir mesa', mensaje: `¿Liberar la ${nombre} del grupo? Sus ítems quedan en la mesa principal.` });
    if (!si) return;
    await paso(async () => {
      const r = await ejecutar('rest_desunir_mesa', { pedidoId, mesaId }, { avisoError: 'No se pudo desunir: ', exito: `${nombre} liberada del grupo` });
      if (r.ok) cargar();
    }, 'No se pudo desunir: ');
  };

  const cancelarDivision = async () => {
    const si = await confirmar({ titulo: 'Cancelar división', mensaje: '¿Deshacer la división? Volverá a una sola cuenta.' });
    if (!si) return;
    await paso(async () => {
      const r = await ejecutar('rest_cancelar_division', { pedidoId }, { avisoError: '', exito: 'División cancelada' });
      if (r.ok) partesC.recargar();
    });
  };

  const cancelarPedido = () =>
    paso(async () => {
      const r = await ejecutar('rest_cancelar_pedido', { id: pedidoId }, { avisoError: '' });
      if (!r.ok) return;
      setAbierto(null);
      toastExito('Pedido cancelado');
      onCerrar(true);
    });

  // The cash session must be open before money comes in.
  const cajaAbierta = async (): Promise<boolean> => {
    const caja = await ejecutar('obtener_caja_abierta', {}, { avisoError: null });
    if (!caja.ok) {
      toastError('Error verificando caja');
      return false;
    }
    if (!caja.datos) {
      toastError('Debe abrir una caja antes de cobrar');
      return false;
    }
    return true;
  };

  // After the whole order is charged: the receipt, then free the table or
  // keep it with a new order for the same guests.
  const despuesDeCobrar = async (ventaId: number) => {
    if (!detalle) return;
    const p = detalle.pedido;
    if (comprobanteAuto) await ejecutar('imprimir_ticket', { ventaId }, { local: true, avisoError: null });
    const liberar = await confirmar({
      titulo: `¿Liberar la ${detalle.mesa_nombre || 'mesa'}?`,
      mensaje: preformado(
        '• Aceptar = la mesa queda LIBRE.\n• Cancelar = la mesa SIGUE OCUPADA con una cuenta nueva (los comensales pueden seguir pidiendo; si piden factura, se entrega al final).',
      ),
    });
    if (!liberar) {
      await ejecutar(
        'rest_abrir_pedido',
        { mesaId: p.mesa_id, meseroId: p.mesero_id ?? null, meseroNombre: p.mesero_nombre ?? null, comensales: p.comensales || 1 },
        { avisoError: 'Cobrado, pero no se pudo reabrir la mesa: ', exito: 'Mesa sigue ocupada — cuenta nueva abierta' },
      );
    }
    onCerrar(true);
  };

  const cobrarPedido = (e: EleccionPago, clave: string) =>
    paso(async () => {
      if (!(await cajaAbierta())) return;
      const r = await ejecutar('rest_cerrar_pedido', { pedidoId, ...pagoDe(e, clave) }, { avisoError: 'No se pudo cobrar: ' });
      if (!r.ok) return;
      const cobrado = r.datos;
      setCobro(null);
      toastExito(`Venta ${cobrado.venta_numero} registrada`);
      if (!sriDisponible) {
        await despuesDeCobrar(cobrado.venta_id);
        return;
      }
      // The withholdings need the sale's taxed and untaxed parts.
      const v = await ejecutar('obtener_venta', { id: cobrado.venta_id }, { avisoError: null });
      const venta = v.ok ? v.datos : null;
      setCobrada({
        ventaId: cobrado.venta_id,
        numero: cobrado.venta_numero,
        total: cobrado.total,
        subtotal: venta ? venta.venta.subtotal_sin_iva + venta.venta.subtotal_con_iva : cobrado.total,
        iva: venta ? venta.venta.iva : 0,
      });
    });

  const cobrarParte = (parte: Subcuenta, e: EleccionPago, clave: string) =>
    paso(async () => {
      if (!(await cajaAbierta())) return;
      const r = await ejecutar('rest_marcar_subcuenta_cobrada', { subcuentaId: parte.id, ...pagoDe(e, clave) }, { avisoError: 'No se pudo cobrar la sub-cuenta: ' });
      if (!r.ok) return;
      setCobro(null);
      if (r.datos.todas_cobradas) {
        toastExito(`Sub-cuenta ${parte.numero} cobrada · 🎉 Mesa liberada (todas pagadas)`);
        onCerrar(true);
      } else {
        toastExito(`Sub-cuenta ${parte.numero} cobrada · Quedan ${r.datos.pendientes} pendiente(s)`);
        cargar();
      }
    });

  const elegirPago = (e: EleccionPago) => {
    if (!cobro) return;
    void (cobro.tipo === 'parte' ? cobrarParte(cobro.parte, e, cobro.clave) : cobrarPedido(e, cobro.clave));
  };

  // The completion dialog closes into the receipt and the table's fate.
  const cerrarCobrada = () => {
    if (!cobrada) return;
    const id = cobrada.ventaId;
    setCobrada(null);
    void despuesDeCobrar(id);
  };

  return {
    detalle,
    partes,
    listo,
    cuentas,
    requiereReferencia,
    ocupada: ocupada || releyendo,
    abierto,
    setAbierto,
    cobro,
    setCobro,
    cobrada,
    cerrarCobrada,
    elegirPago,
    cargar,
    dialogo,
    quitar,
    enviarCocina,
    reimprimirComanda,
    pedirCuenta,
    reimprimirCuenta,
    agregarProductos,
    desunir,
    cancelarDivision,
    cancelarPedido,
  };
}

export type EstadoPanel = ReturnType<typeof usePanelPedido>;
