// The viewer of a credit note: its lines, motive and refund, with its ticket
// and, when its state allows it (the back end's reply says), its RIDE.
import { useState } from 'react';
import { useComando, type Acciones } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { descargarArchivo } from '../../components/archivos';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaHora } from '../../components/formato';
import { accionesDeNota, nombreDeNota, nombreSeguro } from './reglasVentas';

export default function VisorNotaCredito({ ncId, onCerrar }: { ncId: number; onCerrar: () => void }) {
  // The note's header and its lines, as the back end answers them.
  const carga = useComando('obtener_nota_credito', { ncId }, { avisoError: 'Error cargando NC: ' });
  const datos = carga.datos;
  const fallo = carga.error !== null;
  const [ocupado, setOcupado] = useState<'' | 'ticket' | 'pdf'>('');

  const ticket = async () => {
    setOcupado('ticket');
    await carga.ejecutar('imprimir_ticket_nc', { ncId }, { local: true, releer: false, exito: (m) => String(m), avisoError: 'Error imprimiendo ticket: ' });
    setOcupado('');
  };
  const pdf = async () => {
    setOcupado('pdf');
    await carga.ejecutar('generar_ride_nc_pdf', { ncId }, { local: true, releer: false, exito: 'PDF abierto', avisoError: 'Error generando PDF: ' });
    setOcupado('');
  };

  if (fallo)
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo="Nota de Crédito" ancho={720} onCerrar={onCerrar}>
        <p>
          No se pudo cargar la NC.{' '}
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={onCerrar}>
            Cerrar
          </button>
        </p>
      </Dialogo>
    );
  if (!datos)
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo="Nota de Crédito" ancho={720} onCerrar={onCerrar}>
        <p className="gs-secundario">Cargando detalle...</p>
      </Dialogo>
    );
  const nc = datos.header;
  const estado = (nc.estado_sri ?? '').toUpperCase();
  const ef = Number(nc.monto_efectivo_devuelto ?? 0);
  const tr = Number(nc.monto_transfer_devuelto ?? 0);
  const cr = Number(nc.monto_credito_devuelto ?? 0);
  const lineas = datos.items;
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`📄 ${nombreDeNota(nc)}`} ancho={720} onCerrar={onCerrar}>
      <p className="gs-secundario">
        {fechaHora(nc.fecha)} · Por {nc.usuario || '—'}{' '}
        {estado === 'AUTORIZADA' ? (
          <span className="gs-insignia verde">✓ AUTORIZADA SRI</span>
        ) : estado === 'RECHAZADA' ? (
          <span className="gs-insignia roja">✗ RECHAZADA SRI</span>
        ) : estado === 'NO_APLICA' ? (
          <span className="gs-insignia">🏠 DEVOLUCIÓN INTERNA</span>
        ) : (
          <span className="gs-insignia ambar">⏱ PENDIENTE SRI</span>
        )}
      </p>
      <div className="vd-rejilla">
        <div>
          <div className="gs-nota">Cliente</div>
          {nc.cliente_nombre} {nc.cliente_identificacion && <span className="gs-secundario">{nc.cliente_identificacion}</span>}
        </div>
        <div>
          <div className="gs-nota">Venta original</div>
          {nc.venta_numero} <span className="gs-secundario">{nc.venta_tipo} · {dinero(nc.venta_total)} · {nc.venta_forma_pago}</span>
        </div>
        <div style={{ gridColumn: '1 / -1' }}>
          <div className="gs-nota">Motivo</div>
          <em>"{nc.motivo}"</em>
        </div>
        <div>
          <div className="gs-nota">Tipo</div>
          {nc.tipo_devolucion === 'PARCIAL' ? <span className="gs-advertencia">🔸 Devolución parcial</span> : '🔹 Devolución total'}
        </div>
        {nc.autorizacion_sri && (
          <div>
            <div className="gs-nota">Autorización SRI</div>
            <code>{nc.autorizacion_sri}</code>
          </div>
        )}
      </div>
      <h4 className="vd-subtitulo">📦 Ítems devueltos ({lineas.length})</h4>
      <table className="gs-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th className="num">Cant.</th>
            <th className="num">P. Unit</th>
            <th className="num">Subtotal</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((l, i) => (
            <tr key={l.id ?? i}>
              <td>{l.nombre_producto}</td>
              <td className="num">{l.cantidad}</td>
              <td className="num">{dinero(l.precio_unitario)}</td>
              <td className="num">{dinero(l.subtotal)}</td>
            </tr>
          ))}
          <tr>
            <td colSpan={3} className="gs-negrita">
              TOTAL NC
            </td>
            <td className="num gs-negrita">{dinero(nc.total)}</td>
          </tr>
        </tbody>
      </table>
      <h4 className="vd-subtitulo">💵 Reembolso al cliente</h4>
      {ef + tr + cr < 0.01 ? (
        <p className="gs-nota">Sin información de reembolso registrada (NC creada antes de v2.3.62 o sin reembolso aplicado).</p>
      ) : (
        <>
          <div className="vd-tarjetas">
            {[
              ['💵', 'Efectivo', ef],
              ['🏦', 'Transferencia', tr],
              ['📋', 'A crédito', cr],
            ].map(([icono, nombre, monto]) => (
              <div key={String(nombre)} className="vd-tarjeta" style={{ opacity: Number(monto) > 0.01 ? 1 : 0.4 }}>
                <div className="gs-nota">
                  {icono} {nombre}
                </div>
                <div className="gs-negrita">{dinero(Number(monto))}</div>
              </div>
            ))}
          </div>
          {nc.retiro_caja_id != null && ef > 0 && <p className="gs-nota">ℹ Retiro automático de caja generado (#{nc.retiro_caja_id}) — el cierre quedará cuadrado.</p>}
          {tr > 0 && <p className="gs-nota">⚠ Transferencia: el reembolso por banco lo realiza admin manualmente desde su app bancaria.</p>}
        </>
      )}
      {estado === 'NO_APLICA' && (
        <p className="gs-nota">
          Este es un comprobante <strong>interno</strong> (sin valor fiscal SRI). Se usa cuando la venta original era NOTA DE VENTA o factura no autorizada.
        </p>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cerrar
        </button>
        <button type="button" className="btn btn-secundario" title="Imprimir en impresora térmica configurada" disabled={ocupado !== ''} onClick={() => void ticket()}>
          🖨 {ocupado === 'ticket' ? 'Imprimiendo...' : 'Térmica'}
        </button>
        {(accionesDeNota(nc).ride || accionesDeNota(nc).pdf_interno) && seHaceEnEstaCaja('generar_ride_nc_pdf') && (
          <button
            type="button"
            className="btn btn-primario"
            title={accionesDeNota(nc).ride ? 'RIDE PDF SRI' : 'PDF de devolución interna'}
            disabled={ocupado !== ''}
            onClick={() => void pdf()}
          >
            📄 {ocupado === 'pdf' ? 'Generando...' : 'PDF'}
          </button>
        )}
      </div>
    </Dialogo>
  );
}

// Saves a credit note's own signed XML.
export async function descargarXmlNc(nc: { id: number; numero: string; numero_factura_nc?: string | null }, ejecutar: Acciones['ejecutar']) {
  const r = await ejecutar('obtener_xml_firmado_nc', { ncId: nc.id }, { releer: false, exito: 'XML guardado', avisoError: 'Error XML: ' });
  if (!r.ok) return;
  descargarArchivo(`nc-${nombreSeguro(nc.numero_factura_nc || nc.numero)}.xml`, r.datos, 'application/xml');
}
