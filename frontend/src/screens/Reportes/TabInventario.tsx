// The tab "Inventario": valued stock with filters and alerts, a product's
// kardex, the batch correction of negative stock, and the inventory exports.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero, dineroOGuion, porcentaje } from '../../components/formato';
import { BotonTrabajo, CifraReporte, useExportador, useLecturasDeTab, type ContextoTab, type Formato } from './comun';
import CorregirStock from './CorregirStock';
import {
  argsExportInventario,
  argsInventario,
  ESTADOS_STOCK,
  etiquetaEstadoStock,
  exportKardexProducto,
  FILTRO_INVENTARIO_VACIO,
  nombreCsvInventario,
  type FilaInventario,
  type FiltroInventario,
  type KardexProducto as Kardex,
} from './exportaciones';
import KardexProducto from './KardexProducto';
import { hoyISO } from './reglasReportes';

const POR_PAGINA = 200;

export default function TabInventario({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const [f, setF] = useState<FiltroInventario>(FILTRO_INVENTARIO_VACIO);
  const [kardex, setKardex] = useState<Kardex | null>(null);
  const [corrigiendo, setCorrigiendo] = useState(false);
  // The products come a page at a time, filtered by the back end; the
  // figures and the categories are those of the whole filter.
  const args = useMemo(() => argsInventario(f), [f]);
  const lectura = useComando('reporte_inventario_valorizado', { ...args, limite: POR_PAGINA }, { avisoError: 'Error: ' });
  const { ejecutar, recargar } = lectura;
  useLecturasDeTab(ctx, lectura);
  // Each reading shows the whole inventory again, not a product's kardex.
  useEffect(() => {
    if (lectura.cargando) setKardex(null);
  }, [lectura.cargando]);
  const r = useUltimaRespuesta(lectura.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;

  useEffect(
    () =>
      registrarExport(
        kardex
          ? { descripcion: () => exportKardexProducto(kardex) }
          : {
              propio: async (formato: Formato) => {
                const ruta = await ex.elegirRuta(`inventario-${hoyISO()}.${formato}`, formato);
                if (!ruta) return;
                const args = argsExportInventario(ruta, f);
                await ex.escribir(ruta, (o) => (formato === 'xlsx' ? ejecutar('exportar_inventario_xlsx', args, o) : ejecutar('exportar_inventario_pdf', args, o)), formato === 'xlsx' ? 'Excel generado' : 'PDF generado');
              },
            },
      ),
    [kardex, f, ex, registrarExport, ejecutar],
  );

  // The pages read after the first; a new first page drops them.
  const [mas, setMas] = useState<{ de: typeof r; filas: FilaInventario[]; hayMas: boolean } | null>(null);
  const [leyendoMas, setLeyendoMas] = useState(false);
  const propias = mas !== null && mas.de === r ? mas : null;
  const filas = useMemo(() => (r ? (propias ? [...r.productos, ...propias.filas] : r.productos) : []), [r, propias]);
  const hayMas = propias ? propias.hayMas : (r?.hay_mas ?? false);
  const verMas = useCallback(async () => {
    const ultima = filas[filas.length - 1];
    if (!ultima || leyendoMas) return;
    const base = r;
    setLeyendoMas(true);
    const x = await ejecutar('reporte_inventario_valorizado', { ...args, limite: POR_PAGINA, despuesNombre: ultima.nombre, despuesId: ultima.id }, { releer: false });
    setLeyendoMas(false);
    if (!x.ok) return;
    setMas((m) => ({ de: base, filas: [...(m && m.de === base ? m.filas : []), ...x.datos.productos], hayMas: x.datos.hay_mas }));
  }, [filas, leyendoMas, r, ejecutar, args]);
  // The CSV holds every product of the filter, written by the back end as it reads.
  const exportarCsv = useCallback(async () => {
    const ruta = await ex.elegirRuta(nombreCsvInventario(f, hoyISO()), 'csv');
    if (!ruta) return;
    await ex.escribir(ruta, (o) => ejecutar('exportar_inventario_valorizado_csv', argsExportInventario(ruta, f), o), 'CSV exportado', 'Error exportando: ');
  }, [ex, f, ejecutar]);
  const categorias = useMemo(() => (r ? r.categorias.map((c) => c.nombre) : []), [r]);

  const verKardex = async (id: number) => {
    const k = await ejecutar('reporte_kardex_producto', { productoId: id, fechaDesde: desde, fechaHasta: hasta }, { releer: false });
    if (k.ok) setKardex(k.datos);
  };

  if (!r) return null;
  if (kardex) return <KardexProducto k={kardex} onVolver={() => setKardex(null)} />;
  const hayFiltro = (Object.keys(FILTRO_INVENTARIO_VACIO) as (keyof FiltroInventario)[]).some((k) => f[k] !== FILTRO_INVENTARIO_VACIO[k]);
  const alertas = r.productos_stock_negativo > 0 || r.productos_sin_stock > 0 || r.productos_stock_bajo > 0;
  return (
    <>
      <div className="gs-barra">
        <span className="gs-secundario">Haga clic en &quot;Kardex&quot; para ver el detalle de movimientos de un producto</span>
        <BotonTrabajo onClick={exportarCsv}>
          📥 Exportar CSV
        </BotonTrabajo>
      </div>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Productos" valor={String(r.total_productos)} pie={`${Math.round(r.total_unidades)} unidades`} />
        <CifraReporte etiqueta="Valor al costo" valor={dineroOGuion(r.valor_total_costo)} />
        <CifraReporte etiqueta="Valor al precio venta" valor={dinero(r.valor_total_venta)} color="azul" />
        <CifraReporte
          etiqueta="Utilidad potencial"
          valor={dineroOGuion(r.utilidad_potencial)}
          color="verde"
          pie={r.valor_total_costo && r.utilidad_potencial != null ? porcentaje((r.utilidad_potencial / r.valor_total_costo) * 100) : '—'}
        />
      </div>
      {alertas && (
        <div className="rp-alertas">
          {r.productos_stock_negativo > 0 &&
            (seHaceEnEstaCaja('ajustar_stock_lote') ? (
              <button type="button" className="gs-aviso peligro rp-alerta" title="Clic para corregir: contar el stock real y ajustar en lote." onClick={() => setCorrigiendo(true)}>
                {`⚠ ${r.productos_stock_negativo} productos con stock NEGATIVO`} <strong>→ Corregir</strong>
              </button>
            ) : (
              <div className="gs-aviso peligro rp-alerta">{`⚠ ${r.productos_stock_negativo} productos con stock NEGATIVO: se corrigen en la caja principal (el equipo servidor).`}</div>
            ))}
          {r.productos_sin_stock > 0 && <div className="gs-aviso advertencia">{`${r.productos_sin_stock} productos sin stock`}</div>}
          {r.productos_stock_bajo > 0 && <div className="gs-aviso advertencia">{`${r.productos_stock_bajo} productos con stock bajo`}</div>}
          <p className="gs-secundario">💡 El valor del inventario excluye productos con stock negativo (cuentan como 0).</p>
        </div>
      )}
      <div className="gs-barra">
        <input className="gs-input" placeholder="Buscar producto o código..." value={f.busqueda} onChange={(e) => setF({ ...f, busqueda: e.target.value })} />
        <select className="gs-input" aria-label="Categoría" value={f.categoria} onChange={(e) => setF({ ...f, categoria: e.target.value })}>
          <option value="TODAS">Todas las categorías</option>
          {categorias.map((c) => (
            <option key={c}>{c}</option>
          ))}
        </select>
        <select className="gs-input" aria-label="Estado" value={f.estado} onChange={(e) => setF({ ...f, estado: e.target.value })}>
          <option value="TODOS">Todos los estados</option>
          {ESTADOS_STOCK.map((s) => (
            <option key={s.valor} value={s.valor}>
              {s.texto}
            </option>
          ))}
        </select>
        {hayFiltro && (
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setF(FILTRO_INVENTARIO_VACIO)}>
            Limpiar filtros
          </button>
        )}
      </div>
      <table className="gs-tabla" data-testid="tabla-inventario">
        <thead>
          <tr>
            {['Código', 'Producto', 'Categoría', 'Stock', 'Costo Un.', 'Valor Costo', 'Valor Venta', 'Utilidad', 'Estado', ''].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {filas.map((p) => (
            <tr key={p.id}>
              <td>{p.codigo || '-'}</td>
              <td>{p.nombre}</td>
              <td>{p.categoria || '-'}</td>
              <td>{p.stock_actual}</td>
              <td>{dineroOGuion(p.precio_costo)}</td>
              <td>{dineroOGuion(p.valor_costo)}</td>
              <td>{dinero(p.valor_venta)}</td>
              <td>{dineroOGuion(p.utilidad_potencial)}</td>
              <td>
                <span className={`gs-insignia ${p.estado_stock === 'OK' ? 'verde' : p.estado_stock === 'BAJO' ? 'ambar' : 'roja'}`}>{etiquetaEstadoStock(p.estado_stock)}</span>
              </td>
              <td>
                <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verKardex(p.id)}>
                  Kardex
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {hayMas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
      {corrigiendo && (
        <CorregirStock
          onCerrar={() => setCorrigiendo(false)}
          onCorregido={() => {
            setCorrigiendo(false);
            recargar();
          }}
        />
      )}
    </>
  );
}
