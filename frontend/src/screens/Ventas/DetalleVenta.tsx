// A sale's detail: who and when, how it was paid (and the advances of a
// service order it took in), its withholdings and what is left to collect,
// the transfer's receipt, and its lines and totals.
import { useEffect, useRef, useState } from 'react';
import type { TotalesRetenciones } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { abonosDe } from '../../api/ventas';
import Dialogo from '../../components/Dialogo';
import { dinero, etiquetaCodigo, fechaDia, fechaHora } from '../../components/formato';
import TablaProductosVenta from '../../components/TablaProductosVenta';
import { TotalesVenta } from '../../components/Totales';
import { baseImponibleVenta } from '../../components/totalesVenta';
import ModalRetenciones from './ModalRetenciones';
import { etiquetaPago } from './reglasVentas';

const SIN_RETENCIONES: TotalesRetenciones = { cantidad: 0, total: 0, total_renta: 0, total_iva: 0 };

export default function DetalleVenta({ id, onCerrar }: { id: number; onCerrar: () => void }) {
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
        <div>Fecha: {fechaHora(v.fecha)}</div>
        <div>Cliente: {datos.cliente_nombre || 'Consumidor Final'}</div>
        <div>Tipo: {esFactura ? 'Factura' : 'Nota de Venta'}</div>
        <div>Estado: {etiquetaCodigo(v.estado)}</div>
        {v.numero_factura && (
          <div>
            Nro. Factura: <span className="gs-exito">{v.numero_factura}</span>
          </div>
        )}
        {v.caja_id != null && <div>Sesión de caja: #{v.caja_id}</div>}
        {v.observacion && <div>Observación: {v.observacion}</div>}
      </div>
      <div className="gs-seccion vd-bloque">
        <h4>Información de Pago</h4>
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
                {fechaDia(a.fecha)} · {etiquetaCodigo(a.forma_pago)}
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
