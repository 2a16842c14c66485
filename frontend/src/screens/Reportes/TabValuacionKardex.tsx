// The tabs "💼 Valuación" (stock valued by weighted average or last purchase
// price, on request) and "Kardex Multi" (movements of many products).
import { Fragment, useCallback, useEffect, useMemo, useState } from 'react';
import type { ResultadoDe } from '../../api/comandos';
import type { MovimientoKardexMulti } from '../../api/comandos.gen';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { cantidad, cifraOGuion, costoUnitario, dinero, dineroOGuion, fechaHora, periodo } from '../../components/formato';
import BotonVerMas from '../../components/BotonVerMas';
import { BotonTrabajo, CifraReporte, Girando, useExportador, useLento, type ContextoTab, type Formato } from './comun';
import { type KardexMulti } from './exportaciones';
import { Cantidad } from './KardexProducto';
import { etiquetaTipo } from './reglasReportes';

type Valuacion = ResultadoDe<'reporte_valuacion_inventario'>;

function BotonGenerar({ ocupado, texto, textoOcupado, onClick }: { ocupado: boolean; texto: string; textoOcupado: string; onClick: () => void }) {
  const lento = useLento(ocupado);
  return (
    <button type="button" className="btn btn-primario gs-chico" disabled={ocupado} onClick={onClick}>
      {ocupado ? (
        <>
          {lento && <Girando />} {textoOcupado}
        </>
      ) : (
        texto
      )}
    </button>
  );
}

const VALUACION_POR_PAGINA = 200;

export function TabValuacion({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const [metodo, setMetodo] = useState<'PMP' | 'ULTIMO'>('PMP');
  // The first page and the figures of every valued product, then the pages read after it.
  const [r, setR] = useState<Valuacion | null>(null);
  const [leyendoMas, setLeyendoMas] = useState(false);
  const { ejecutar, ocupada: ocupado } = useComando();
  const { registrarExport } = ctx;
  const generar = async () => {
    const x = await ejecutar('reporte_valuacion_inventario', { metodo, categoriaId: null, limite: VALUACION_POR_PAGINA });
    if (x.ok) setR(x.datos);
  };
  const verMas = async () => {
    const u = r?.productos[r.productos.length - 1];
    if (!r || !u || leyendoMas) return;
    setLeyendoMas(true);
    const x = await ejecutar(
      'reporte_valuacion_inventario',
      { metodo: r.metodo === 'ULTIMO' ? 'ULTIMO' : 'PMP', categoriaId: null, limite: VALUACION_POR_PAGINA, despuesNombre: u.nombre, despuesId: u.id },
      { releer: false },
    );
    setLeyendoMas(false);
    if (!x.ok) return;
    setR((previa) => (previa === r ? { ...x.datos, productos: [...r.productos, ...x.datos.productos] } : previa));
  };
  // The file holds every valued product of the method shown, written by the back end as it reads.
  const metodoDelReporte = r ? (r.metodo === 'ULTIMO' ? 'ULTIMO' : 'PMP') : null;
  const exportar = useCallback(
    async (formato: Formato | 'csv') => {
      if (!metodoDelReporte) return;
      const ruta = await ex.elegirRuta(`valuacion-${metodoDelReporte}.${formato}`, formato);
      if (!ruta) return;
      const exito = formato === 'xlsx' ? 'Excel generado' : formato === 'pdf' ? 'PDF generado' : 'CSV exportado';
      await ex.escribir(ruta, (o) => ejecutar('exportar_valuacion_inventario', { ruta, formato, metodo: metodoDelReporte, categoriaId: null }, o), exito, 'Error exportando: ');
    },
    [metodoDelReporte, ex, ejecutar],
  );
  const hayProductos = (r?.productos.length ?? 0) > 0;
  useEffect(() => registrarExport(hayProductos ? { propio: exportar } : null), [registrarExport, hayProductos, exportar]);
  return (
    <>
      <div className="gs-barra">
        <span>Método de valuación:</span>
        <label className="gs-check">
          <input type="radio" name="metodo" checked={metodo === 'PMP'} onChange={() => setMetodo('PMP')} /> 📊 Promedio Ponderado (PMP)
        </label>
        <label className="gs-check">
          <input type="radio" name="metodo" checked={metodo === 'ULTIMO'} onChange={() => setMetodo('ULTIMO')} /> 🏷 Último precio de compra
        </label>
        <BotonGenerar ocupado={ocupado && !leyendoMas} texto="Generar reporte" textoOcupado="Calculando..." onClick={() => void generar()} />
      </div>
      <p className="gs-secundario">
        💡 <strong>PMP (Promedio Ponderado Móvil)</strong>: el costo se recalcula con cada compra, suavizando variaciones de precios. Recomendado por SRI para PyMEs. · <strong>Último precio</strong>: use el precio
        de la última compra registrada (modo &quot;reposición&quot;).
      </p>
      {!r ? (
        <p className="gs-vacio">Seleccione un método y haga clic en &quot;Generar reporte&quot; para ver la valuación de su inventario.</p>
      ) : (
        <>
          <div className="gs-cifras">
            <CifraReporte etiqueta="Productos" valor={String(r.totales.items)} />
            <CifraReporte etiqueta="Unidades totales" valor={String(Math.round(r.totales.unidades))} />
            <CifraReporte etiqueta="Valor inventario" valor={dineroOGuion(r.totales.valor_inventario)} color="azul" pie={`Método: ${r.metodo_descripcion}`} />
            <CifraReporte etiqueta="Utilidad potencial" valor={dineroOGuion(r.totales.utilidad_potencial)} color="verde" pie={`Margen ${cifraOGuion(r.totales.margen_pct, 1)}%`} />
          </div>
          {r.productos.length === 0 ? (
            <p className="gs-vacio">Sin productos con stock para valuar.</p>
          ) : (
            <>
              <span className="rp-exportar-tabla">
                <BotonTrabajo titulo="Exportar toda la valuación a Excel" onClick={() => exportar('xlsx')}>
                  ⬇ Excel
                </BotonTrabajo>
                <BotonTrabajo titulo="Exportar toda la valuación a PDF" onClick={() => exportar('pdf')}>
                  ⬇ PDF
                </BotonTrabajo>
                <BotonTrabajo titulo="Exportar toda la valuación a CSV" onClick={() => exportar('csv')}>
                  ⬇ CSV
                </BotonTrabajo>
              </span>
              <table className="gs-tabla" data-testid="tabla-valuacion">
                <thead>
                  <tr>
                    {['Código', 'Producto', 'Categoría', 'Stock', 'Costo unit.', 'Valor stock', 'Precio venta', 'Utilidad', 'Margen %'].map((h) => (
                      <th key={h}>{h}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {r.productos.map((p) => (
                    <tr key={p.id}>
                      <td>{p.codigo}</td>
                      <td>{p.nombre}</td>
                      <td>{p.categoria || '-'}</td>
                      <td>{Math.round(p.stock)}</td>
                      <td>{p.costo_usado == null ? '—' : costoUnitario(p.costo_usado)}</td>
                      <td>
                        <strong>{dineroOGuion(p.valor_inventario)}</strong>
                      </td>
                      <td>{dinero(p.precio_venta)}</td>
                      <td className="gs-exito">{dineroOGuion(p.utilidad_potencial)}</td>
                      <td>{cifraOGuion(p.margen_pct, 1)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
              {r.hay_mas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
            </>
          )}
        </>
      )}
    </>
  );
}

const KARDEX_POR_PAGINA = 200;

export function TabKardex({ ctx, categorias }: { ctx: ContextoTab; categorias: { id: number; nombre: string }[] }) {
  const ex = useExportador();
  const [sel, setSel] = useState<number[]>([]);
  const [q, setQ] = useState('');
  // What the report was generated with; the search reads again by itself.
  const [filtro, setFiltro] = useState<{ categorias: number[] | null; fechaDesde: string; fechaHasta: string } | null>(null);
  const [leyendoMas, setLeyendoMas] = useState(false);
  const { ejecutar } = useComando();
  const { desde, hasta, registrarExport } = ctx;
  const buscado = q.trim();
  const args = useMemo(() => (filtro ? { ...filtro, productos: null, busqueda: buscado === '' ? null : buscado } : null), [filtro, buscado]);
  // The first page and the figures of the whole filter, read again when the search changes.
  const sinFiltro = { fechaDesde: desde, fechaHasta: hasta };
  const lectura = useComando('reporte_kardex_multi', { ...(args ?? sinFiltro), limite: KARDEX_POR_PAGINA }, { omitir: !args, avisoError: 'Error: ' });
  const lecturaTotales = useComando('totales_kardex_multi', args ?? sinFiltro, { omitir: !args, avisoError: 'Error: ' });
  const primera = useUltimaRespuesta(lectura.datos);
  const totales = useUltimaRespuesta(lecturaTotales.datos);
  const ocupado = lectura.cargando || lecturaTotales.cargando;
  // The pages read after the first; a new first page drops them.
  const [mas, setMas] = useState<{ de: KardexMulti; movimientos: MovimientoKardexMulti[]; productos: KardexMulti['productos']; hayMas: boolean } | null>(null);
  const propias = primera && mas && mas.de === primera ? mas : null;
  const pagina = primera
    ? propias
      ? { movimientos: [...primera.movimientos, ...propias.movimientos], productos: [...primera.productos, ...propias.productos], hayMas: propias.hayMas }
      : { movimientos: primera.movimientos, productos: primera.productos, hayMas: primera.hay_mas }
    : null;

  const verMas = async () => {
    const u = pagina?.movimientos[pagina.movimientos.length - 1];
    if (!args || !u || !primera || leyendoMas) return;
    setLeyendoMas(true);
    const x = await ejecutar(
      'reporte_kardex_multi',
      { ...args, limite: KARDEX_POR_PAGINA, despuesNombre: u.nombre, despuesProductoId: u.producto_id, despuesFecha: u.fecha, despuesId: u.id },
      { releer: false },
    );
    setLeyendoMas(false);
    if (!x.ok) return;
    setMas((m) => {
      const previa = m && m.de === primera ? m : { de: primera, movimientos: [], productos: [], hayMas: false };
      const vistos = [...primera.productos, ...previa.productos];
      return {
        de: primera,
        movimientos: [...previa.movimientos, ...x.datos.movimientos],
        productos: [...previa.productos, ...x.datos.productos.filter((n) => !vistos.some((v) => v.producto_id === n.producto_id))],
        hayMas: x.datos.hay_mas,
      };
    });
  };

  // The file holds every movement of the report's categories and period (the
  // search narrows only the screen), written by the back end as it reads.
  const exportar = useCallback(
    async (formato: Formato | 'csv') => {
      if (!filtro) return;
      const ruta = await ex.elegirRuta(`kardex-${filtro.fechaDesde}-${filtro.fechaHasta}.${formato}`, formato);
      if (!ruta) return;
      const exito = formato === 'xlsx' ? 'Excel generado' : formato === 'pdf' ? 'PDF generado' : 'CSV exportado';
      await ex.escribir(ruta, (o) => ejecutar('exportar_kardex_multi', { ...filtro, ruta, formato }, o), exito, 'Error exportando: ');
    },
    [filtro, ex, ejecutar],
  );
  const hayReporte = primera !== undefined;
  useEffect(() => registrarExport(hayReporte ? { propio: exportar } : null), [registrarExport, hayReporte, exportar]);

  const generar = () => {
    const nuevo = { categorias: sel.length > 0 ? sel : null, fechaDesde: desde, fechaHasta: hasta };
    // The same filters again read the movements again.
    if (JSON.stringify(nuevo) !== JSON.stringify(filtro)) return setFiltro(nuevo);
    lectura.recargar();
    lecturaTotales.recargar();
  };
  const alternar = (id: number) => setSel((s) => (s.includes(id) ? s.filter((x) => x !== id) : [...s, id]));
  const r = pagina && totales ? { ...pagina, totales } : null;
  return (
    <>
      <div className="gs-tarjeta">
        <h3>Filtrar por categorías</h3>
        <div className="rp-chips">
          <button type="button" className={`btn gs-chico ${sel.length === 0 ? 'btn-primario' : 'btn-secundario'}`} onClick={() => setSel([])}>
            ✓ Todas
          </button>
          {categorias.map((c) => (
            <button key={c.id} type="button" aria-pressed={sel.includes(c.id)} className={`btn gs-chico ${sel.includes(c.id) ? 'btn-primario' : 'btn-secundario'}`} onClick={() => alternar(c.id)}>
              {c.nombre}
            </button>
          ))}
        </div>
        {sel.length > 0 && <p className="gs-secundario">{`💡 Filtrando por ${sel.length} categoría(s). Haga clic en "✓ Todas" para ver el inventario completo.`}</p>}
      </div>
      <div className="gs-barra">
        <span>{`Periodo: ${periodo(desde, hasta)}`}</span>
        <input
          className="gs-input"
          placeholder="🔍 Buscar en resultados (producto, motivo, usuario)..."
          disabled={!r}
          title={r ? undefined : 'Genera el reporte primero para poder buscar'}
          value={q}
          onChange={(e) => setQ(e.target.value)}
        />
        {q !== '' && (
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setQ('')}>
            Limpiar
          </button>
        )}
        <BotonGenerar ocupado={ocupado} texto="Generar Kardex" textoOcupado="Cargando..." onClick={generar} />
      </div>
      {!r ? (
        <p className="gs-vacio">
          Seleccione filtros y presione <strong>Generar Kardex</strong>
        </p>
      ) : (
        <>
          <div className="gs-cifras">
            <CifraReporte etiqueta="Movimientos" valor={String(r.totales.movimientos)} />
            <CifraReporte etiqueta="Total Entradas" valor={cantidad(r.totales.entradas, 2)} pie={dineroOGuion(r.totales.valor_entradas)} color="verde" />
            <CifraReporte etiqueta="Total Salidas" valor={cantidad(r.totales.salidas, 2)} pie={dineroOGuion(r.totales.valor_salidas)} color="roja" />
            <CifraReporte etiqueta="Movimiento neto" valor={cantidad(r.totales.entradas - r.totales.salidas, 2)} />
          </div>
          <p className="gs-secundario" data-testid="cuenta-kardex">
            {`${r.movimientos.length} de ${r.totales.movimientos} movimientos`}
          </p>
          <span className="rp-exportar-tabla">
            <BotonTrabajo titulo="Exportar todos los movimientos del periodo a CSV" onClick={() => exportar('csv')}>
              ⬇ CSV
            </BotonTrabajo>
          </span>
          <table className="gs-tabla">
            <thead>
              <tr>
                {['Fecha', 'Producto', 'Categoría', 'Tipo', 'Cant.', 'Stock Ant.', 'Stock Nuevo', 'Costo Un.', 'Motivo', 'Usuario'].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {r.movimientos.length === 0 ? (
                <tr>
                  <td colSpan={10} className="gs-vacio">
                    {buscado !== '' ? `Sin resultados para "${buscado}"` : 'Sin movimientos en este periodo y filtros'}
                  </td>
                </tr>
              ) : (
                r.movimientos.map((m, i) => {
                  const primero = i === 0 || r.movimientos[i - 1].producto_id !== m.producto_id;
                  const cifras = primero ? r.productos.find((p) => p.producto_id === m.producto_id) : undefined;
                  return (
                    <Fragment key={m.id}>
                      {cifras && (
                        <tr className="rp-grupo" data-testid="kardex-grupo">
                          <td colSpan={10}>
                            <strong>{cifras.nombre}</strong>
                            {` · ${cifras.totales.movimientos} movimientos · Entradas ${cantidad(cifras.totales.entradas, 2)} (${dineroOGuion(cifras.totales.valor_entradas)}) · Salidas ${cantidad(cifras.totales.salidas, 2)} (${dineroOGuion(cifras.totales.valor_salidas)})`}
                          </td>
                        </tr>
                      )}
                      <tr>
                        <td>{fechaHora(m.fecha)}</td>
                        <td>{m.nombre}</td>
                        <td>{m.categoria || '-'}</td>
                        <td>{etiquetaTipo(m.tipo)}</td>
                        <td>
                          <Cantidad n={m.cantidad} />
                        </td>
                        <td>{m.stock_anterior}</td>
                        <td>{m.stock_nuevo}</td>
                        <td>{m.costo_unitario === null || m.costo_unitario === undefined ? '-' : dinero(m.costo_unitario)}</td>
                        <td title={m.motivo ?? undefined}>{m.motivo || '-'}</td>
                        <td>{m.usuario || '-'}</td>
                      </tr>
                    </Fragment>
                  );
                })
              )}
            </tbody>
          </table>
          {r.hayMas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
        </>
      )}
    </>
  );
}
