// The tabs "💼 Valuación" (stock valued by weighted average or last purchase
// price, on request) and "Kardex Multi" (movements of many products).
import { useEffect, useState } from 'react';
import type { ResultadoDe } from '../../api/comandos';
import { useComando } from '../../api/useComando';
import { costoUnitario, dinero } from '../../components/formato';
import { CifraReporte, ExportarTabla, Girando, useLento, type ContextoTab } from './comun';
import { buscarKardexMulti, exportKardexMulti, type KardexMulti } from './exportaciones';
import { Cantidad } from './KardexProducto';
import { etiquetaTipo, exportDeTabla, fechaCorta } from './reglasReportes';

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

export function TabValuacion({ ctx }: { ctx: ContextoTab }) {
  const [metodo, setMetodo] = useState<'PMP' | 'ULTIMO'>('PMP');
  const [r, setR] = useState<Valuacion | null>(null);
  const { ejecutar, ocupada: ocupado } = useComando();
  const { registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  const generar = async () => {
    const x = await ejecutar('reporte_valuacion_inventario', { metodo, categoriaId: null });
    if (x.ok) setR(x.datos);
  };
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
        <BotonGenerar ocupado={ocupado} texto="Generar reporte" textoOcupado="Calculando..." onClick={() => void generar()} />
      </div>
      <p className="gs-secundario">
        💡 <strong>PMP (Promedio Ponderado Móvil)</strong>: el costo se recalcula con cada compra, suavizando variaciones de precios. Recomendado por SRI para PyMEs. · <strong>Último precio</strong>: use el precio
        de la última compra registrada (modo &quot;reposición&quot;).
      </p>
      {!r ? (
        <p className="gs-vacio">Seleccione un método y click &quot;Generar reporte&quot; para ver la valuación de su inventario.</p>
      ) : (
        <>
          <div className="gs-cifras">
            <CifraReporte etiqueta="Productos" valor={String(r.totales.items)} />
            <CifraReporte etiqueta="Unidades totales" valor={String(Math.round(r.totales.unidades))} />
            <CifraReporte etiqueta="Valor inventario" valor={dinero(r.totales.valor_inventario)} color="azul" pie={`Método: ${r.metodo_descripcion}`} />
            <CifraReporte etiqueta="Utilidad potencial" valor={dinero(r.totales.utilidad_potencial)} color="verde" pie={`Margen ${r.totales.margen_pct.toFixed(1)}%`} />
          </div>
          {r.productos.length === 0 ? (
            <p className="gs-vacio">Sin productos con stock para valuar.</p>
          ) : (
            <>
              <ExportarTabla
                descripcion={() =>
                  exportDeTabla(
                    'Valuación de Inventario',
                    `Método: ${r.metodo_descripcion}`,
                    `valuacion-${metodo}`,
                    ['Código', 'Producto', 'Categoría', 'Stock', 'Costo unit.', 'Valor stock', 'Precio venta', 'Utilidad', 'Margen %'],
                    r.productos.map((p) => [
                      p.codigo ?? '',
                      p.nombre,
                      p.categoria ?? '-',
                      Math.round(p.stock),
                      p.costo_usado.toFixed(4),
                      p.valor_inventario.toFixed(2),
                      p.precio_venta.toFixed(2),
                      p.utilidad_potencial.toFixed(2),
                      p.margen_pct.toFixed(1),
                    ]),
                    [3, 4, 5, 6, 7, 8],
                  )
                }
              />
              <table className="gs-tabla">
                <thead>
                  <tr>
                    {['Código', 'Producto', 'Categoría', 'Stock', 'Costo unit.', 'Valor stock', 'Precio venta', 'Utilidad', 'Margen %'].map((h) => (
                      <th key={h}>{h}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {r.productos.map((p, i) => (
                    <tr key={i}>
                      <td>{p.codigo}</td>
                      <td>{p.nombre}</td>
                      <td>{p.categoria || '-'}</td>
                      <td>{Math.round(p.stock)}</td>
                      <td>{costoUnitario(p.costo_usado)}</td>
                      <td>
                        <strong>{dinero(p.valor_inventario)}</strong>
                      </td>
                      <td>{dinero(p.precio_venta)}</td>
                      <td className="gs-exito">{dinero(p.utilidad_potencial)}</td>
                      <td>{p.margen_pct.toFixed(1)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </>
          )}
        </>
      )}
    </>
  );
}

export function TabKardex({ ctx, categorias }: { ctx: ContextoTab; categorias: { id: number; nombre: string }[] }) {
  const [sel, setSel] = useState<number[]>([]);
  const [q, setQ] = useState('');
  const [r, setR] = useState<KardexMulti | null>(null);
  const [rangoR, setRangoR] = useState({ desde: '', hasta: '' });
  const { ejecutar, ocupada: ocupado } = useComando();
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport({ descripcion: () => (r ? exportKardexMulti(r, rangoR.desde, rangoR.hasta) : null) }), [r, rangoR, registrarExport]);
  const generar = async () => {
    const x = await ejecutar('reporte_kardex_multi', { categorias: sel.length > 0 ? sel : null, productos: null, fechaDesde: desde, fechaHasta: hasta });
    if (!x.ok) return;
    setR(x.datos);
    setRangoR({ desde, hasta });
  };
  const alternar = (id: number) => setSel((s) => (s.includes(id) ? s.filter((x) => x !== id) : [...s, id]));
  const vistos = r ? buscarKardexMulti(r, q) : [];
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
        {sel.length > 0 && <p className="gs-secundario">{`💡 Filtrando por ${sel.length} categoría(s). Click "✓ Todas" para ver el inventario completo.`}</p>}
      </div>
      <div className="gs-barra">
        <span>{`Periodo: ${desde} a ${hasta}`}</span>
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
        <BotonGenerar ocupado={ocupado} texto="Generar Kardex" textoOcupado="Cargando..." onClick={() => void generar()} />
      </div>
      {!r ? (
        <p className="gs-vacio">
          Seleccione filtros y presione <strong>Generar Kardex</strong>
        </p>
      ) : (
        <>
          <div className="gs-cifras">
            <CifraReporte etiqueta="Movimientos" valor={String(r.total_movimientos)} />
            <CifraReporte etiqueta="Total Entradas" valor={r.total_entradas.toFixed(2)} pie={dinero(r.valor_entradas)} color="verde" />
            <CifraReporte etiqueta="Total Salidas" valor={r.total_salidas.toFixed(2)} pie={dinero(r.valor_salidas)} color="roja" />
            <CifraReporte etiqueta="Movimiento neto" valor={(r.total_entradas - r.total_salidas).toFixed(2)} />
          </div>
          <p className="gs-secundario" data-testid="cuenta-kardex">
            {q !== '' ? `${vistos.length} de ${r.movimientos.length}` : `${r.movimientos.length} movimientos`}
          </p>
          <ExportarTabla descripcion={() => exportKardexMulti({ ...r, movimientos: vistos }, rangoR.desde, rangoR.hasta)} />
          <table className="gs-tabla">
            <thead>
              <tr>
                {['Fecha', 'Producto', 'Categoría', 'Tipo', 'Cant.', 'Stock Ant.', 'Stock Nuevo', 'Costo Un.', 'Motivo', 'Usuario'].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {vistos.length === 0 ? (
                <tr>
                  <td colSpan={10} className="gs-vacio">
                    {q !== '' ? `Sin resultados para "${q}"` : 'Sin movimientos en este periodo y filtros'}
                  </td>
                </tr>
              ) : (
                vistos.map((m, i) => (
                  <tr key={i}>
                    <td>{fechaCorta(m.fecha)}</td>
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
                ))
              )}
            </tbody>
          </table>
        </>
      )}
    </>
  );
}
