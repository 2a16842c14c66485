// The summary of the closing just made: its figures, the deposits and
// withdrawals recorded against it and the cash left in the drawer, with the
// closing report (ticket or A4), the deposit to the bank and signing out.
import type { MovimientoCaja, ResumenCaja } from '../../api/comandos.gen';
import { dinero, dineroOGuion, horaDe } from '../../components/formato';
import { TablaMovimientos } from './MovimientosCaja';
import { esIngreso, sumaMontos } from './reglasCaja';

interface Props {
  cierre: ResumenCaja;
  movCerrada: MovimientoCaja[];
  disponible: number | null;
  modoPdf: boolean;
  imprimiendo: boolean;
  puedeConfirmar: boolean;
  onTicket: (id: number) => void;
  onA4: (id: number) => void;
  onDeposito: () => void;
  onCerrarSesion: () => void;
  onCambioMovimientos: () => void;
}

export default function ResumenCierre({ cierre, movCerrada, disponible, modoPdf, imprimiendo, puedeConfirmar, onTicket, onA4, onDeposito, onCerrarSesion, onCambioMovimientos }: Props) {
  const id = cierre.caja.id;
  // Each movement by its kind as the back end names it: cash-ins add, the rest take out.
  const ingresos = movCerrada.filter(esIngreso);
  const salidas = movCerrada.filter((m) => !esIngreso(m));
  return (
    <div className="cj-columnas">
      <div className="gs-tarjeta" data-testid="resumen-cierre">
        <h3>Resumen de Cierre de Caja</h3>
        <div className="gs-linea">
          <span>Total ventas:</span>
          <b>{dinero(cierre.total_ventas)}</b>
        </div>
        <div className="gs-linea">
          <span>Número de ventas:</span>
          <b>{cierre.num_ventas}</b>
        </div>
        <div className="gs-linea">
          <span>Efectivo ventas:</span>
          <b>{dineroOGuion(cierre.total_efectivo)}</b>
        </div>
        <div className="gs-linea">
          <span>Total gastos:</span>
          <b>{dineroOGuion(cierre.total_gastos)}</b>
        </div>
        {(cierre.total_retiros ?? 0) > 0 && (
          <div className="gs-linea gs-peligro">
            <span>(-) Retiros:</span>
            <b>{dinero(cierre.total_retiros)}</b>
          </div>
        )}
        {((cierre.total_cobros_efectivo ?? 0) > 0 || cierre.total_cobros_banco > 0) && (
          <>
            <div className="gs-linea">
              <span>Cobros en efectivo:</span>
              <b>{dineroOGuion(cierre.total_cobros_efectivo)}</b>
            </div>
            <div className="gs-linea">
              <span>Cobros en banco:</span>
              <b>{dinero(cierre.total_cobros_banco)}</b>
            </div>
          </>
        )}
        <hr className="gs-separador" />
        <div className="gs-linea">
          <span>Monto esperado:</span>
          <b>{dineroOGuion(cierre.caja.monto_esperado)}</b>
        </div>
        <div className="gs-linea">
          <span>Diferencia:</span>
          <b className={cierre.caja.diferencia == null ? '' : cierre.caja.diferencia >= 0 ? 'gs-exito' : 'gs-peligro'}>{dineroOGuion(cierre.caja.diferencia)}</b>
        </div>
        {movCerrada.length > 0 && (
          <>
            <hr className="gs-separador" />
            <div className="gs-linea">
              <b>Movimientos de caja registrados ({movCerrada.length})</b>
            </div>
            {ingresos.length > 0 && (
              <div className="gs-linea gs-exito" data-testid="resumen-ingresos">
                <span>(+) Ingresos de caja ({ingresos.length}):</span>
                <b>+{dinero(sumaMontos(ingresos))}</b>
              </div>
            )}
            {salidas.length > 0 && (
              <div className="gs-linea gs-peligro" data-testid="resumen-retiros">
                <span>(-) Depósitos / retiros ({salidas.length}):</span>
                <b>-{dinero(sumaMontos(salidas))}</b>
              </div>
            )}
            <div className="cj-lista-corta">
              {movCerrada.map((m) => {
                const ingreso = esIngreso(m);
                return (
                  <div key={m.id} className="gs-linea" data-testid="resumen-movimiento">
                    <span>
                      {horaDe(m.fecha)} · {ingreso ? '+' : '-'}
                      {dinero(m.monto)} · {m.banco_nombre || m.motivo || '—'}
                    </span>
                    {ingreso ? (
                      <span className="gs-insignia verde">Ingreso</span>
                    ) : (
                      <span className={`gs-insignia ${m.estado === 'DEPOSITADO' ? 'verde' : m.estado === 'EN_TRANSITO' ? 'ambar' : ''}`}>
                        {m.estado === 'DEPOSITADO' ? 'OK' : m.estado === 'EN_TRANSITO' ? 'Pdte' : 'Sin dep'}
                      </span>
                    )}
                  </div>
                );
              })}
            </div>
            {(() => {
              const resto = disponible ?? cierre.caja.monto_real ?? 0;
              return (
                <div className="gs-linea total">
                  <span>Efectivo restante en caja:</span>
                  <span className={resto >= 0 ? 'gs-exito' : 'gs-peligro'} data-testid="efectivo-restante">
                    {dinero(resto)}
                  </span>
                </div>
              );
            })()}
          </>
        )}
        <div className="gs-botones" style={{ marginTop: 16, justifyContent: 'flex-start' }}>
          <button
            type="button"
            className="btn btn-secundario"
            disabled={imprimiendo || !id}
            onClick={() => id && onTicket(id)}
          >
            {imprimiendo ? 'Imprimiendo...' : modoPdf ? 'Imprimir Ticket (PDF)' : 'Imprimir Ticket'}
          </button>
          <button type="button" className="btn btn-secundario" disabled={imprimiendo || !id} onClick={() => id && onA4(id)}>
            {imprimiendo ? '...' : 'Reporte A4 (PDF)'}
          </button>
          {puedeConfirmar && (
            <button type="button" className="btn btn-primario" onClick={onDeposito}>
              🏦 Registrar depósito a banco
            </button>
          )}
        </div>
        <p className="gs-aviso exito" style={{ marginTop: 14 }}>
          ✓ Caja cerrada. Imprima el ticket o registre el depósito a banco si lo necesita. Cuando esté listo, cierre su sesión para que el siguiente cajero pueda
          abrir.
        </p>
        <button
          type="button"
          className="btn btn-secundario"
          onClick={onCerrarSesion}
        >
          🔓 Cerrar sesión
        </button>
      </div>
      <div className="cj-lado cj-ancho">
        <TablaMovimientos filas={movCerrada} onCambio={onCambioMovimientos} />
      </div>
    </div>
  );
}
