// The tabs "Estado de Resultados", "Balance" and "Rentabilidad por Producto".
import { useEffect } from 'react';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { COLORES_GRAFICO, GraficoAnillo, GraficoBarrasH } from '../../components/Graficos';
import { cifraOGuion, dinero, dineroOGuion, periodo } from '../../components/formato';
import { CifraReporte, ExportarTabla, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import {
  anchoMargen,
  colorMargen,
  exportBalance,
  exportDeTabla,
  exportRentabilidad,
  exportUtilidad,
  otrosIngresos,
  pct1,
} from './reglasReportes';

export function TabUtilidad({ ctx }: { ctx: ContextoTab }) {
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('reporte_utilidad', { fechaInicio: rango.desde, fechaHasta: rango.hasta }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lectura);
  const r = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport({ descripcion: () => (r ? exportUtilidad(r, desde, hasta) : null) }), [r, desde, hasta, registrarExport]);
  if (!r) return null;
  const colorBruta = (r.utilidad_bruta ?? 0) >= 0 ? 'verde' : 'roja';
  const colorNeta = (r.utilidad_neta ?? 0) >= 0 ? 'verde' : 'roja';
  const totalGastos = r.gastos_por_categoria.reduce((s, g) => s + g.monto, 0);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Ventas Brutas" valor={dinero(r.ventas_brutas)} />
        <CifraReporte etiqueta="Costo de Ventas" valor={dineroOGuion(r.costo_ventas)} color="roja" />
        <CifraReporte etiqueta="Utilidad Bruta" valor={dineroOGuion(r.utilidad_bruta)} pie={r.margen_bruto == null ? undefined : `Margen: ${pct1(r.margen_bruto)}`} color={colorBruta} />
        <CifraReporte etiqueta="Gastos" valor={dinero(r.total_gastos)} color="ambar" />
        <CifraReporte etiqueta="Devoluciones" valor={dinero(r.total_devoluciones)} color="roja" />
        <CifraReporte etiqueta="Utilidad Neta" valor={dineroOGuion(r.utilidad_neta)} pie={r.margen_neto == null ? undefined : `Margen: ${pct1(r.margen_neto)}`} color={colorNeta} destacada />
        <CifraReporte etiqueta="Transacciones" valor={String(r.num_ventas)} />
        <CifraReporte etiqueta="Promedio/Venta" valor={dinero(r.promedio_por_venta)} />
      </div>
      <div className="rp-graficos">
        {r.por_categoria.length > 0 && r.por_categoria.some((c) => c.utilidad != null) && (
          <div className="gs-tarjeta">
            <h3>Utilidad por Categoría</h3>
            <GraficoBarrasH
              etiqueta="Utilidad por Categoría"
              colores={COLORES_GRAFICO.slice(0, 6)}
              nombreSerie="Utilidad"
              alto={Math.max(160, r.por_categoria.length * 34)}
              puntos={r.por_categoria.map((c) => ({ etiqueta: c.categoria, valor: c.utilidad ?? 0 }))}
            />
            <ExportarTabla
              descripcion={() =>
                exportDeTabla(
                  'Utilidad por Categoría',
                  periodo(desde, hasta),
                  `utilidad-categorias-${desde}-${hasta}`,
                  ['Categoría', 'Ventas', 'Costo', 'Utilidad'],
                  r.por_categoria.map((c) => [c.categoria, c.ventas.toFixed(2), cifraOGuion(c.costo), cifraOGuion(c.utilidad)]),
                  [1, 2, 3],
                )
              }
            />
          </div>
        )}
        {r.gastos_por_categoria.length > 0 && (
          <div className="gs-tarjeta">
            <h3>Gastos por Categoría</h3>
            <GraficoAnillo
              pastel
              rotulos
              etiqueta="Gastos por Categoría"
              colores={COLORES_GRAFICO}
              alto={240}
              puntos={r.gastos_por_categoria.map((g) => ({
                etiqueta: `${g.categoria} ${totalGastos > 0 ? Math.round((g.monto / totalGastos) * 100) : 0}%`,
                valor: g.monto,
                ayuda: `${g.categoria}: ${dinero(g.monto)}`,
              }))}
            />
          </div>
        )}
      </div>
    </>
  );
}

function Linea({ concepto, monto, clase }: { concepto: string; monto: number; clase?: string }) {
  return (
    <div className={`rp-linea${clase ? ` ${clase}` : ''}`}>
      <span>{concepto}</span>
      <span>{dinero(monto)}</span>
    </div>
  );
}

export function TabBalance({ ctx }: { ctx: ContextoTab }) {
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('reporte_balance', { fechaInicio: rango.desde, fechaHasta: rango.hasta }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lectura);
  const r = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport({ descripcion: () => (r ? exportBalance(r, desde, hasta) : null) }), [r, desde, hasta, registrarExport]);
  if (!r) return null;
  return (
    <div className="rp-balance">
      <div className="gs-tarjeta">
        <h3>INGRESOS</h3>
        <Linea concepto="Efectivo" monto={r.ingresos_efectivo} />
        <Linea concepto="Transferencias" monto={r.ingresos_transferencia} />
        <Linea concepto="Créditos cobrados" monto={r.ingresos_credito_cobrado} />
        {r.ingresos_tarjeta > 0 && <Linea concepto="Tarjeta" monto={r.ingresos_tarjeta} />}
        {r.ingresos_cheque > 0 && <Linea concepto="Cheque" monto={r.ingresos_cheque} />}
        {r.ingresos_caja > 0 && <Linea concepto="Ingresos de caja" monto={r.ingresos_caja} />}
        {otrosIngresos(r) > 0 && <Linea concepto="Otros ingresos" monto={otrosIngresos(r)} />}
        <Linea concepto="TOTAL INGRESOS" monto={r.total_ingresos} clase="rp-total gs-exito" />
      </div>
      <div className="gs-tarjeta">
        <h3>EGRESOS</h3>
        {r.gastos_por_categoria.map((g) => (
          <Linea key={g.categoria} concepto={g.categoria} monto={g.monto} />
        ))}
        {r.total_devoluciones > 0 && <Linea concepto="Devoluciones" monto={r.total_devoluciones} />}
        <Linea concepto="TOTAL EGRESOS" monto={r.total_egresos} clase="rp-total gs-peligro" />
      </div>
      <div className="gs-tarjeta">
        <h3>RESULTADO</h3>
        <div className={`rp-resultado ${r.resultado >= 0 ? 'gs-exito' : 'gs-peligro'}`} data-testid="balance-resultado">
          {dinero(r.resultado)}
        </div>
        <p>{r.resultado >= 0 ? 'Ganancia del periodo' : 'Perdida del periodo'}</p>
        <Linea concepto="Cuentas por cobrar" monto={r.cuentas_por_cobrar} clase="rp-ambar" />
        {r.valor_inventario !== undefined && <Linea concepto="Valor inventario" monto={r.valor_inventario} clase="rp-azul" />}
      </div>
    </div>
  );
}

export function TabProductos({ ctx }: { ctx: ContextoTab }) {
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('reporte_productos_rentabilidad', { fechaInicio: rango.desde, fechaHasta: rango.hasta, limite: 50 }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lectura);
  const filas = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport({ descripcion: () => (filas ? exportRentabilidad(filas, desde, hasta) : null) }), [filas, desde, hasta, registrarExport]);
  if (!filas) return null;
  return (
    <div className="gs-tarjeta">
      <h3>
        Rentabilidad por Producto <span className="gs-secundario">{`${filas.length} productos`}</span>
      </h3>
      {filas.length === 0 ? (
        <p className="gs-vacio">Sin datos para este periodo</p>
      ) : (
        <>
          <GraficoBarrasH
            etiqueta="Más vendidos por ingreso"
            colores={COLORES_GRAFICO.slice(0, 6)}
            nombreSerie="Ingreso"
            alto={Math.max(140, Math.min(filas.length, 10) * 30)}
            puntos={[...filas]
              .sort((a, b) => b.ingreso - a.ingreso)
              .slice(0, 10)
              .map((p) => ({ etiqueta: p.nombre.length > 18 ? `${p.nombre.slice(0, 18)}…` : p.nombre, valor: p.ingreso, ayuda: `${p.nombre}\nIngreso: ${dinero(p.ingreso)}\nUtilidad: ${dinero(p.utilidad)}` }))}
          />
          <ExportarTabla descripcion={() => exportRentabilidad(filas, desde, hasta)} />
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Producto</th>
                <th>Categoría</th>
                <th>Cant.</th>
                <th>Ingreso</th>
                <th>Costo</th>
                <th>Utilidad</th>
                <th>Margen</th>
              </tr>
            </thead>
            <tbody>
              {filas.map((p, i) => (
                <tr key={i}>
                  <td>
                    <strong>{p.nombre}</strong>
                  </td>
                  <td>{p.categoria ?? ''}</td>
                  <td>{Math.round(p.cantidad)}</td>
                  <td>{dinero(p.ingreso)}</td>
                  <td>{dineroOGuion(p.costo)}</td>
                  <td className={(p.utilidad ?? 0) >= 0 ? 'gs-exito' : 'gs-peligro'}>{dineroOGuion(p.utilidad)}</td>
                  <td>
                    {p.margen == null ? (
                      '—'
                    ) : (
                      <span className={`rp-margen rp-${colorMargen(p.margen)}`}>
                        <span className="rp-barra">
                          <span style={{ width: `${anchoMargen(p.margen)}%` }} />
                        </span>
                        {pct1(p.margen)}
                      </span>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </div>
  );
}
