// The quick information of a sale, opened from its row: customer, payment
// and the state of its electronic invoice, with a way to its full detail.
import type { VentaListada } from '../../api/comandos.gen';
import { insigniaEstado } from './PiezasVentas';
import { etiquetaPago } from './reglasVentas';

export default function InfoRapida({ venta: v, onDetalle }: { venta: VentaListada; onDetalle: (id: number | null) => void }) {
  return (
    <div className="gs-seccion vd-info" data-testid="info-rapida">
      {v.cliente_nombre && (
        <div>
          Cliente: <strong>{v.cliente_nombre}</strong>
        </div>
      )}
      <div>
        Forma de pago: {etiquetaPago(v.forma_pago)}
        {v.banco_nombre ? ` · ${v.banco_nombre}` : ''}
      </div>
      {v.referencia_pago && <div>Referencia: {v.referencia_pago}</div>}
      {v.tipo_documento === 'FACTURA' ? (
        <>
          <div>Estado SRI: {insigniaEstado(v.estado_sri || 'PENDIENTE')}</div>
          {v.numero_factura && <div>N° factura SRI: {v.numero_factura}</div>}
          {v.autorizacion_sri && (
            <div>
              Autorización SRI: <code>{v.autorizacion_sri}</code>
            </div>
          )}
          {v.clave_acceso && (
            <div style={{ wordBreak: 'break-all' }}>
              Clave de acceso: <code>{v.clave_acceso}</code>
            </div>
          )}
        </>
      ) : (
        <div>
          <em>Nota de venta — sin autorización SRI (no es comprobante tributario oficial).</em>
        </div>
      )}
      <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => onDetalle(v.id ?? null)}>
        Ver ítems y totales completos →
      </button>
    </div>
  );
}
