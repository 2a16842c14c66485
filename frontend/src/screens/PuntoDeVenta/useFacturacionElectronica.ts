// The electronic invoice of the sale just registered: sending it to the tax
// authority (and again after a failure), its authorisation, the RIDE, the
// e-mail to the customer, and the confirmation of the invoicing environment
// before the first invoice is charged.
import { useRef, useState } from 'react';
import { guardarConfig, recargarConfig } from '../../api/config';
import { useComando } from '../../api/useComando';
import { correoDelCliente, useEnvioFactura } from '../../api/ventas';
import type { VentaCompleta } from '../../api/comandos.gen';
import type { ClienteElegido } from '../../components/SelectorCliente';
import { estaAutorizada, type EstadoCompletada } from './VentaCompletada';

// The id of a registered sale (always present once the back end has stored it).
export const idDeVenta = (v: VentaCompleta): number => v.venta.id ?? 0;

export interface TextosEmail {
  encolado: string;
  fallo: (e: string) => string;
}

interface Opciones {
  ambiente: string | null;
  // Whether the user may store the confirmation for the whole shop, and
  // switch the environment (both are the administrator's).
  puedeGuardarConfirmacion: boolean;
  puedeCambiarAmbiente: boolean;
  toastExito: (m: string) => void;
  toastWarning: (m: string) => void;
}

export function useFacturacionElectronica({ ambiente, puedeGuardarConfirmacion, puedeCambiarAmbiente, toastExito, toastWarning }: Opciones) {
  const [completada, setCompletada] = useState<EstadoCompletada | null>(null);
  // The customer of the sale just registered (the screen's own is cleared for the next sale).
  const clienteVentaRef = useRef<ClienteElegido | null>(null);
  const [dialogoEmail, setDialogoEmail] = useState(false);
  const [confirmarEmision, setConfirmarEmision] = useState(false);
  const [dialogoAmbiente, setDialogoAmbiente] = useState(false);
  const [confirmadoAqui, setConfirmadoAqui] = useState(false);
  const { ejecutar } = useComando();
  // The mail from the dialog, the confirmation of the environment and its
  // change are each one action: their buttons wait for their own.
  const envioDialogo = useComando();
  const enviandoEmail = envioDialogo.ocupada;
  const confirmacion = useComando();
  const cambio = useComando();
  const cambiandoAmbiente = cambio.ocupada;
  const enviarFactura = useEnvioFactura();

  const enviarEmail = async (ventaId: number, email: string, textos: TextosEmail) => {
    await enviarFactura(ventaId, email, (m) => toastWarning(m.startsWith('ENCOLADO:') ? textos.encolado : textos.fallo(m)));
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
    const envio = await ejecutar('emitir_factura_sri', { ventaId }, { avisoError: null });
    // The same emission already under way (refused with no text) tells its own outcome.
    if (!envio.ok && envio.error === '' && envio.tipo === null) return false;
    setCompletada((c) => (c ? { ...c, enviandoSri: false } : c));
    if (!envio.ok) {
      toastWarning(`Error enviando al SRI: ${envio.error}`);
      return false;
    }
    const r = envio.datos;
    if (r.exito) {
      toastExito('Factura autorizada por el SRI');
      marcarAutorizada(r);
      window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
      return true;
    }
    toastWarning(`SRI: ${r.mensaje ?? ''}`);
    setCompletada((c) => (c ? { ...c, emisionFallida: true } : c));
    return false;
  };

  // The sale just registered takes the screen. With automatic emission an
  // invoice goes out at once; once authorised it is mailed to the customer,
  // or the cashier is asked for an address of an identified customer who has none.
  const registrada = async (venta: VentaCompleta, cliente: ClienteElegido | null, emitirYa: boolean): Promise<boolean> => {
    clienteVentaRef.current = cliente;
    setCompletada({ venta, enviandoSri: false, emisionFallida: false });
    if (!emitirYa) return false;
    const id = idDeVenta(venta);
    const autorizada = await emitir(id);
    if (autorizada) {
      const email = correoDelCliente(cliente);
      if (email) void enviarEmail(id, email, { encolado: 'Email pendiente, se reintentará automáticamente', fallo: (e) => `No se pudo enviar email: ${e}` });
      else if (cliente && cliente.id !== 1) setDialogoEmail(true);
    }
    return autorizada;
  };

  const cerrarCompletada = () => {
    setCompletada(null);
    setDialogoEmail(false);
  };

  // The cashier's retry (or first emission) from the completion view: an
  // identified customer without an address is asked for one first.
  const pasosEmision = async () => {
    if (!completada) return;
    const c = clienteVentaRef.current;
    if (c && c.id !== 1 && !c.email?.trim()) {
      setDialogoEmail(true);
      return;
    }
    const id = idDeVenta(completada.venta);
    if (await emitir(id)) {
      const email = correoDelCliente(c);
      if (email) void enviarEmail(id, email, { encolado: 'Email pendiente, se reintentará', fallo: () => 'Email pendiente, se reintentará' });
    }
  };

  // The address dialog closed without an address: an invoice the cashier asked
  // to authorise (the only way it opens before authorisation) still goes to the SRI.
  const omitirEmail = () => {
    setDialogoEmail(false);
    if (completada && !estaAutorizada(completada.venta)) void emitir(idDeVenta(completada.venta));
  };

  // A sales note is turned into an invoice only after the cashier confirms it.
  const pedirEmision = () => (completada?.venta.venta.tipo_documento === 'NOTA_VENTA' ? setConfirmarEmision(true) : void pasosEmision());
  const confirmarYEmitir = () => {
    setConfirmarEmision(false);
    void pasosEmision();
  };

  const notificar = () => {
    if (!completada) return;
    const email = correoDelCliente(clienteVentaRef.current);
    if (!email) {
      setDialogoEmail(true);
      return;
    }
    void enviarEmail(idDeVenta(completada.venta), email, { encolado: 'Email pendiente, se reintentará', fallo: (e) => `Error: ${e}` });
  };

  // The address typed in the dialog is kept on the customer; a document not
  // yet authorised is emitted before it is sent.
  const enviarDesdeDialogo = async (email: string) => {
    if (!completada) return;
    const id = idDeVenta(completada.venta);
    const textos = {
      encolado: `Email pendiente para ${email}. Se reintentará automáticamente cuando el servicio de correo esté disponible.`,
      fallo: () => `No se pudo enviar email a ${email}. Revise el servicio de correo.`,
    };
    await envioDialogo.hacer(async () => {
      const c = clienteVentaRef.current;
      if (c && c.id !== 1) {
        const guardado = await envioDialogo.ejecutar('actualizar_cliente', { cliente: { ...c, email } });
        if (!guardado.ok) return;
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
    });
  };

  const abrirRide = () => {
    if (!completada) return;
    void ejecutar('imprimir_ride', { ventaId: idDeVenta(completada.venta) }, { local: true, exito: 'RIDE abierto', avisoError: 'Error RIDE: ' });
  };

  // ------------------------------------------------------------ environment
  // The administrator's confirmation holds for the whole shop; anyone else's
  // holds on this screen until it is left, and the shop's stays unconfirmed.
  // Answers whether the confirmation holds, so that the charge it stopped goes on.
  // The shop's settings are stored through the page's shared settings store.
  const confirmarAmbiente = (): Promise<boolean> =>
    confirmacion.hacer(async () => {
      if (puedeGuardarConfirmacion) await guardarConfig({ sri_ambiente_confirmado: '1' });
      else setConfirmadoAqui(true);
      setDialogoAmbiente(false);
      toastExito(`Ambiente confirmado: ${(ambiente ?? '').toUpperCase()}`);
    });

  const cambiarAmbiente = async () => {
    const otro = ambiente === 'produccion' ? 'pruebas' : 'produccion';
    await cambio.hacer(async () => {
      const r = await cambio.ejecutar('cambiar_ambiente_sri', { ambiente: otro });
      if (!r.ok) return;
      await recargarConfig().catch(() => {});
      toastExito(`Ambiente cambiado a ${otro.toUpperCase()}`);
    });
  };

  return {
    completada,
    registrada,
    cerrarCompletada,
    dialogoEmail,
    setDialogoEmail,
    omitirEmail,
    enviandoEmail,
    confirmarEmision,
    setConfirmarEmision,
    pedirEmision,
    confirmarYEmitir,
    notificar,
    enviarDesdeDialogo,
    abrirRide,
    dialogoAmbiente,
    setDialogoAmbiente,
    cambiandoAmbiente,
    confirmarAmbiente,
    confirmadoAqui,
    puedeCambiarAmbiente,
    cambiarAmbiente,
  };
}

export type FacturacionElectronica = ReturnType<typeof useFacturacionElectronica>;
