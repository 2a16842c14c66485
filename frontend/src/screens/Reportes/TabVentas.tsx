// The tab "Ventas detalladas": the period's sales with filters, the range's
// figures, totals by payment form and per day (all from the back end, over
// the whole range), one page of the sales at a time, and exports that the
// back end writes from the whole list.
import { useEffect, useState } from 'react';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { COLORES_GRAFICO, GraficoAnillo, GraficoSerie } from '../../components/Graficos';
import { diaMes, dinero, etiquetaCodigo, fechaDia, fechaHora } from '../../components/formato';
import { BotonTrabajo, CifraReporte, useExportador, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { argsVentas, FILTRO_VENTAS_VACIO, type FiltroVentas, type ReporteVentas } from './exportaciones';

export default function TabVentas({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const rango = useRangoDeTab(ctx);
  const [filtro, setFiltro] = useState<FiltroVentas>(FILTRO_VENTAS_VACIO);
  // The filters of the report shown: a page change keeps them, whatever the selects hold.
  const [aplicado, setAplicado] = useState<FiltroVentas>(FILTRO_VENTAS_VACIO);
  // A new range is read with the filters the selects hold then, as "Aplicar" reads.
  const [rangoLeido, setRangoLeido] = useState(rango);
  if (rangoLeido !== rango) {
    setRangoLeido(rango);
    setAplicado(filtro);
  }
  const avisoError = 'Error: ';
  const lecturaOpciones = useComando('reporte_ventas_filtros_disponibles', { fechaDesde: rango.desde, fechaHasta: rango.hasta }, { avisoError });
  const primera = useComando('reporte_ventas_filtrable', { ...argsVentas(rango.desde, rango.hasta, aplicado), pagina: 1 }, { avisoError });
  // Every reading of the first page takes the filters the selects hold then.
  const leerPrimera = () => {
    if (JSON.stringify(filtro) === JSON.stringify(aplicado)) primera.recargar();
    else setAplicado(filtro);
  };
  useLecturasDeTab(ctx, lecturaOpciones, { cargando: primera.cargando, recargar: leerPrimera });
  const opciones = useUltimaRespuesta(lecturaOpciones.datos) ?? null;
  const primeraVista = useUltimaRespuesta(primera.datos) ?? null;
  // The page turned to, until the first page is read again.
  const [otraPagina, setOtraPagina] = useState<ReporteVentas | null>(null);
  useEffect(() => setOtraPagina(null), [primera.datos]);
  const r = otraPagina ?? primeraVista;
  const paso = useComando();
  const cambiando = paso.ocupada;
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  const cambiar = (p: Partial<FiltroVentas>) => setFiltro((f) => ({ ...f, ...p }));
  const recargar = () => {
    lecturaOpciones.recargar();
    leerPrimera();
  };
  const paginas = r ? Math.max(1, Math.ceil(r.total_filas / Math.max(1, r.por_pagina))) : 1;
  const irAPagina = async (pagina: number) => {
    const x = await paso.ejecutar('reporte_ventas_filtrable', { ...argsVentas(r?.fecha_desde ?? desde, r?.fecha_hasta ?? hasta, aplicado), pagina }, { avisoError });
    if (x.ok) setOtraPagina(x.datos);
  };
  const exportar = async (formato: 'xlsx' | 'pdf' | 'csv') => {
    if (!r) return;
    const ruta = await ex.elegirRuta(`ventas_${r.fecha_desde}_${r.fecha_hasta}.${formato}`, formato);
    if (!ruta) return;
    await ex.escribir(ruta, (o) => primera.ejecutar('exportar_reporte_ventas', { ...argsVentas(r.fecha_desde, r.fecha_hasta, aplicado), ruta, formato }, o), `Reporte exportado a ${ruta}`, 'Error exportando: ');
  };
  const porDia = r?.por_dia ?? [];

  return (
    <>
      <div className="gs-barra rp-filtros">
        <label>
          Cajero
          <select className="gs-input" value={filtro.cajero} onChange={(e) => cambiar({ cajero: e.target.value })}>
            <option value="">— Todos —</option>
            {opciones?.cajeros.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </label>
        <label>
          Forma de pago
          <select className="gs-input" value={filtro.formaPago} onChange={(e) => cambiar({ formaPago: e.target.value })}>
            <option value="">— Todas —</option>
            {opciones?.formas_pago.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </label>
        <label>
          Tipo documento
          <select className="gs-input" value={filtro.tipoDocumento} onChange={(e) => cambiar({ tipoDocumento: e.target.value })}>
            <option value="">— Todos —</option>
            {opciones?.tipos_documento.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </label>
        <label>
          Categoría
          <select className="gs-input" value={filtro.categoriaId ?? ''} onChange={(e) => cambiar({ categoriaId: e.target.value === '' ? null : Number(e.target.value) })}>
            <option value="">— Todas —</option>
            {opciones?.categorias.map((c) => (
              <option key={c.id} value={c.id}>
                {c.nombre}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-check">
          <input type="checkbox" checked={filtro.incluirAnuladas} onChange={(e) => cambiar({ incluirAnuladas: e.target.checked })} /> Incluir anuladas
        </label>
        <button type="button" className="btn btn-primario gs-chico" onClick={recargar}>
          🔍 Aplicar
        </button>
      </div>
      {!r ? (
        <p className="gs-vacio">Haga clic en &quot;Aplicar&quot; para cargar el reporte de ventas.</p>
      ) : (
        <>
          <div className="gs-cifras">
            <CifraReporte etiqueta="Ventas en el período" valor={String(r.num_ventas)} />
            <CifraReporte etiqueta="Total facturado" valor={dinero(r.total_global)} color="verde" />
            <CifraReporte etiqueta="Ticket promedio" valor={dinero(r.ticket_promedio)} />
            <CifraReporte etiqueta="IVA generado" valor={dinero(r.iva_global)} />
            <CifraReporte etiqueta="Descuentos" valor={dinero(r.descuento_global)} color="ambar" />
          </div>
          {r.por_forma_pago.length > 0 && (
            <div className="rp-chips">
              Por forma de pago:
              {r.por_forma_pago.map((p) => (
                <span key={p.forma_pago} className="gs-insignia azul">{`${p.forma_pago}: ${dinero(p.total)} (${p.num_ventas})`}</span>
              ))}
            </div>
          )}
          {(porDia.length > 1 || r.por_forma_pago.length > 0) && (
            <div className="rp-graficos">
              {porDia.length > 1 && (
                <div className="gs-tarjeta">
                  <h3>Ventas por día</h3>
                  <GraficoSerie etiqueta="Ventas por día" nombreSerie="Ventas" puntos={porDia.map((d) => ({ etiqueta: diaMes(d.dia), valor: d.total, ayuda: `${fechaDia(d.dia)}\nVentas: ${dinero(d.total)}` }))} />
                </div>
              )}
              {r.por_forma_pago.length > 0 && (
                <div className="gs-tarjeta">
                  <h3>Formas de pago</h3>
                  <GraficoAnillo
                    etiqueta="Formas de pago"
                    colores={COLORES_GRAFICO}
                    puntos={r.por_forma_pago.map((p) => ({ etiqueta: p.forma_pago, valor: p.total, ayuda: `${p.forma_pago}: ${dinero(p.total)} (${p.num_ventas})` }))}
                  />
                </div>
              )}
            </div>
          )}
          <div className="gs-barra">
            <BotonTrabajo onClick={() => exportar('xlsx')}>📊 Exportar Excel</BotonTrabajo>
            <BotonTrabajo onClick={() => exportar('pdf')}>📄 Exportar PDF</BotonTrabajo>
            <BotonTrabajo onClick={() => exportar('csv')}>⬇ CSV</BotonTrabajo>
          </div>
          <table className="gs-tabla" data-testid="tabla-ventas">
            <thead>
              <tr>
                {['Fecha', 'Número', 'Cliente', 'Cajero', 'Forma', 'Doc.', 'Subtotal', 'IVA', 'Desc.', 'Total', 'Estado'].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {r.ventas.length === 0 ? (
                <tr>
                  <td colSpan={11} className="gs-vacio">
                    Sin ventas para los filtros seleccionados
                  </td>
                </tr>
              ) : (
                r.ventas.map((v, i) => (
                  <tr key={i}>
                    <td>{fechaHora(v.fecha)}</td>
                    <td>{v.numero}</td>
                    <td>
                      {v.cliente_nombre || '—'}
                      {v.cliente_identificacion && <div className="gs-secundario">{v.cliente_identificacion}</div>}
                    </td>
                    <td>{v.cajero}</td>
                    <td>{etiquetaCodigo(v.forma_pago)}</td>
                    <td>{etiquetaCodigo(v.tipo_documento)}</td>
                    <td>{dinero(v.subtotal)}</td>
                    <td>{dinero(v.iva)}</td>
                    <td>{dinero(v.descuento)}</td>
                    <td>
                      <strong>{dinero(v.total)}</strong>
                    </td>
                    <td>{v.anulada ? <span className="gs-peligro">ANULADA</span> : etiquetaCodigo(v.estado)}</td>
                  </tr>
                ))
              )}
            </tbody>
            <tfoot>
              <tr>
                <td colSpan={6}>{`TOTAL (${r.num_ventas} ventas)`}</td>
                <td>{dinero(r.subtotal_global)}</td>
                <td>{dinero(r.iva_global)}</td>
                <td>{dinero(r.descuento_global)}</td>
                <td>
                  <strong>{dinero(r.total_global)}</strong>
                </td>
                <td />
              </tr>
            </tfoot>
          </table>
          <div className="gs-barra rp-paginas" data-testid="paginas-ventas">
            <button type="button" className="btn btn-secundario gs-chico" disabled={cambiando || r.pagina <= 1} onClick={() => void irAPagina(r.pagina - 1)}>
              ◀ Anterior
            </button>
            <span>{`Página ${r.pagina} de ${paginas} · ${r.total_filas} ventas listadas`}</span>
            <button type="button" className="btn btn-secundario gs-chico" disabled={cambiando || r.pagina >= paginas} onClick={() => void irAPagina(r.pagina + 1)}>
              Siguiente ▶
            </button>
          </div>
        </>
      )}
    </>
  );
}
