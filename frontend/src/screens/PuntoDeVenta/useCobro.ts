// Charging the sale: the checks before it is registered, the registration
// (or its queueing on a client terminal without the server), and what follows
// it: the ticket, the electronic invoice, the next sale and the low-stock alert.
import { useRef } from 'react';
import type { CajaAbierta } from '../../api/comandos.gen';
import { esMarcaEncolada } from '../../api/comandos';
import type { VentaCompleta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import type { ClienteElegido } from '../../components/SelectorCliente';
import { leerDecimal, round2 } from './carrito';
import { dosDec, errorEfectivo, errorMixto, errorTransferencia, ventaParaRegistrar } from './reglasPago';
import type { Carrito } from './useCarrito';
import { idDeVenta, type FacturacionElectronica } from './useFacturacionElectronica';
import type { Pago } from './usePago';

interface Opciones {
  carrito: Carrito;
  pago: Pago;
  fe: FacturacionElectronica;
  cliente: ClienteElegido | null;
  setCliente: (c: ClienteElegido | null) => void;
  caja: CajaAbierta | null;
  tipoDocumento: string;
  setTipoDocumento: (t: string) => void;
  tipoPorDefecto: string;
  config: Record<string, string>;
  facturacion: boolean;
  ambienteConfirmado: boolean;
  modoPdf: boolean;
  requiereReferencia: boolean;
  requiereComprobante: boolean;
  nuevaVenta: () => void;
  toastError: (m: string) => void;
  toastWarning: (m: string) => void;
}

export function useCobro(o: Opciones) {
  const { carrito: c, pago: p, fe, cliente, toastError, toastWarning } = o;
  // The charge runs as one action of its own: `cobrando` for its whole span.
  const cargo = useComando();
  const cobrando = cargo.ocupada;
  // A second charge (a double F9) is dropped while the first is under way.
  const cobrandoRef = useRef(false);
  // The ticket printed as the sale is registered, and the one printed once
  // the tax authority authorises it, are two prints of one sale: each its own call.
  const { ejecutar } = useComando();
  const trasAutorizar = useComando();
  // The cart last charged. A key pressed right after a sale may reach a
  // drawing of the screen from before it (the cart not yet emptied): that
  // cart is this very object, and it is never charged twice.
  const cobradoRef = useRef<unknown>(null);
  // The cash received of a charge stopped to confirm the invoicing environment.
  const recibidoPendiente = useRef<string | undefined>(undefined);
  const clienteIdentificado = cliente !== null && cliente.id !== 1;
  const puedeCobrar = c.carrito.length > 0 && !cobrando && !(p.credito && !cliente) && p.mixtoListo;

  const imprimir = (ventaId: number, avisoError: string, exito?: string, por = ejecutar) =>
    o.modoPdf
      ? por('imprimir_ticket_pdf', { ventaId }, { local: true, avisoError, exito })
      : por('imprimir_ticket', { ventaId }, { local: true, avisoError, exito });

  // Its failure (no printer, no viewer) is told: the cashier hands no ticket otherwise.
  const avisoTicket = () => `No se pudo ${o.modoPdf ? 'abrir' : 'imprimir'} el ticket: `;

  const despuesDeRegistrar = async (r: VentaCompleta) => {
    const id = idDeVenta(r);
    const auto = o.config.auto_imprimir === '1';
    // The ticket goes first: the reloads that other screens start on a sale
    // wait for it (half a second at most), instead of holding the database
    // ahead of it.
    const ticket = auto ? imprimir(id, avisoTicket()).then(() => {}) : Promise.resolve();
    const trasTicket = Promise.race([ticket, new Promise<void>((fin) => window.setTimeout(fin, 500))]);
    const emitirYa = r.venta.tipo_documento === 'FACTURA' && o.facturacion && o.config.sri_emision_automatica === '1';
    const emision = fe.registrada(r, cliente, emitirYa);
    c.vaciar();
    p.reiniciarPago();
    o.setCliente(null);
    // The completion view takes the grid's place: the next sale's grid reads
    // its tiles again, with the new stock.
    void trasTicket.then(() =>
      window.dispatchEvent(new CustomEvent('zarquentovila:venta-completada', { detail: { ventaId: r.venta.id, total: r.venta.total } })),
    );
    const autorizada = await emision;
    if (o.config.auto_imprimir_sri === '1' && autorizada) void imprimir(id, avisoTicket(), undefined, trasAutorizar.ejecutar);
    o.setTipoDocumento(o.tipoPorDefecto);
    void trasTicket.then(async () => {
      const r = await ejecutar('alertas_stock_bajo', {}, { avisoError: null });
      if (!r.ok || r.datos.total === 0) return;
      const { primeros, total } = r.datos;
      const tres = primeros.slice(0, 3).map((x) => `${x.nombre} (${x.stock_actual})`).join(', ');
      toastWarning(`Stock bajo: ${tres}${total > 3 ? ` y ${total - 3} más...` : ''}`);
    });
  };

  // `ambienteConfirmado` is given by the confirmation dialog, which goes on
  // with the charge it stopped before the screen has read the new setting.
  const cobrarVenta = async (recibidoTexto = p.recibido, ambienteConfirmado = o.ambienteConfirmado) => {
    if (cobrandoRef.current || cobradoRef.current === c.carrito) return;
    if (c.carrito.length === 0 || (p.credito && !cliente) || (p.mixto && p.pagos.length === 0)) return;
    if (!o.caja) {
      toastError('Debe abrir la caja antes de realizar ventas');
      return;
    }
    if (!p.mixto && !p.credito && p.metodo === 'TRANSFER') {
      const falta = errorTransferencia({
        cuenta: p.cuenta,
        hayCuentas: p.cuentas.length > 0,
        referencia: p.referencia,
        comprobante: p.comprobante,
        requiereReferencia: o.requiereReferencia,
        requiereComprobante: o.requiereComprobante,
      });
      if (falta) return toastError(falta);
    }
    if (o.tipoDocumento === 'FACTURA' && o.facturacion && !ambienteConfirmado) {
      recibidoPendiente.current = recibidoTexto;
      fe.setDialogoAmbiente(true);
      return;
    }
    if (p.pagoMixto) {
      const falta = errorMixto(p.pagos, p.total, clienteIdentificado);
      if (falta) return toastError(falta);
    }
    if (p.efectivoSimple) {
      const falta = errorEfectivo(round2(leerDecimal(recibidoTexto)), p.total);
      if (falta) return toastError(falta);
    }
    const venta = ventaParaRegistrar({
      carrito: c.carrito,
      clienteId: cliente?.id ?? null,
      metodo: p.metodo,
      credito: p.credito,
      pagoMixto: p.pagoMixto,
      pagos: p.pagos,
      recibido: recibidoTexto,
      total: p.total,
      descuento: p.descFP,
      tipoDocumento: o.tipoDocumento,
      cuenta: p.cuenta,
      referencia: p.referencia,
      comprobante: p.comprobante,
    });
    const avisoError = 'Error al registrar venta: ';
    cobrandoRef.current = true;
    await cargo.hacer(async () => {
      const registro = await cargo.ejecutar('registrar_venta', { venta, pinSupervisor: c.pinAprobacion.current }, { avisoError });
      if (!registro.ok) return;
      const r = registro.datos;
      cobradoRef.current = c.carrito;
      if (esMarcaEncolada(r)) {
        toastWarning('Venta guardada sin conexión; se enviará al servidor al reconectar');
        o.nuevaVenta();
        return;
      }
      await despuesDeRegistrar(r);
    }, { avisoError });
    cobrandoRef.current = false;
  };

  // F8: the cash received is the total, and the sale is charged.
  const montoExacto = () => {
    if (c.carrito.length === 0 || p.credito || p.mixto || p.metodo !== 'EFECTIVO') return;
    const t = dosDec(p.total);
    p.setRecibido(t);
    window.setTimeout(() => void cobrarVenta(t), 100);
  };

  const imprimirCompletada = async () => {
    if (!fe.completada) return;
    await imprimir(idDeVenta(fe.completada.venta), 'Error al imprimir: ', o.modoPdf ? 'Ticket PDF generado' : 'Ticket impreso');
  };

  const seguirTrasConfirmarAmbiente = () => void cobrarVenta(recibidoPendiente.current ?? p.recibido, true);

  return { cobrando, puedeCobrar, cobrarVenta, montoExacto, imprimirCompletada, seguirTrasConfirmarAmbiente };
}
