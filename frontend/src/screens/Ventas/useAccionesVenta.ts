// What a cashier does with one sale of the list: emit its electronic invoice
// (asking first for a sales note, and for the tax authority's payment code of
// a sale on credit or mixed), its XML, RIDE and e-mail, and a reprint.
import { useState } from 'react';
import type { Venta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useEnvioFactura } from '../../api/ventas';
import { descargarArchivo } from '../../components/archivos';
import type { useDialogos } from '../../components/useDialogos';
import { nombreSeguro } from './reglasVentas';

// The id of a listed sale (always present once the back end has stored it).
const idDe = (v: Venta): number => v.id ?? 0;

interface Opciones {
  usarPdf: boolean;
  cargar: () => Promise<void>;
  releerFilas: () => Promise<{ id?: number | null; email_enviado?: number | null }[]>;
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
  preguntar: ReturnType<typeof useDialogos>['preguntar'];
  toastExito: (m: string) => void;
  toastError: (m: string) => void;
  toastWarning: (m: string) => void;
}

export function useAccionesVenta({ usarPdf, cargar, releerFilas, confirmar, preguntar, toastExito, toastError, toastWarning }: Opciones) {
  const { ejecutar } = useComando();
  const enviarFactura = useEnvioFactura();
  // The sale whose emission or e-mail is under way.
  const [ocupada, setOcupada] = useState<number | null>(null);
  const [codigoSri, setCodigoSri] = useState('20');
  const [formaPagoPara, setFormaPagoPara] = useState<Venta | null>(null);

  const emitir = async (v: Venta, codigo?: string) => {
    setOcupada(v.id ?? null);
    const r = await ejecutar('emitir_factura_sri', codigo ? { ventaId: idDe(v), formaPagoCreditoSri: codigo } : { ventaId: idDe(v) }, { avisoError: 'Error SRI: ' });
    if (r.ok) {
      if (r.datos.exito) {
        toastExito('Factura autorizada por el SRI');
        window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
      } else toastWarning(`SRI: ${r.datos.mensaje}`);
      void cargar();
    }
    setOcupada(null);
  };
  const pulsarSri = async (v: Venta) => {
    const sinEstado = !v.estado_sri || v.estado_sri === 'NO_APLICA';
    if (v.tipo_documento === 'NOTA_VENTA' && sinEstado) {
      const si = await confirmar({
        titulo: 'Emitir factura electrónica',
        mensaje: `¿Emitir factura electrónica para la nota de venta ${v.numero}?\n\nSi el SRI autoriza, la venta pasará a ser Factura. Si rechaza, seguirá como Nota de Venta y podrá reintentar.`,
      });
      if (!si) return;
    }
    const forma = (v.forma_pago ?? '').toUpperCase();
    if (forma === 'CREDITO' || forma === 'MIXTO') {
      setFormaPagoPara(v);
      return;
    }
    await emitir(v);
  };

  const descargarXml = async (v: Venta) => {
    const r = await ejecutar('obtener_xml_firmado', { ventaId: idDe(v) }, { exito: 'XML guardado', avisoError: 'Error XML: ' });
    if (r.ok) descargarArchivo(`factura-${nombreSeguro(v.numero_factura || v.numero)}.xml`, r.datos, 'application/xml');
  };
  const ride = (v: Venta) => ejecutar('imprimir_ride', { ventaId: idDe(v) }, { local: true, exito: 'RIDE abierto', avisoError: 'Error RIDE: ' });
  const email = async (v: Venta) => {
    // The queue of pending mail goes out first: this sale's may be in it.
    setOcupada(v.id ?? null);
    const cola = await ejecutar('procesar_emails_pendientes', {}, { avisoError: null });
    const enviado = cola.ok && (await releerFilas()).find((x) => x.id === v.id)?.email_enviado === 1;
    setOcupada(null);
    if (enviado) {
      toastExito('Email enviado correctamente');
      return;
    }
    const correo = await preguntar('Enviar factura por email', `Factura ${v.numero_factura || v.numero}: correo del cliente`);
    if (!correo) return;
    const enviadoAhora = await enviarFactura(idDe(v), correo.trim(), (m) => {
      if (m.startsWith('ENCOLADO:')) toastWarning('Email pendiente, se reintentará automáticamente');
      else toastError(`Error enviando email: ${m}`);
    });
    if (enviadoAhora) void cargar();
  };
  const reimprimir = (v: Venta) =>
    usarPdf
      ? ejecutar('imprimir_ticket_pdf', { ventaId: idDe(v) }, { local: true, exito: 'Ticket PDF generado', avisoError: 'Error al imprimir: ' })
      : ejecutar('imprimir_ticket', { ventaId: idDe(v) }, { local: true, exito: 'Ticket impreso', avisoError: 'Error al imprimir: ' });

  const emitirConFormaPago = () => {
    const v = formaPagoPara;
    if (!v) return;
    setFormaPagoPara(null);
    void emitir(v, codigoSri);
  };

  return { ocupada, codigoSri, setCodigoSri, formaPagoPara, setFormaPagoPara, emitirConFormaPago, pulsarSri, descargarXml, ride, email, reimprimir };
}

export type OperacionesVenta = ReturnType<typeof useAccionesVenta>;
