// The transfers cashiers registered that wait for the administrator, each
// with its voucher, to confirm or reject.
import type { PagoPorConfirmar } from '../../api/comandos.gen';
import { dinero, etiquetaCodigo, fechaDia, fechaHora } from '../../components/formato';
import { accionesDePago, recortarObservacion } from './reglasCobros';
import type { EstadoCuentas } from './useCuentas';

export default function PanelPendientes({ c, panel }: { c: EstadoCuentas; panel: PagoPorConfirmar[] }) {
  const { cerrarPanel, verComprobante, confirmarDesdePanel, rechazarDesdePanel } = c;
  return (
    <div className="cc-panel-fondo" onClick={cerrarPanel}>
      <aside className="cc-panel" role="dialog" aria-label="Transferencias pendientes de confirmar" onClick={(e) => e.stopPropagation()}>
        <header className="cc-panel-cabecera">
          <h2>⚠ Transferencias pendientes de confirmar</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={cerrarPanel}>
            ×
          </button>
        </header>
        <p className="gs-secundario">Pagos registrados por cajeros que requieren su aprobación. Verifique el comprobante y confírmelo o rechácelo.</p>
        <div className="cc-panel-cuerpo">
          {panel.length === 0 ? (
            <div className="gs-vacio gs-exito">✓ No hay pagos pendientes de confirmar</div>
          ) : (
            <table className="gs-tabla" data-testid="tabla-pendientes">
              <thead>
                <tr>
                  <th>Fecha</th>
                  <th>Cliente</th>
                  <th>Venta</th>
                  <th className="num">Monto</th>
                  <th>Pago</th>
                  <th>Comprobante</th>
                  <th>Acciones</th>
                </tr>
              </thead>
              <tbody>
                {panel.map((p) => (
                  <tr key={p.pago_id}>
                    <td className="cc-nowrap">{fechaHora(p.fecha)}</td>
                    <td>
                      <div className="gs-negrita">{p.cliente_nombre}</div>
                      <div className="gs-secundario cc-chico">{p.cliente_identificacion ?? ''}</div>
                    </td>
                    <td>
                      <div className="cc-nowrap">{p.venta_numero ?? `Cuenta #${p.cuenta_id}`}</div>
                      <div className="gs-secundario cc-chico">{fechaDia(p.venta_fecha)}</div>
                    </td>
                    <td className="num gs-negrita cc-primario">{dinero(p.monto)}</td>
                    <td className="cc-chico">
                      <div>{etiquetaCodigo(p.forma_pago)}</div>
                      {p.banco_nombre && <div>🏦 {p.banco_nombre}</div>}
                      {p.numero_comprobante && (
                        <div>
                          Ref: <code>{p.numero_comprobante}</code>
                        </div>
                      )}
                      {p.observacion && <div title={p.observacion}>{recortarObservacion(p.observacion)}</div>}
                    </td>
                    <td>
                      {p.tiene_comprobante ? (
                        <button type="button" className="btn btn-secundario gs-chico cc-nowrap" title="Haga clic para ampliar" onClick={() => void verComprobante(p.pago_id)}>
                          📎 Ver comprobante
                        </button>
                      ) : (
                        <span className="gs-secundario cc-chico">(sin imagen)</span>
                      )}
                    </td>
                    <td>
                      <span className="cc-acciones">
                        {accionesDePago(p).confirmar && (
                          <button type="button" className="btn btn-exito gs-chico" onClick={() => void confirmarDesdePanel(p)}>
                            ✓ Confirmar
                          </button>
                        )}
                        {accionesDePago(p).rechazar && (
                          <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void rechazarDesdePanel(p)}>
                            ✗ Rechazar
                          </button>
                        )}
                      </span>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
        <footer className="cc-panel-pie">
          <span className="gs-secundario cc-chico">💡 Las transferencias confirmadas reducen el saldo del cliente. Las rechazadas no afectan la cuenta.</span>
          <button type="button" className="btn btn-secundario" onClick={cerrarPanel}>
            Cerrar
          </button>
        </footer>
      </aside>
    </div>
  );
}
