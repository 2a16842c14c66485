// The tab "Cajeros": sales and cash-count differences per cashier.
import { useEffect } from 'react';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { GraficoSerie } from '../../components/Graficos';
import { cantidad, dinero, fechaHora, periodo } from '../../components/formato';
import { CifraReporte, ExportarTabla, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { exportDeTabla } from './reglasReportes';

const MEDALLAS = ['🥇', '🥈', '🥉'];

// The colour of a cash-count difference: red below 0, amber above, neutral at 0.
export function claseDescuadre(d: number | null | undefined): string {
  if (d === null || d === undefined) return '';
  const c = d < 0 ? 'gs-peligro' : d > 0 ? 'rp-ambar' : '';
  return Math.abs(d) > 0.01 ? `${c} rp-negrita`.trim() : c;
}

export default function TabCajeros({ ctx }: { ctx: ContextoTab }) {
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('reporte_ventas_por_cajero', { fechaDesde: rango.desde, fechaHasta: rango.hasta }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lectura);
  const r = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  if (!r) return null;
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Cajeros activos" valor={cantidad(r.total_cajeros)} />
        <CifraReporte etiqueta="Total ventas" valor={dinero(r.total_global)} color="azul" />
        <CifraReporte etiqueta="N° transacciones" valor={String(r.num_ventas_global)} />
        <CifraReporte etiqueta="Ticket promedio" valor={dinero(r.ticket_promedio_global)} color="verde" />
        <CifraReporte etiqueta="Descuadre neto" valor={dinero(r.descuadre_neto_global)} color={r.descuadre_neto_global < 0 ? 'roja' : 'verde'} />
      </div>
      {r.cajeros.length === 0 ? (
        <p className="gs-vacio">Sin ventas registradas en este período</p>
      ) : (
        <>
          {r.cajeros.length > 1 && (
            <div className="gs-tarjeta">
              <h3>🏆 Ranking de cajeros (top 5)</h3>
              <GraficoSerie
                tipo="barras"
                etiqueta="Ranking de cajeros"
                nombreSerie="Total ventas"
                puntos={r.cajeros.slice(0, 5).map((c) => ({ etiqueta: c.cajero, valor: c.total, ayuda: `Total ventas: ${dinero(c.total)}` }))}
              />
            </div>
          )}
          <ExportarTabla
            descripcion={() =>
              exportDeTabla(
                'Ventas por Cajero',
                periodo(desde, hasta),
                `cajeros-${desde}-${hasta}`,
                ['#', 'Cajero', 'Ventas', 'Total', 'Promedio/ticket', 'Unidades', 'Top producto', 'Efectivo', 'Transferencia', 'Tarjeta', 'Crédito', 'Otros', 'Cierres', 'Descuadre'],
                r.cajeros.map((c, i) => [
                  i + 1,
                  c.cajero,
                  c.num_ventas,
                  c.total.toFixed(2),
                  c.ticket_promedio.toFixed(2),
                  Math.round(c.unidades_vendidas ?? 0),
                  c.top_producto ?? '-',
                  c.total_efectivo.toFixed(2),
                  c.total_transfer.toFixed(2),
                  c.total_tarjeta.toFixed(2),
                  c.total_credito.toFixed(2),
                  c.total_otros.toFixed(2),
                  c.cajas_cerradas,
                  c.descuadre_neto === null || c.descuadre_neto === undefined ? '-' : c.descuadre_neto.toFixed(2),
                ]),
                [2, 3, 4, 5, 7, 8, 9, 10, 11, 12],
              )
            }
          />
          <table className="gs-tabla" data-testid="tabla-cajeros">
            <thead>
              <tr>
                {['#', 'Cajero', 'Ventas', 'Total', 'Promedio/ticket', 'Unidades', 'Top producto', 'Efectivo', 'Transferencia', 'Tarjeta', 'Crédito', 'Otros', 'Cierres', 'Descuadre'].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {r.cajeros.map((c, i) => (
                <tr key={c.cajero}>
                  <td title={i < 3 ? `${i + 1}° lugar` : undefined}>{i < 3 ? MEDALLAS[i] : i + 1}</td>
                  <td>
                    <strong>{c.cajero}</strong>
                    {c.num_facturas > 0 && <div className="gs-secundario">{`Facturas: ${c.num_facturas_autorizadas}/${c.num_facturas} autorizadas`}</div>}
                    {c.primera_venta && c.ultima_venta && <div className="gs-secundario">{`${fechaHora(c.primera_venta)} → ${fechaHora(c.ultima_venta)}`}</div>}
                  </td>
                  <td>{c.num_ventas}</td>
                  <td>{dinero(c.total)}</td>
                  <td className="gs-exito">{dinero(c.ticket_promedio)}</td>
                  <td>{Math.round(c.unidades_vendidas ?? 0)}</td>
                  <td>
                    {c.top_producto ? (
                      <>
                        {c.top_producto}
                        <div className="gs-secundario">{`${c.top_producto_unidades ?? 0} unid.`}</div>
                      </>
                    ) : (
                      '-'
                    )}
                  </td>
                  <td>{dinero(c.total_efectivo)}</td>
                  <td>{dinero(c.total_transfer)}</td>
                  <td>{dinero(c.total_tarjeta)}</td>
                  <td className={c.total_credito > 0 ? 'rp-ambar' : ''}>{dinero(c.total_credito)}</td>
                  <td>{dinero(c.total_otros)}</td>
                  <td>{c.cajas_cerradas}</td>
                  <td className={claseDescuadre(c.descuadre_neto)}>{c.descuadre_neto === null || c.descuadre_neto === undefined ? '-' : dinero(c.descuadre_neto)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <p className="gs-secundario">
            💡 Haga clic en &quot;Cajeros&quot; para refrescar. Las columnas Cierres/Descuadre solo cuentan cierres en el período (cajero que cerró). Para ver el detalle de un cierre con audit log, vaya a Caja → Historial caja.
          </p>
        </>
      )}
    </>
  );
}
