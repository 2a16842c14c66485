// What the cashier sees once a sale is registered: the document, its total
// and change, reprint, electronic invoice and e-mail, and the next sale.
import { useState } from 'react';
import type { VentaCompleta } from '../../api/comandos.gen';
import { seHaceEnEstaCaja } from '../../app/permisos';
import Dialogo from '../../components/Dialogo';
import { dinero } from './carrito';
import { estadoFacturaEnEmail, estaAutorizada } from './reglasFactura';

export interface EstadoCompletada {
  venta: VentaCompleta;
  enviandoSri: boolean;
  emisionFallida: boolean;
}

export { estaAutorizada };

interface Props {
  estado: EstadoCompletada;
  modoPdf: boolean;
  facturacionDisponible: boolean;
  onImprimir: () => void;
  onEmitir: () => void;
  onRide: () => void;
  onNotificar: () => void;
  onNotificarA: () => void;
  onNuevaVenta: () => void;
}

export default function VentaCompletada({
  estado,
  modoPdf,
  facturacionDisponible,
  onImprimir,
  onEmitir,
  onRide,
  onNotificar,
  onNotificarA,
  onNuevaVenta,
}: Props) {
  const { venta: vc, enviandoSri, emisionFallida } = estado;
  const v = vc.venta;
  const autorizada = estaAutorizada(vc);
  const puedeEmitir =
    facturacionDisponible && !autorizada && !enviandoSri && (v.tipo_documento === 'FACTURA' || v.tipo_documento === 'NOTA_VENTA');
  return (
    <div className="pv-pantalla pv-completada" data-testid="venta-completada">
      <header className="pv-cabecera">
        <h1>{autorizada ? 'Factura Emitida' : 'Venta Completada'}</h1>
      </header>
      <div className="pv-completada-tarjeta">
        <div className="pv-completada-ok" aria-hidden="true">
          OK
        </div>
        {/* The title names the document as stored: an invoice still on its way to the SRI is an invoice,
            whose number is the SRI's once emitted (the internal number is not an invoice's). */}
        <h2 data-testid="venta-numero">
          {v.tipo_documento === 'FACTURA' ? (v.numero_factura ? `Factura ${v.numero_factura}` : 'Factura por emitir') : `Nota de Venta ${v.numero}`}
        </h2>
        {v.tipo_documento === 'FACTURA' && !autorizada && !enviandoSri && !emisionFallida && (
          <div className="pv-completada-interna">Pendiente de autorización del SRI</div>
        )}
        {(autorizada || (v.tipo_documento === 'FACTURA' && !v.numero_factura)) && <div className="pv-completada-interna">Interna: {v.numero}</div>}
        <div className="pv-completada-lineas">
          {vc.detalles.length} producto(s)
          {vc.cliente_nombre ? ` - ${vc.cliente_nombre}` : ''}
        </div>
        <div className="pv-completada-total" data-testid="venta-total">
          Total: {dinero(v.total)}
        </div>
        {v.cambio > 0 && (
          <div className="pv-completada-cambio" data-testid="venta-cambio">
            Cambio: {dinero(v.cambio)}
          </div>
        )}
        {enviandoSri && <div className="pv-caja-info">Enviando al SRI...</div>}
        {autorizada && <div className="pv-caja-exito">✓ Factura electrónica autorizada por el SRI</div>}
        {!autorizada && emisionFallida && (
          <div className="pv-caja-aviso">⚠ El SRI no autorizó. Puede reintentar con el botón "{v.tipo_documento === 'NOTA_VENTA' ? 'Emitir Factura SRI' : 'Autorizar SRI'}".</div>
        )}
        <div className="pv-completada-botones">
          <button type="button" className="btn btn-secundario" onClick={onImprimir}>
            {modoPdf ? 'Ver Ticket' : 'Imprimir Ticket'}
          </button>
          {puedeEmitir && (
            <button
              type="button"
              className="btn btn-secundario"
              title={v.tipo_documento === 'NOTA_VENTA' ? 'Convertir esta nota de venta en factura electrónica autorizada por el SRI' : 'Enviar la factura al SRI para autorización'}
              onClick={onEmitir}
            >
              {v.tipo_documento === 'NOTA_VENTA' ? 'Emitir Factura SRI' : 'Autorizar SRI'}
            </button>
          )}
          {autorizada && seHaceEnEstaCaja('imprimir_ride') && (
            <button type="button" className="btn btn-secundario" onClick={onRide}>
              RIDE
            </button>
          )}
          {autorizada && seHaceEnEstaCaja('enviar_notificacion_sri') && (
            <>
              <button type="button" className="btn btn-secundario" onClick={onNotificar}>
                Notificar
              </button>
              <button type="button" className="btn btn-secundario" onClick={onNotificarA}>
                Notificar a...
              </button>
            </>
          )}
          <button type="button" className="btn btn-primario pv-btn-nueva" data-action="nueva-venta" onClick={onNuevaVenta}>
            Nueva Venta <kbd>F10</kbd>
          </button>
        </div>
        {autorizada && !seHaceEnEstaCaja('imprimir_ride') && (
          <p className="gs-secundario" data-testid="ride-en-la-caja-principal">
            El RIDE y su envío por correo se hacen en la caja principal (el equipo servidor).
          </p>
        )}
      </div>
    </div>
  );
}

export function DialogoEmailFactura({
  venta,
  enviando,
  onEnviar,
  onCerrar,
}: {
  venta: VentaCompleta;
  enviando: boolean;
  onEnviar: (email: string) => void;
  onCerrar: () => void;
}) {
  const [email, setEmail] = useState('');
  const [error, setError] = useState('');
  const enviar = () => {
    const t = email.trim();
    if (!t) return setError('Ingrese un email');
    if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(t)) return setError('Email inválido');
    onEnviar(t);
  };
  return (
    <Dialogo
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo="Enviar Factura por Email"
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" disabled={enviando} onClick={onCerrar}>
            Omitir
          </button>
          <button type="button" className="btn btn-primario" disabled={enviando} onClick={enviar}>
            {enviando ? 'Enviando...' : 'Enviar y Guardar'}
          </button>
        </>
      }
    >
      <p data-testid="email-factura-estado">
        {estadoFacturaEnEmail(venta)}
        {venta.cliente_nombre ? ` Cliente: ${venta.cliente_nombre}.` : ''}
      </p>
      <p>Ingrese el email para enviar el RIDE (PDF) y XML:</p>
      <input
        className="pv-campo-grande"
        type="email"
        autoFocus
        disabled={enviando}
        placeholder="cliente@correo.com"
        value={email}
        onChange={(e) => {
          setEmail(e.target.value);
          setError('');
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter') enviar();
        }}
      />
      {error && <div className="dialogo-pin-error">{error}</div>}
    </Dialogo>
  );
}
