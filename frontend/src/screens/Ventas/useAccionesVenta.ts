// What a cashier does with one sale of the list: emit its electronic invoice
// (asking first for a sales note, and for the tax authority's payment code of
// a sale on credit or mixed), its XML, RIDE and e-mail, and a reprint.
import { useState } from 'react';
import type { Venta } from '../../api/comandos.gen';
import { enviarFacturaPorEmail } from '../../api/ventas';
import { comando, comandoLocal, mensajeError } from '../../bridge';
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
  // The sale whose emission or e-mail is under way.
  const [ocupada, setOcupada] = useState<number | null>(null);
  const [codigoSri, setCodigoSri] = useState('20');
  const [formaPagoPara, setFormaPagoPara] = useState<Venta | null>(null);

  const emitir = async (v: Venta, codigo?: string) => {
    setOcupada(v.id ?? null);
    try {
      const r = await comando('emitir_factura_sri', codigo ? { ventaId: idDe(v), formaPagoCreditoSri: codigo } : { ventaId: idDe(v) });
      if (r.exito) {
        toastExito('Factura autorizada por el SRI');
        window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
      } else toastWarning(`SRI: ${r.mensaje}`);
      void cargar();
    } catch (e) {
      toastError(`Error SRI: ${mensajeError(e)}`);
    } finally {
      setOcupada(null);
    }
  };
  const pulsarSri = async (v: Venta) => {
    const sinEstado = !v.estado_sri || v.estado_sri === 'NO_APLICA';
    if (v.tipo_documento === 'NOTA_VENTA' && sinEstado) {
      const si = await confirmar({
        titulo: 'Emitir factura electrónica',
        mensaje: `¿Emitir factura electrónica para la nota de venta ${v.numero}?\n\nSi el SRI autoriza, la venta pasará a ser Factura. Si rechaza, seguirá como Nota de Venta y podrás reintentar.`,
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
    try {
      const xml = await comando('obtener_xml_firmado', { ventaId: idDe(v) });
      descargarArchivo(`factura-${nombreSeguro(v.numero_factura || v.numero)}.xml`, xml, 'application/xml');
      toastExito('XML guardado');
    } catch (e) {
      toastError(`Error XML: ${mensajeError(e)}`);
    }
  };
  const ride = async (v: Venta) => {
    try {
      await comandoLocal('imprimir_ride', { ventaId: idDe(v) });
      toastExito('RIDE abierto');
    } catch (e) {
      toastError(`Error RIDE: ${mensajeError(e)}`);
    }
  };
  const email = async (v: Venta) => {
    setOcupada(v.id ?? null);
    let enviado = false;
    try {
      await comando('procesar_emails_pendientes');
      const lista = await releerFilas();
      enviado = lista.find((x) => x.id === v.id)?.email_enviado === 1;
    } catch {
      enviado = false;
    } finally {
      setOcupada(null);
    }
    if (enviado) {
      toastExito('Email enviado correctamente');
      return;
    }
    const correo = await preguntar('Enviar factura por email', `Factura ${v.numero_factura || v.numero}: correo del cliente`);
    if (!correo) return;
    const enviadoAhora = await enviarFacturaPorEmail(idDe(v), correo.trim(), toastExito, (m) => {
      if (m.startsWith('ENCOLADO:')) toastWarning('Email pendiente, se reintentara automaticamente');
      else toastError(`Error enviando email: ${m}`);
    });
    if (enviadoAhora) void cargar();
  };
  const reimprimir = async (v: Venta) => {
    try {
      if (usarPdf) {
        await comandoLocal('imprimir_ticket_pdf', { ventaId: idDe(v) });
        toastExito('Ticket PDF generado');
      } else {
        await comandoLocal('imprimir_ticket', { ventaId: idDe(v) });
        toastExito('Ticket impreso');
      }
    } catch (e) {
      toastError(`Error al imprimir: ${mensajeError(e)}`);
    }
  };

  const emitirConFormaPago = () => {
    const v = formaPagoPara;
    if (!v) return;
    setFormaPagoPara(null);
    void emitir(v, codigoSri);
  };

  return { ocupada, codigoSri, setCodigoSri, formaPagoPara, setFormaPagoPara, emitirConFormaPago, pulsarSri, descargarXml, ride, email, reimprimir };
}

export type OperacionesVenta = ReturnType<typeof useAccionesVenta>;
