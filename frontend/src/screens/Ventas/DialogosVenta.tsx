// The dialogs of the sales list: a sale's detail, the void of a whole sale
// and the SRI payment form of a credited amount. The credit note or return
// and the credit-note viewer have files of their own.
import { useEffect, useRef, useState } from 'react';
import type { TotalesRetenciones, Venta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { abonosDe } from '../../api/ventas';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaHoraLocal } from '../../components/formato';
import TablaProductosVenta from '../../components/TablaProductosVenta';
import ModalRetenciones from './ModalRetenciones';
import { TotalesVenta } from '../../components/Totales';
import { baseImponibleVenta } from '../../components/totalesVenta';
import { etiquetaPago, nombreDocumento } from './reglasVentas';

// --- Sale detail -----------------------------------------------------------------------

const SIN_RETENCIONES: TotalesRetenciones = { cantidad: 0, total: 0, total_renta: 0, total_iva: 0 };

export function DetalleVenta({ id, onCerrar }: { id: number; onCerrar: () => void }) {
  const ventaQ = useComando('obtener_venta', { id }, { avisoError: 'Error al cargar detalle: ' });
  const datos = ventaQ.datos;
  // A sale that cannot be read closes the detail; the notice has said why.
  const fallo = ventaQ.error !== null;
  const cerrar = useRef(onCerrar);
  cerrar.current = onCerrar;
  useEffect(() => {
    if (fallo) cerrar.current();
  }, [fallo]);
  // The withholdings applied to it, read again after one is added or removed; none when the read fails.
  const retQ = useComando('total_retenciones_venta', { ventaId: id });
  const ret = retQ.error !== null ? SIN_RETENCIONES : (retQ.datos ?? SIN_RETENCIONES);
  // The advances of a service order the sale took in; none when the read fails.
  const abonosQ = useComando('st_abonos_por_venta', { ventaId: id });
  const abonos = abonosQ.error === null && abonosQ.datos ? abonosDe(abonosQ.datos) : [];
  const [retenciones, setRetenciones] = useState(false);
  const [verImagen, setVerImagen] = useState(false);

  if (!datos) return null;
  const v = datos.venta;
  const totalAbonos = abonos.reduce((s, a) => s + Number(a.monto || 0), 0);
  const cobrado = v.monto_recibido + totalAbonos;
  const saldo = Math.max(0, v.total - cobrado - ret.total);
  const esFactura = v.tipo_documento === 'FACTURA';
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Detalle de Venta ${v.numero}`} ancho={550} onCerrar={onCerrar}>
      <div className="vd-rejilla" data-testid="detalle-venta">
        <div>Fecha: {fechaHoraLocal(v.fecha)}</div>
        <div>Cliente: {datos.cliente_nombre || 'Consumidor Final'}</div>
        <div>Tipo: {esFactura ? 'Factura' : 'Nota de Venta'}</div>
        <div>Estado: {v.estado}</div>
        {v.numero_factura && (
          <div>
            Nro. Factura: <span className="gs-exito">{v.numero_factura}</span>
          </div>
        )}
        {v.caja_id != null && <div>Sesión de caja: #{v.caja_id}</div>}
        {v.observacion && <div>Observacion: {v.observacion}</div>}
      </div>
      <div className="gs-seccion vd-bloque">
        <h4>Informacion de Pago</h4>
        <div>Forma: {etiquetaPago(v.forma_pago)}</div>
        <div>Recibido al cobro: {dinero(v.monto_recibido)}</div>
        {v.cambio > 0 && <div>Cambio: {dinero(v.cambio)}</div>}
        {v.banco_nombre && <div>Banco: {v.banco_nombre}</div>}
        {v.referencia_pago && <div>Referencia: {v.referencia_pago}</div>}
      </div>
      {abonos.length > 0 && (
        <div className="gs-seccion vd-bloque">
          <h4>💰 Abonos previos aplicados</h4>
          {abonos.map((a, i) => (
            <div key={i} className="gs-linea">
              <span>
                {(a.fecha ?? '').slice(0, 10)} · {a.forma_pago}
                {a.banco_nombre ? ` (${a.banco_nombre})` : ''}
              </span>
              <span>{dinero(a.monto)}</span>
            </div>
          ))}
          <div className="gs-linea gs-negrita">
            <span>Total real recibido (cobro + abonos):</span>
            <span>{dinero(cobrado)}</span>
          </div>
        </div>
      )}
      {esFactura && ret.cantidad > 0 && (
        <div className="gs-seccion vd-bloque">
          <h4>📋 Retenciones SRI ({ret.cantidad})</h4>
          {ret.total_renta > 0 && (
            <div className="gs-linea">
              <span>Retención Renta:</span>
              <span>{dinero(ret.total_renta)}</span>
            </div>
          )}
          {ret.total_iva > 0 && (
            <div className="gs-linea">
              <span>Retención IVA:</span>
              <span>{dinero(ret.total_iva)}</span>
            </div>
          )}
          <div className="gs-linea">
            <span>Saldo pendiente:</span>
            {saldo <= 0.001 ? <span className="gs-exito">✓ CANCELADA</span> : <span className="gs-peligro">{dinero(saldo)}</span>}
          </div>
        </div>
      )}
      {esFactura && (
        <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setRetenciones(true)}>
          📋 Retenciones SRI{ret.cantidad > 0 ? ` (${ret.cantidad})` : ''}
        </button>
      )}
      {v.comprobante_imagen && (
        <div className="gs-seccion vd-bloque">
          <h4>📎 Comprobante de transferencia</h4>
          <img src={v.comprobante_imagen} alt="Comprobante" style={{ maxHeight: 200, cursor: 'zoom-in' }} onClick={() => setVerImagen(true)} />
          <div className="gs-acciones">
            <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setVerImagen(true)}>
              🔍 Ver completo
            </button>
            <a className="btn btn-secundario btn-pequeno" href={v.comprobante_imagen} download={`comprobante-${v.numero || 'venta'}.png`}>
              ⬇ Descargar
            </a>
          </div>
        </div>
      )}
      <h4 className="vd-subtitulo">Productos</h4>
      <TablaProductosVenta
        detalles={datos.detalles}
        producto={(d) => {
          const info = (d.info_adicional ?? '').trim();
          const nombre = d.nombre_producto || info || (d.producto_id ? `Producto #${d.producto_id}` : 'Servicio');
          return (
            <>
              {nombre}
              {d.nombre_producto && info && <div className="gs-nota">{info}</div>}
            </>
          );
        }}
      />
      <TotalesVenta v={v} lineas={datos.detalles} conDescuento claseTotal="gs-exito" />
      {retenciones && (
        <ModalRetenciones
          ventaId={v.id ?? id}
          numero={v.numero}
          total={v.total}
          subtotal={baseImponibleVenta(v)}
          iva={v.iva}
          cobrado={cobrado}
          onCerrar={() => setRetenciones(false)}
          onCambio={retQ.recargar}
        />
      )}
      {verImagen && v.comprobante_imagen && (
        <div className="vd-visor" onClick={() => setVerImagen(false)}>
          <img src={v.comprobante_imagen} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
    </Dialogo>
  );
}

// --- Void ------------------------------------------------------------------------------

export function DialogoAnular({ venta, onCerrar, onHecho }: { venta: Venta; onCerrar: () => void; onHecho: () => void }) {
  const { ejecutar, ocupada } = useComando();
  const [motivo, setMotivo] = useState('');
  const [devuelto, setDevuelto] = useState(true);
  const forma = (venta.forma_pago ?? '').toUpperCase();
  const total = dinero(venta.total);
  const esTransfer = forma === 'TRANSFER' || forma === 'TRANSFERENCIA';
  const linea =
    forma === 'EFECTIVO'
      ? `💵 EFECTIVO — ${total}`
      : esTransfer
        ? `🏦 TRANSFERENCIA — ${total}`
        : forma === 'CREDITO'
          ? `📒 CRÉDITO — ${total} pendiente`
          : forma === 'MIXTO'
            ? `🔀 MIXTO — ${total}`
            : `${venta.forma_pago || '?'} — ${total}`;

  const anular = async () => {
    const nombre = nombreDocumento(venta);
    const r = await ejecutar(
      'anular_venta',
      { ventaId: venta.id ?? 0, motivo: motivo.trim(), efectivoDevuelto: devuelto },
      { exito: `${nombre} ${venta.numero} ${nombre === 'Borrador' ? 'anulado' : 'anulada'}` },
    );
    if (r.ok) onHecho();
  };

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`⚠ Anular ${nombreDocumento(venta)} ${venta.numero}`} ancho={520} onCerrar={onCerrar}>
      <div className="gs-seccion vd-bloque">
        Forma de pago original: <strong>{linea}</strong>
      </div>
      <div className="vd-bloque">
        Al confirmar se hará:
        <ul>
          <li>
            Marca la venta como <strong>ANULADA</strong>
          </li>
          <li>
            📦 <strong>Reintegra el stock</strong> de cada producto al inventario
          </li>
          {forma === 'CREDITO' && (
            <li>
              📒 <strong>Elimina la cuenta por cobrar</strong> — la deuda del cliente queda en $0
            </li>
          )}
          {forma === 'EFECTIVO' && <li>💵 Descuenta la caja según lo que marque abajo</li>}
          {esTransfer && (
            <li>
              🏦 El registro bancario <strong>desaparece automáticamente</strong> del listado de movimientos.{' '}
              <em>Usted debe hacer la transferencia inversa al cliente desde la aplicación de su banco</em>: Zarquentovila no controla su banco.
            </li>
          )}
          {forma === 'MIXTO' && <li>🔀 Procesa cada parte según su forma de pago (efectivo, transferencia, crédito)</li>}
        </ul>
        <em>⚠ No se puede deshacer. Si solo quiere devolver parte de los productos, use "Devolver" en lugar de anular.</em>
      </div>
      <label className="gs-campo">
        <span>
          Motivo de la anulación <span className="gs-peligro">*</span>
        </span>
        <textarea
          className="gs-textarea"
          rows={3}
          autoFocus
          aria-label="Motivo de la anulación"
          placeholder="Ej: Venta duplicada, error del cajero, cliente canceló..."
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
      </label>
      {(forma === 'EFECTIVO' || forma === 'MIXTO') && (
        <div className="gs-aviso advertencia vd-bloque">
          💵 {forma === 'MIXTO' ? 'Esta venta tuvo efectivo (parcial)' : 'Esta venta fue en EFECTIVO'}
          <label className="gs-marca">
            <input type="checkbox" checked={devuelto} onChange={(e) => setDevuelto(e.target.checked)} /> Ya devolví el efectivo al cliente
          </label>
          <div className="gs-nota">✅ Marcado: la caja se ajusta restando el efectivo (caso normal — cliente recibió el dinero).</div>
          <div className="gs-nota">⬜ Desmarcado: el efectivo queda en caja como sobrante (anulación contable, cliente nunca lo recibió).</div>
        </div>
      )}
      {esTransfer && (
        <div className="gs-aviso info vd-bloque">
          <strong>🏦 Recordatorio: devolución manual al cliente</strong>
          <div>
            Al anular, esta entrada desaparece de Movimientos Bancarios automáticamente. Pero el dinero <strong>sigue en tu cuenta bancaria</strong>. Hazle
            la transferencia inversa al cliente desde tu app del banco para devolverle el dinero. Zarquentovila no puede mover plata en tu cuenta.
          </div>
        </div>
      )}
      {forma === 'CREDITO' && (
        <div className="gs-aviso info vd-bloque">
          <strong>📒 Esta venta era a crédito</strong>
          <div>
            Al anular se elimina la cuenta por cobrar entera ({total}). Si el cliente ya había abonado algo parcialmente, esos pagos también se eliminarán.
          </div>
        </div>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-peligro" disabled={!motivo.trim() || ocupada} onClick={() => void anular()}>
          Confirmar anulación
        </button>
      </div>
    </Dialogo>
  );
}

// --- SRI payment form of a credited amount -----------------------------------------------------

export const CODIGOS_FORMA_PAGO_SRI: [string, string][] = [
  ['20', '20 - Otros con sistema financiero (transferencia, cheque)'],
  ['01', '01 - Sin sistema financiero (efectivo)'],
  ['19', '19 - Tarjeta de credito'],
  ['16', '16 - Tarjeta de debito'],
  ['17', '17 - Dinero electronico'],
  ['18', '18 - Tarjeta prepago'],
  ['21', '21 - Endoso de titulos'],
];

export function DialogoFormaPagoSri({
  numero,
  codigo,
  onCodigo,
  onCancelar,
  onEmitir,
}: {
  numero: string;
  codigo: string;
  onCodigo: (c: string) => void;
  onCancelar: () => void;
  onEmitir: () => void;
}) {
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Forma de pago para el SRI - ${numero}`} ancho={480} onCerrar={onCancelar}>
      <p>
        Esta venta tiene un monto a <strong>credito</strong>. El SRI requiere indicar con que metodo se cobrara ese monto. Aparecera en el RIDE de la factura.
      </p>
      <label className="gs-campo">
        <span>Forma de pago a registrar:</span>
        <select className="gs-select" value={codigo} onChange={(e) => onCodigo(e.target.value)}>
          {CODIGOS_FORMA_PAGO_SRI.map(([v, t]) => (
            <option key={v} value={v}>
              {t}
            </option>
          ))}
        </select>
      </label>
      <p className="gs-nota">💡 Si no esta seguro, deje "20 - Otros con sistema financiero". Es el codigo mas generico y aceptado por el SRI para cobros a credito.</p>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCancelar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" onClick={onEmitir}>
          Emitir Factura
        </button>
      </div>
    </Dialogo>
  );
}
