// The tab "💸 Gastos": the period's expenses by day, category and user.
import { useEffect } from 'react';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { COLORES_GRAFICO, GraficoAnillo, GraficoSerie } from '../../components/Graficos';
import { diaMes, dinero, periodo } from '../../components/formato';
import { CifraReporte, ExportarTabla, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { exportDeTabla } from './reglasReportes';

// A category's share of the total with one decimal; 0 when the total is 0.
export function participacion(parte: number, total: number): string {
  return `${(total > 0 ? (parte / total) * 100 : 0).toFixed(1)}%`;
}

export default function TabGastos({ ctx }: { ctx: ContextoTab }) {
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('resumen_gastos_rango', { fechaDesde: rango.desde, fechaHasta: rango.hasta }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lectura);
  const r = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  if (!r) return null;
  const dias = r.por_dia.length;
  const sub = periodo(desde, hasta);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Total gastos" valor={dinero(r.total)} color="roja" />
        <CifraReporte etiqueta="Cantidad" valor={String(r.count)} />
        <CifraReporte etiqueta="Promedio por gasto" valor={dinero(r.promedio)} />
        <CifraReporte etiqueta="Días con gastos" valor={String(dias)} />
        {dias > 1 && <CifraReporte etiqueta="Promedio diario" valor={dinero(r.total / dias)} />}
      </div>
      {r.count === 0 && <p className="gs-vacio">No hay gastos en este período.</p>}
      {dias > 1 && (
        <div className="gs-tarjeta">
          <h3>📈 Gastos por día</h3>
          <GraficoSerie
            tipo="barras"
            etiqueta="Gastos por día"
            colores={['#ef4444']}
            nombreSerie="Gastos"
            puntos={r.por_dia.map((d) => ({ etiqueta: diaMes(d.dia), valor: d.total, ayuda: `Gastos: ${dinero(d.total)}` }))}
          />
        </div>
      )}
      {r.por_categoria.length > 0 && (
        <div className="gs-tarjeta">
          <h3>🏷 Por categoría</h3>
          <ExportarTabla
            descripcion={() =>
              exportDeTabla(
                'Gastos por categoría',
                sub,
                `gastos-categorias-${desde}-${hasta}`,
                ['Categoría', 'Gastos', 'Total', '%'],
                r.por_categoria.map((c) => [c.categoria, c.count, c.total.toFixed(2), participacion(c.total, r.total)]),
                [1, 2],
              )
            }
          />
          <div className="rp-dos">
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Categoría</th>
                  <th>Gastos</th>
                  <th>Total</th>
                  <th>%</th>
                </tr>
              </thead>
              <tbody>
                {r.por_categoria.map((c) => (
                  <tr key={c.categoria}>
                    <td>{c.categoria}</td>
                    <td>{c.count}</td>
                    <td>{dinero(c.total)}</td>
                    <td>{participacion(c.total, r.total)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            <GraficoAnillo
              pastel
              etiqueta="Gastos por categoría"
              colores={COLORES_GRAFICO}
              puntos={r.por_categoria.map((c) => ({ etiqueta: c.categoria, valor: c.total, ayuda: `${c.categoria}: ${dinero(c.total)}` }))}
            />
          </div>
        </div>
      )}
      {r.por_usuario.length > 0 && (
        <div className="gs-tarjeta">
          <h3>👤 Por usuario</h3>
          <ExportarTabla
            descripcion={() =>
              exportDeTabla(
                'Gastos por usuario',
                sub,
                `gastos-usuarios-${desde}-${hasta}`,
                ['Usuario', 'Gastos registrados', 'Total'],
                r.por_usuario.map((u) => [u.usuario, u.count, u.total.toFixed(2)]),
                [1, 2],
              )
            }
          />
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Usuario</th>
                <th>Gastos registrados</th>
                <th>Total</th>
              </tr>
            </thead>
            <tbody>
              {r.por_usuario.map((u) => (
                <tr key={u.usuario}>
                  <td>{u.usuario}</td>
                  <td>{u.count}</td>
                  <td>{dinero(u.total)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}
