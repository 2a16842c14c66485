// The sale just registered, in the cart's place: its ticket, its electronic
// invoice (a sales note turned into one only once the cashier confirms it),
// its RIDE and e-mail, and the way on to the next sale.
import { Confirmacion as Modal } from '../../components/Dialogo';
import type { FacturacionElectronica } from './useFacturacionElectronica';
import VentaCompletada, { DialogoEmailFactura, type EstadoCompletada } from './VentaCompletada';

interface Props {
  completada: EstadoCompletada;
  fe: FacturacionElectronica;
  modoPdf: boolean;
  facturacion: boolean;
  onImprimir: () => void;
  onNuevaVenta: () => void;
}

export default function PantallaCompletada({ completada, fe, modoPdf, facturacion, onImprimir, onNuevaVenta }: Props) {
  return (
    <>
      <VentaCompletada
        estado={completada}
        modoPdf={modoPdf}
        facturacionDisponible={facturacion}
        onImprimir={onImprimir}
        onEmitir={fe.pedirEmision}
        onRide={fe.abrirRide}
        onNotificar={fe.notificar}
        onNotificarA={() => fe.setDialogoEmail(true)}
        onNuevaVenta={onNuevaVenta}
      />
      <Modal
        abierto={fe.confirmarEmision}
        titulo="Emitir Factura SRI"
        mensaje="¿Convertir esta nota de venta en factura electrónica y enviarla al SRI? La venta cambiara de tipo Nota de Venta a Factura."
        onCancelar={() => fe.setConfirmarEmision(false)}
        onConfirmar={fe.confirmarYEmitir}
      />
      {fe.dialogoEmail && (
        <DialogoEmailFactura venta={completada.venta} enviando={fe.enviandoEmail} onEnviar={(e) => void fe.enviarDesdeDialogo(e)} onCerrar={fe.omitirEmail} />
      )}
    </>
  );
}
