// The dialog after a charge with electronic invoicing on.
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import { correoDelCliente, useEnvioFactura } from '../../api/ventas';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import ModalRetenciones from '../Ventas/ModalRetenciones';
import type { VentaCobrada } from './CobroOrden';

// After a charge with electronic invoicing on: the sales note can become an
// authorised invoice, which is then mailed to the customer.
export default function CobroCompletado({ venta, onCerrar }: { venta: VentaCobrada; onCerrar: () => void }) {
  const { toastExito, toastError } = useToast();
  const { ejecutar, hacer, ocupada: enviando } = useComando();
  // The mail goes on its own, after the dialog has let go.
  const correo = useComando();
  const enviarFactura = useEnvioFactura();
  const [autorizada, setAutorizada] = useState(false);
  const [preguntar, setPreguntar] = useState(false);
  const [retenciones, setRetenciones] = useState(false);

  // The authorised invoice goes to the customer's e-mail on file, without
  // holding the dialog. A customer without one, a failed read or a failed
  // send leave it at that: a send that fails for a passing reason waits in
  // the back end's mail queue, and the sales list can send it again.
  const enviarAlCliente = async () => {
    const v = await correo.ejecutar('obtener_venta', { id: venta.id }, { avisoError: null });
    const email = v.ok ? correoDelCliente(v.datos.cliente) : null;
    if (email) await enviarFactura(venta.id, email);
  };

  const emitir = () => {
    setPreguntar(false);
    return hacer(async () => {
      const r = await ejecutar('emitir_factura_sri', { ventaId: venta.id }, { avisoError: 'Error SRI: ' });
      if (!r.ok) return;
      if (r.datos.exito) {
        toastExito('Factura autorizada por el SRI');
        setAutorizada(true);
        window.dispatchEvent(new CustomEvent('sri-factura-emitida', { detail: { ventaId: venta.id } }));
        void enviarAlCliente();
      } else toastError(`SRI: ${r.datos.mensaje ?? ''}`);
    });
  };

  return (
    <Dialogo titulo="Cobro completado" onCerrar={enviando ? undefined : onCerrar} ancho={440}>
      <div className="st-completado">
        <div className="st-check">✓</div>
        <div>{autorizada ? 'Factura electrónica autorizada' : `Nota de Venta ${venta.numero}`}</div>
        <div>Total: {dinero(venta.total)}</div>
        {autorizada && <p className="gs-nota">✓ Factura electrónica autorizada por el SRI</p>}
        {enviando && <p className="gs-nota">Enviando al SRI...</p>}
      </div>
      {preguntar && (
        <div className="st-resaltado">
          <p>¿Emitir factura electrónica para {venta.numero}?</p>
          <p>Si el SRI autoriza, la nota de venta pasa a ser Factura.</p>
          <div className="gs-barra">
            <button type="button" className="btn btn-secundario" onClick={() => setPreguntar(false)}>
              No
            </button>
            <button type="button" className="btn btn-primario" onClick={() => void emitir()}>
              Emitir
            </button>
          </div>
        </div>
      )}
      <div className="modal-botones">
        {autorizada && (
          <button type="button" className="btn btn-secundario" onClick={() => setRetenciones(true)}>
            📋 Aplicar Retenciones SRI
          </button>
        )}
        {!autorizada && !enviando && (
          <button
            type="button"
            className="btn btn-primario"
            title={
              venta.consumidorFinal
                ? 'El cliente es Consumidor Final — el SRI puede rechazar facturas grandes a CF'
                : 'Convertir esta nota de venta en factura electrónica y autorizarla en el SRI'
            }
            onClick={() => setPreguntar(true)}
          >
            📄 Emitir Factura SRI
          </button>
        )}
        <button type="button" className="btn btn-secundario" disabled={enviando} onClick={onCerrar}>
          Cerrar
        </button>
      </div>
      {retenciones && (
        <ModalRetenciones
          ventaId={venta.id}
          numero={venta.numero}
          total={venta.total}
          subtotal={venta.subtotal}
          iva={venta.iva}
          cobrado={venta.total}
          onCerrar={() => setRetenciones(false)}
          onCambio={() => {}}
        />
      )}
    </Dialogo>
  );
}
