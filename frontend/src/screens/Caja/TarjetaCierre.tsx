// The open session: when it opened, its breakdown, the money held for other
// areas, the counted cash with the explanation of a difference, and the
// withdrawals, income and movements beside it.
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { AbonoHoldingCaja, CajaAbierta, HoldingCaja, MovimientoCaja, ResumenCierreCaja } from '../../api/comandos.gen';
import { dinero, etiquetaCodigo, fechaHora, horaDe } from '../../components/formato';
import { navegar } from '../../store';
import DesgloseCaja from './DesgloseCaja';
import { FormIngreso, FormRetiro, TablaMovimientos } from './MovimientosCaja';
import { hayDiferencia, sumaMontos } from './reglasCaja';
import type { CierreCaja } from './useCierreCaja';

interface Props {
  caja: CajaAbierta;
  resumen: ResumenCierreCaja | null;
  holdings: HoldingCaja[];
  abonosMesa: AbonoHoldingCaja[];
  movimientos: MovimientoCaja[];
  bancos: CuentaBancoGuardada[];
  cierre: CierreCaja;
  ciego: boolean;
  esAdmin: boolean;
  formRetiro: boolean;
  setFormRetiro: (v: boolean) => void;
  formIngreso: boolean;
  setFormIngreso: (v: boolean) => void;
  onRetiro: (m: number) => Promise<void>;
  onIngreso: (m: number) => Promise<void>;
  onCambioMovimientos: () => void;
}

export default function TarjetaCierre(props: Props) {
  const { caja, holdings, abonosMesa, cierre: c, ciego, esAdmin, formRetiro, formIngreso } = props;
  const { montoReal, difCierre } = c;
  return (
    <div className="cj-columnas">
      <div className="gs-tarjeta">
        <h3>Cerrar Caja</h3>
        <p className="gs-aviso info">
          ⏰ Caja abierta el {fechaHora(caja.fecha_apertura)}
          <br />
          <small>
            El desglose cuenta solo ventas/gastos/retiros desde esa hora. Para ver TODAS las ventas del día (incluyendo sesiones cerradas), ir a "Ventas".
          </small>
        </p>
        {/* The breakdown opens with the opening amount; a blind closing shows it alone. */}
        {ciego ? (
          <div className="gs-linea">
            <span>Monto inicial:</span>
            <b>{dinero(caja.monto_inicial)}</b>
          </div>
        ) : (
          <DesgloseCaja caja={caja} resumen={props.resumen} movimientos={props.movimientos} />
        )}
        {holdings.length > 0 && (
          <div className="gs-aviso advertencia" style={{ marginTop: 12 }}>
            <b>
              ⚠ Anticipos en holding ({holdings.length}) · {dinero(sumaMontos(holdings))}
            </b>
            <p className="gs-nota">
              Este dinero está físicamente en la caja (los abonos en efectivo ya cuentan en el efectivo esperado) pero pertenece a órdenes de servicio aún
              no entregadas. Si se cancelan las órdenes, debe devolverse al cliente. No lo retires al cierre.
            </p>
            {holdings.map((h, i) => (
              <div key={h.abono_id ?? i} className="gs-linea">
                <span>
                  <b>{h.orden_numero}</b>
                  {h.cliente_nombre ? ` · ${h.cliente_nombre}` : ''}
                  <div className="gs-nota">{h.equipo_descripcion}</div>
                </span>
                <span>
                  {dinero(h.monto)} {etiquetaCodigo(h.forma_pago)}
                </span>
              </div>
            ))}
          </div>
        )}
        {abonosMesa.length > 0 && (
          <div className="gs-aviso info" style={{ marginTop: 12 }}>
            <b>
              💵 Abonos de mesa sin cerrar ({abonosMesa.length}) · {dinero(sumaMontos(abonosMesa))}
            </b>
            <p className="gs-nota">
              Pagos parciales recibidos en mesas todavía abiertas. Ese efectivo está en la caja pero la venta se registra al cerrar la mesa. No lo cuentes como
              sobrante.
            </p>
            {abonosMesa.map((a) => (
              <div key={a.id} className="gs-linea">
                <span>
                  {a.mesa_nombre} · {horaDe(a.fecha)}
                </span>
                <span>
                  {dinero(a.monto)} {etiquetaCodigo(a.forma_pago)}
                </span>
              </div>
            ))}
          </div>
        )}
        <hr className="gs-separador" />
        <label className="gs-campo">
          Monto real contado en caja
          <input
            ref={c.campoReal}
            className="gs-input cj-monto"
            type="number"
            step="0.01"
            placeholder="0.00"
            value={montoReal}
            onChange={(e) => c.setMontoReal(e.target.value)}
          />
        </label>
        {!ciego && montoReal !== '' && hayDiferencia(difCierre) && (
          <>
            <p className={`gs-negrita ${difCierre < 0 ? 'gs-peligro' : 'gs-advertencia'}`} data-testid="descuadre">
              ⚠ Descuadre: {dinero(difCierre)} ({difCierre < 0 ? 'faltante' : 'sobrante'})
            </p>
            <label className="gs-campo">
              Motivo del descuadre *
              <textarea
                className="gs-textarea"
                rows={2}
                placeholder="Ej: cliente pago de más en efectivo / falta vuelto entregado / etc."
                value={c.motivoDesc}
                onChange={(e) => c.setMotivoDesc(e.target.value)}
              />
            </label>
            {esAdmin && difCierre < 0 && (
              <div className="gs-aviso info" style={{ marginTop: 8 }}>
                💡 <b>Solo admin</b>: si no puede encontrar el origen del descuadre, puede ajustar el monto esperado a $0 registrando un retiro tipo [AJUSTE] con
                el motivo que describa arriba. Queda en el historial.
                <div style={{ marginTop: 6 }}>
                  <button type="button" className="btn btn-secundario gs-chico" disabled={c.ocupada} onClick={() => void c.ajustarACero()}>
                    🔧 Ajustar caja a $0 (retiro de ajuste)
                  </button>
                </div>
              </div>
            )}
          </>
        )}
        <label className="gs-campo" style={{ marginTop: 10 }}>
          Observación adicional (opcional)
          <input className="gs-input" value={c.observacion} onChange={(e) => c.setObservacion(e.target.value)} />
        </label>
        <div className="gs-botones" style={{ marginTop: 16 }}>
          <button type="button" className="btn btn-secundario" onClick={() => navegar('/pos')}>
            + Nueva Venta
          </button>
          <button type="button" className="btn btn-secundario" onClick={() => props.setFormRetiro(!formRetiro)}>
            Retiro de Caja
          </button>
          {esAdmin && (
            <button
              type="button"
              className="btn btn-secundario"
              title="Registrar ingreso manual a caja (ej: compensar gasto erróneo de caja anterior, aporte del dueño)"
              onClick={() => props.setFormIngreso(!formIngreso)}
            >
              + Ingreso a Caja
            </button>
          )}
          <button type="button" className="btn btn-peligro" disabled={c.ocupada} onClick={() => void c.pedirCierre()}>
            Cerrar Caja
          </button>
        </div>
      </div>
      <div className="cj-lado">
        {formRetiro && <FormRetiro bancos={props.bancos} onCancelar={() => props.setFormRetiro(false)} onHecho={props.onRetiro} />}
        {formIngreso && esAdmin && <FormIngreso onCancelar={() => props.setFormIngreso(false)} onHecho={props.onIngreso} />}
        {!formRetiro && !formIngreso && (
          <div className="gs-aviso info">
            💡 Los retiros bajan el monto esperado; los ingresos manuales (solo administradores) lo suben. Los retiros a una cuenta bancaria hechos por un
            cajero quedan en tránsito hasta que se confirme el depósito.
          </div>
        )}
      </div>
      <div className="cj-ancho">
        <TablaMovimientos filas={props.movimientos} onCambio={props.onCambioMovimientos} />
      </div>
    </div>
  );
}
