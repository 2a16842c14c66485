// The summary of what customers owe: the figures, the card of transfers
// waiting for the administrator and the list of debtors.
import FilaVacia from '../../components/FilaVacia';
import { dinero } from '../../components/formato';
import { CifrasDeuda } from '../../components/PagoDeCuenta';
import type { EstadoCuentas } from './useCuentas';

export default function ResumenDeudores({ c }: { c: EstadoCuentas }) {
  const { esAdmin, confirmaPagos, deudores, pendientes, setVerBancos, abrirPanel, verCliente } = c;
  const totalDeuda = deudores.reduce((s, d) => s + (Number(d.total_deuda) || 0), 0);

  return (
    <>
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Cuentas por Cobrar</h1>
        <div className="gs-acciones">
          {esAdmin && (
            <button type="button" className="btn btn-secundario" onClick={() => setVerBancos(true)}>
              Gestionar bancos
            </button>
          )}
          {totalDeuda > 0 && (
            <span className="cc-total-cabecera">
              Total pendiente: <b className="gs-peligro">{dinero(totalDeuda)}</b>
            </span>
          )}
        </div>
      </div>
      <CifrasDeuda
        total={totalDeuda}
        cuentas={deudores.reduce((s, d) => s + (Number(d.num_cuentas) || 0), 0)}
        colorCuentas="azul"
        etiquetaPersonas="Deudores"
        personas={deudores.length}
        testId="cifras-cobrar"
      >
        {confirmaPagos && pendientes > 0 && (
          <button type="button" className="gs-cifra ambar cc-cifra-boton" title="Haga clic para revisar y confirmar/rechazar" onClick={abrirPanel}>
            <div className="etiqueta">⚠ Transferencias pendientes</div>
            <div className="valor gs-advertencia">{pendientes}</div>
            <div className="gs-nota">Haga clic para revisar →</div>
          </button>
        )}
      </CifrasDeuda>
      <div className="gs-marco-tabla">
        <table className="gs-tabla" data-testid="tabla-deudores">
          <thead>
            <tr>
              <th>Cliente</th>
              <th className="num">Cuentas</th>
              <th className="num">Total Deuda</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {deudores.length === 0 ? (
              <FilaVacia columnas={4}>No hay cuentas pendientes</FilaVacia>
            ) : (
              deudores.map((d) => (
                <tr key={d.cliente_id}>
                  <td className="gs-negrita">{d.cliente_nombre}</td>
                  <td className="num">{d.num_cuentas}</td>
                  <td className="num gs-peligro gs-negrita">{dinero(d.total_deuda)}</td>
                  <td className="num">
                    <button type="button" className="btn btn-secundario gs-chico" onClick={() => verCliente(d)}>
                      Ver detalle
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </>
  );
}
