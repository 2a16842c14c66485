// The breakdown of an open session's expected cash: the opening amount, cash
// sales and collections, manual income, expenses and withdrawals (each with
// its detail on demand), the advances of service orders and of table orders,
// and the other payment methods, which leave the drawer alone. Every figure, the expected
// cash included, is the back end's: the page adds nothing up itself.
import { useState } from 'react';
import type { CajaAbierta, MovimientoCaja, ResumenCierreCaja } from '../../api/comandos.gen';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero, horaDe } from '../../components/formato';
import { plural } from '../Ventas/reglasVentas';

// Expenses per page of the detail; the summary counts and totals them all.
const GASTOS_POR_PAGINA = 100;

export default function DesgloseCaja({ caja, resumen, movimientos }: { caja: CajaAbierta; resumen: ResumenCierreCaja | null; movimientos: MovimientoCaja[] }) {
  const [detalle, setDetalle] = useState(false);
  const r: Partial<ResumenCierreCaja> = resumen ?? {};
  // The breakdown and the expected amount it adds up to come from the same
  // reading, so one never shows beside a staler copy of the other.
  const cajaDesglose = resumen?.caja ?? caja;
  // The session's expenses, newest first, read a page at a time once the detail is open.
  const gastos = usePaginas('listar_gastos_caja', { cajaId: caja.id ?? 0 }, (g) => ({ despuesFecha: g.fecha, despuesId: g.id }), GASTOS_POR_PAGINA, {
    omitir: !detalle || (r.num_gastos ?? 0) === 0,
  });
  // The withdrawals among the session's movements, which the screen lists beside this.
  const retiros = movimientos.filter((m) => m.tipo !== 'INGRESO');
  const esperadoDesglose = cajaDesglose.monto_esperado ?? 0;
  const numVentas = r.num_ventas_efectivo ?? 0;
  const abonos = r.total_abonos_servicio ?? 0;
  const abonosMesa = r.total_abonos_mesa ?? 0;
  // Card vouchers and cheques are counted at the closing from these lines.
  const otras = (
    [
      [`Transferencia (${plural(r.num_ventas_transfer ?? 0, 'venta')})`, r.total_transferencia ?? 0],
      ['Tarjeta', r.total_tarjeta ?? 0],
      ['Cheque', r.total_cheque ?? 0],
      ['Otras', r.total_otros ?? 0],
      [`Crédito (${plural(r.num_ventas_credito ?? 0, 'venta')})`, r.total_credito ?? 0],
      ['Cobros CXC al banco', r.total_cobros_banco ?? 0],
    ] as const
  ).filter(([, monto]) => monto > 0);
  return (
    <div className="cj-desglose" data-testid="desglose-caja">
      <div className="gs-linea">
        <span>Monto inicial:</span>
        <span>+{dinero(cajaDesglose.monto_inicial ?? 0)}</span>
      </div>
      <div className="gs-linea">
        <span>
          Ventas EFECTIVO ({numVentas} {numVentas === 1 ? 'venta' : 'ventas'} en esta sesión):
        </span>
        <span>+{dinero(r.total_efectivo)}</span>
      </div>
      {(r.total_cobros_efectivo ?? 0) > 0 && (
        <div className="gs-linea">
          <span>Cobros CXC en efectivo:</span>
          <span>+{dinero(r.total_cobros_efectivo)}</span>
        </div>
      )}
      {(r.total_ingresos ?? 0) > 0 && (
        <div className="gs-linea gs-exito">
          <span>(+) Ingresos manuales:</span>
          <span>+{dinero(r.total_ingresos)}</span>
        </div>
      )}
      {(r.total_gastos ?? 0) > 0 && (
        <>
          <div className="gs-linea gs-peligro">
            <span>(−) Gastos ({r.num_gastos ?? 0}):</span>
            <span>−{dinero(r.total_gastos)}</span>
          </div>
          {detalle &&
            (gastos.filas ?? []).map((g) => (
              <div key={g.id} className="gs-linea cj-detalle" data-testid="gasto-de-la-caja">
                <span>
                  · {horaDe(g.fecha)} {g.categoria}
                  {g.descripcion ? ` — ${g.descripcion}` : ''}
                </span>
                <span>−{dinero(g.monto)}</span>
              </div>
            ))}
          {detalle && gastos.hayMas && <BotonVerMas leyendo={gastos.leyendoMas} onVerMas={() => void gastos.verMas()} />}
        </>
      )}
      {(r.total_retiros ?? 0) > 0 && (
        <>
          <div className="gs-linea gs-peligro">
            <span>(−) Retiros ({r.num_retiros ?? 0}):</span>
            <span>−{dinero(r.total_retiros)}</span>
          </div>
          {detalle &&
            retiros.map((m) => (
              <div key={m.id} className="gs-linea cj-detalle">
                <span>
                  · {horaDe(m.fecha)} {m.usuario}
                  {m.banco_nombre ? ` → ${m.banco_nombre}` : ''}
                  {m.motivo ? ` — ${m.motivo}` : ''}
                </span>
                <span>−{dinero(m.monto)}</span>
              </div>
            ))}
        </>
      )}
      {abonos !== 0 && (
        <div className="gs-linea">
          <span>(+/-) Abonos servicio técnico:</span>
          <span>
            {abonos > 0 ? '+' : '−'}
            {dinero(Math.abs(abonos))}
          </span>
        </div>
      )}
      {abonosMesa !== 0 && (
        <div className="gs-linea" data-testid="abonos-mesa">
          <span>(+/-) Abonos de mesas:</span>
          <span>
            {abonosMesa > 0 ? '+' : '−'}
            {dinero(Math.abs(abonosMesa))}
          </span>
        </div>
      )}
      <div className="gs-linea total">
        <span>= Monto esperado (efectivo):</span>
        <span data-testid="monto-esperado">{dinero(esperadoDesglose)}</span>
      </div>
      {otras.length > 0 && (
        <div className="gs-aviso info" data-testid="otras-formas-pago">
          ℹ Otras formas de pago (no afectan el efectivo en caja):
          {otras.map(([texto, monto]) => (
            <div key={texto} className="gs-linea">
              <span>· {texto}:</span>
              <span>{dinero(monto)}</span>
            </div>
          ))}
        </div>
      )}
      {((r.num_gastos ?? 0) > 0 || (r.num_retiros ?? 0) > 0) && (
        <button type="button" className="btn btn-fantasma gs-chico" onClick={() => setDetalle(!detalle)}>
          {detalle ? '▲ Ocultar detalle de gastos/retiros' : '▼ Ver detalle de gastos/retiros'}
        </button>
      )}
    </div>
  );
}
