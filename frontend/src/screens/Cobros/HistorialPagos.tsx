// The payments of one receivable, with the administrator's confirmation or
// rejection of a transfer, and the withholdings received on its sale.
import { useState } from 'react';
import type { CuentaPorCobrarDetalle } from '../../api/comandos.gen';
import FilaVacia from '../../components/FilaVacia';
import { dinero, fechaHora } from '../../components/formato';
import { CifrasCuenta } from '../../components/PagoDeCuenta';
import ModalRetenciones from '../Ventas/ModalRetenciones';
import { accionesDePago } from './reglasCobros';
import type { EstadoCuentas } from './useCuentas';

export default function HistorialPagos({ c, detalle }: { c: EstadoCuentas; detalle: CuentaPorCobrarDetalle }) {
  const { confirmaPagos, retenciones, montosVenta, volverAlCliente, verComprobante, decidirEnHistorial, trasCambioRetenciones } = c;
  const [verRetenciones, setVerRetenciones] = useState(false);
  return (
    <>
      <div className="gs-cabecera">
        <div className="cc-titulo-vuelta">
          <button type="button" className="btn btn-secundario" onClick={volverAlCliente}>
            ← Volver
          </button>
          <div>
            <h1 className="gs-titulo">Historial de pagos - Venta #{detalle.venta_numero}</h1>
            <div className="gs-subtitulo">{detalle.cliente_nombre}</div>
          </div>
        </div>
      </div>
      <CifrasCuenta
        cuenta={detalle.cuenta}
        etiquetaSaldo="Saldo pendiente"
        testId="cifras-historial"
        notasSaldo={
          <>
            {retenciones.total > 0 && <div className="gs-nota">(ya descontadas retenciones)</div>}
            {detalle.cuenta.estado === 'PAGADA' && retenciones.total > 0 && detalle.cuenta.monto_total - detalle.cuenta.monto_pagado > 0.01 && (
              <div className="gs-nota gs-exito">✓ Saldado parcial/total por retención</div>
            )}
          </>
        }
      >
        <div className="gs-cifra azul">
          <div className="etiqueta">Retenciones SRI</div>
          <div className="valor">
            {dinero(retenciones.total)} {retenciones.cantidad > 0 && <span className="gs-secundario cc-chico">({retenciones.cantidad})</span>}
          </div>
          <button type="button" className="btn btn-fantasma gs-chico" disabled={!montosVenta} onClick={() => setVerRetenciones(true)}>
            📋 {retenciones.cantidad > 0 ? 'Gestionar' : 'Registrar'}
          </button>
        </div>
      </CifrasCuenta>
      <div className="gs-marco-tabla">
        <table className="gs-tabla" data-testid="tabla-pagos">
          <thead>
            <tr>
              <th>Fecha</th>
              <th className="num">Monto</th>
              <th>Forma de pago</th>
              <th>Estado</th>
              <th>Banco / Comprobante</th>
              <th>Observación</th>
              {confirmaPagos && <th />}
            </tr>
          </thead>
          <tbody>
            {detalle.pagos.length === 0 ? (
              <FilaVacia columnas={confirmaPagos ? 7 : 6}>Sin pagos registrados</FilaVacia>
            ) : (
              detalle.pagos.map((p) => (
                <tr key={p.id}>
                  <td>{fechaHora(p.fecha)}</td>
                  <td className="num gs-negrita">{dinero(p.monto)}</td>
                  <td>{p.forma_pago === 'EFECTIVO' ? <span className="gs-insignia verde">Efectivo</span> : <span className="gs-insignia azul">Transferencia</span>}</td>
                  <td>
                    {p.estado === 'PENDIENTE' ? (
                      <span className="gs-insignia ambar">Pendiente</span>
                    ) : p.estado === 'RECHAZADO' ? (
                      <span className="gs-insignia roja">Rechazado</span>
                    ) : (
                      <span className="gs-insignia verde">Confirmado</span>
                    )}
                  </td>
                  <td>
                    {p.banco_nombre ?? ''}
                    {p.numero_comprobante ? ` #${p.numero_comprobante}` : ''}
                    {p.tiene_comprobante && p.id != null && (
                      <button type="button" className="btn btn-fantasma gs-chico" title="Ver comprobante" aria-label="Ver comprobante" onClick={() => void verComprobante(p.id!)}>
                        📎
                      </button>
                    )}
                  </td>
                  <td>{p.observacion || '-'}</td>
                  {confirmaPagos && (
                    <td className="num">
                      <span className="cc-acciones">
                        {accionesDePago(p).confirmar && (
                          <button type="button" className="btn btn-exito gs-chico" onClick={() => void decidirEnHistorial(p, true)}>
                            Confirmar
                          </button>
                        )}
                        {accionesDePago(p).rechazar && (
                          <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void decidirEnHistorial(p, false)}>
                            Rechazar
                          </button>
                        )}
                      </span>
                    </td>
                  )}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {verRetenciones && montosVenta && (
        <ModalRetenciones
          ventaId={detalle.cuenta.venta_id}
          numero={detalle.venta_numero}
          total={montosVenta.total}
          subtotal={montosVenta.subtotal}
          iva={montosVenta.iva}
          cobrado={detalle.cuenta.monto_pagado}
          onCerrar={() => setVerRetenciones(false)}
          onCambio={trasCambioRetenciones}
        />
      )}
    </>
  );
}
