// The completion of a charged table when electronic invoicing is on: the
// sales note can become an authorised invoice, then take withholdings and be
// mailed to the customer.
import { useState } from 'react';
import { useComando } from '../../api';
import { seHaceEnEstaCaja } from '../../app/permisos';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import ModalRetenciones from '../Ventas/ModalRetenciones';

// The sale a table was charged into, with the parts its withholdings need.
export interface Cobrada {
  ventaId: number;
  numero: string;
  total: number;
  subtotal: number;
  iva: number;
}

export function DialogoMesaCobrada({ venta, onCerrar }: { venta: Cobrada; onCerrar: () => void }) {
  const { toastExito, toastWarning } = useToast();
  const { confirmar, dialogo } = useDialogos();
  // The invoice's sending is its own action: the mail does not show it.
  const sri = useComando();
  const correo = useComando();
  const enviando = sri.ocupada;
  const [autorizada, setAutorizada] = useState(false);
  const [retenciones, setRetenciones] = useState(false);

  const emitir = async () => {
    const si = await confirmar({
      titulo: `¿Emitir factura electrónica para ${venta.numero}?`,
      mensaje: 'Si el SRI autoriza, la nota de venta pasa a ser Factura.',
      textoConfirmar: 'Emitir',
    });
    if (!si) return;
    const r = await sri.ejecutar('emitir_factura_sri', { ventaId: venta.ventaId }, { avisoError: 'Error SRI: ' });
    if (!r.ok) return;
    if (r.datos.exito) {
      toastExito('Factura autorizada por el SRI');
      setAutorizada(true);
      window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
    } else {
      toastWarning(`SRI: ${r.datos.mensaje}`);
    }
  };
  const notificar = () =>
    correo.ejecutar('enviar_notificacion_sri', { ventaId: venta.ventaId, email: '' }, { avisoError: 'No se pudo enviar email: ', exito: 'Email enviado' });

  return (
    <Dialogo
      titulo="Mesa cobrada"
      onCerrar={enviando ? undefined : onCerrar}
      ancho={440}
      botones={
        <button type="button" className="btn btn-primario rs-toque" disabled={enviando} onClick={onCerrar}>
          Cerrar
        </button>
      }
    >
      <div className="rs-cobrada">
        <div className="rs-cobrada-marca">✓</div>
        <div className="rs-cobrada-doc">{autorizada ? 'Factura electrónica autorizada' : `Nota de Venta ${venta.numero}`}</div>
        <div>Total: {dinero(venta.total)}</div>
        {autorizada && <div className="gs-exito">✓ Factura electrónica autorizada por el SRI</div>}
        {enviando && <div className="gs-nota">Enviando al SRI...</div>}
      </div>
      <div className="rs-columna">
        {!autorizada && !enviando && (
          <button type="button" className="btn btn-secundario rs-toque" onClick={() => void emitir()}>
            📄 Emitir Factura SRI
          </button>
        )}
        {autorizada && (
          <>
            <button type="button" className="btn btn-secundario rs-toque" onClick={() => setRetenciones(true)}>
              📋 Aplicar Retenciones SRI
            </button>
            {seHaceEnEstaCaja('enviar_notificacion_sri') && (
              <button type="button" className="btn btn-secundario rs-toque" onClick={() => void notificar()}>
                ✉ Notificar al cliente
              </button>
            )}
          </>
        )}
      </div>
      {retenciones && (
        <ModalRetenciones
          ventaId={venta.ventaId}
          numero={venta.numero}
          total={venta.total}
          subtotal={venta.subtotal}
          iva={venta.iva}
          cobrado={venta.total}
          onCerrar={() => setRetenciones(false)}
          onCambio={() => {}}
        />
      )}
      {dialogo}
    </Dialogo>
  );
}
