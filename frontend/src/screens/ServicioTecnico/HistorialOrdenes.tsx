// The order history: every order, cancelled ones too, filtered by customer,
// equipment identifier, type → brand → model, state and dates, with the
// count and amount of what it found, details on demand and printing.
import { Fragment, useState } from 'react';
import type { FiltrosHistorial, HistorialServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { cantidad, dinero, fechaDia, fechaHora } from '../../components/formato';
import { useMarcas, useModelos, useTiposEquipo } from './catalogoEquipos';
import { colorEstadoHistorial, ESTADOS_HISTORIAL, identificadorHistorial, textoEstado } from './reglasServicio';

export const FILTROS_INICIALES: FiltrosHistorial = {
  busqueda_cliente: '',
  identificador_equipo: '',
  estado: '',
  fecha_desde: '',
  fecha_hasta: '',
  limite: 200,
  tipo_equipo_id: null,
  marca_id: null,
  modelo_id: null,
};

const idONulo = (v: string) => (v === '' ? null : Number(v));

function Detalle({ id, onAbrir }: { id: number; onAbrir: () => void }) {
  const orden = useComando('obtener_orden_servicio', { id });
  const imprimir = (formato: 'A4' | 'TICKET_80') => orden.ejecutar('imprimir_orden_servicio_pdf', { ordenId: id, formato }, { avisoError: '', releer: false });
  const o = orden.datos;
  if (!o) return <p className="st-tenue">Cargando...</p>;
  const km = [o.equipo_kilometraje, o.equipo_kilometraje_salida, o.equipo_kilometraje_proximo, o.equipo_kilometraje_intervalo].some((v) => v != null);
  return (
    <div className="st-detalle-historial" data-testid="detalle-historial">
      {o.problema_reportado && (
        <p>
          <strong>Problema reportado:</strong> {o.problema_reportado}
        </p>
      )}
      {o.diagnostico && (
        <p>
          <strong>Diagnóstico:</strong> {o.diagnostico}
        </p>
      )}
      {o.trabajo_realizado && (
        <p>
          <strong>Trabajo realizado:</strong> {o.trabajo_realizado}
        </p>
      )}
      {km && (
        <p>
          <strong>🚗 Kilometraje</strong> {o.equipo_kilometraje != null && `Entrada: ${o.equipo_kilometraje} km `}
          {o.equipo_kilometraje_salida != null && `Salida: ${o.equipo_kilometraje_salida} km `}
          {o.equipo_kilometraje_proximo != null && `Próximo mant.: ${o.equipo_kilometraje_proximo} km `}
          {o.equipo_kilometraje_intervalo != null && `(cada ${o.equipo_kilometraje_intervalo} km)`}
        </p>
      )}
      {o.fecha_entrega && <p>Entregado: {fechaHora(o.fecha_entrega)}</p>}
      <div className="gs-barra">
        <button type="button" className="btn btn-secundario" onClick={onAbrir}>
          📋 Abrir orden completa
        </button>
        <button type="button" className="btn-fantasma" title="Imprimir comprobante en formato A4" onClick={() => void imprimir('A4')}>
          🖨 A4
        </button>
        <button type="button" className="btn-fantasma" title="Imprimir comprobante en formato 80mm (térmica)" onClick={() => void imprimir('TICKET_80')}>
          🧾 80mm
        </button>
      </div>
      {o.venta_id != null && (
        <p>
          ✓ Esta orden generó la venta <strong>#{o.venta_id}</strong>{' '}
          <span className="st-tenue">Ve a Ventas → busca ese número para ver detalles, imprimir o anular.</span>
        </p>
      )}
    </div>
  );
}

export default function HistorialOrdenes({ onCerrar, onAbrir }: { onCerrar: () => void; onAbrir: (id: number) => void }) {
  const [f, setF] = useState<FiltrosHistorial>(FILTROS_INICIALES);
  // The filters searched: on opening, then on "Filtrar", Enter or "Limpiar".
  const [buscados, setBuscados] = useState<FiltrosHistorial>(FILTROS_INICIALES);
  const historial = useComando('st_historial_filtrable', { filtros: buscados }, { avisoError: 'Error: ' });
  const config = useComando('obtener_config', {});
  const { tipos } = useTiposEquipo();
  const { marcas } = useMarcas(f.tipo_equipo_id);
  const { modelos } = useModelos(f.marca_id);
  const [abiertos, setAbiertos] = useState<Set<number>>(new Set());
  const ident = identificadorHistorial(config.datos?.tipo_taller);
  // The last result stays on view while another search runs.
  const [r, setR] = useState<HistorialServicio | null>(null);
  if (historial.datos !== undefined && historial.datos !== r) setR(historial.datos);
  const buscando = historial.cargando;

  const buscar = (filtros: FiltrosHistorial) => {
    if (JSON.stringify(filtros) === JSON.stringify(buscados)) historial.recargar();
    else setBuscados(filtros);
  };

  const elegirTipo = (id: number | null) => setF((x) => ({ ...x, tipo_equipo_id: id, marca_id: null, modelo_id: null }));
  const elegirMarca = (id: number | null) => setF((x) => ({ ...x, marca_id: id, modelo_id: null }));

  const alternar = (id: number) =>
    setAbiertos((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });

  return (
    <Dialogo titulo="📜 Historial de órdenes" onCerrar={onCerrar} botonCerrar ancho={1100}>
      <p className="gs-subtitulo">Búsqueda y filtrado completo de órdenes de servicio (incluye canceladas)</p>
      <div className="gs-rejilla st-filtros" data-testid="filtros-historial">
        <label className="gs-campo">
          Cliente
          <input placeholder="Nombre o cédula" value={f.busqueda_cliente ?? ''} onChange={(e) => setF({ ...f, busqueda_cliente: e.target.value })} />
        </label>
        <label className="gs-campo">
          {ident.etiqueta}
          <input
            placeholder={ident.placeholder}
            value={f.identificador_equipo ?? ''}
            onChange={(e) => setF({ ...f, identificador_equipo: e.target.value })}
            onKeyDown={(e) => e.key === 'Enter' && buscar(f)}
          />
        </label>
        <label className="gs-campo">
          Tipo
          <select value={f.tipo_equipo_id ?? ''} onChange={(e) => elegirTipo(idONulo(e.target.value))}>
            <option value="">— Todos —</option>
            {tipos.map((t) => (
              <option key={t.id} value={t.id}>
                {t.icono} {t.nombre}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Marca
          <select value={f.marca_id ?? ''} disabled={f.tipo_equipo_id == null} onChange={(e) => elegirMarca(idONulo(e.target.value))}>
            <option value="">— Todas —</option>
            {marcas.map((m) => (
              <option key={m.id} value={m.id}>
                {m.nombre}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Modelo
          <select value={f.modelo_id ?? ''} disabled={f.marca_id == null} onChange={(e) => setF({ ...f, modelo_id: idONulo(e.target.value) })}>
            <option value="">— Todos —</option>
            {modelos.map((m) => (
              <option key={m.id} value={m.id}>
                {m.nombre}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Estado
          <select value={f.estado ?? ''} onChange={(e) => setF({ ...f, estado: e.target.value })}>
            <option value="">— Todos —</option>
            {ESTADOS_HISTORIAL.map((e) => (
              <option key={e} value={e}>
                {textoEstado(e)}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Desde
          <input type="date" value={f.fecha_desde ?? ''} onChange={(e) => setF({ ...f, fecha_desde: e.target.value })} />
        </label>
        <label className="gs-campo">
          Hasta
          <input type="date" value={f.fecha_hasta ?? ''} onChange={(e) => setF({ ...f, fecha_hasta: e.target.value })} />
        </label>
      </div>
      <div className="gs-barra">
        <button type="button" className="btn btn-primario" disabled={buscando} onClick={() => buscar(f)}>
          {buscando ? '...' : '🔍 Filtrar'}
        </button>
        <button
          type="button"
          className="btn btn-secundario"
          onClick={() => {
            setF(FILTROS_INICIALES);
            buscar(FILTROS_INICIALES);
          }}
        >
          Limpiar
        </button>
        {r && (
          <span data-testid="resumen-historial">
            <strong>{cantidad(r.total)}</strong> {r.total === 1 ? 'orden' : 'órdenes'} · Total: {dinero(r.total_monto)}
          </span>
        )}
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla" data-testid="tabla-historial">
          <thead>
            <tr>
              <th />
              <th>Número</th>
              <th>Fecha</th>
              <th>Cliente</th>
              <th>Equipo</th>
              <th>{ident.etiqueta}</th>
              <th>Estado</th>
              <th>Venta</th>
              <th className="num">Monto</th>
            </tr>
          </thead>
          <tbody>
            {r === null ? (
              <tr>
                <td colSpan={9} className="gs-vacio">
                  Aplique filtros para buscar
                </td>
              </tr>
            ) : r.ordenes.length === 0 ? (
              <tr>
                <td colSpan={9} className="gs-vacio">
                  Sin resultados
                </td>
              </tr>
            ) : (
              r.ordenes.map((o) => (
                <Fragment key={o.id}>
                  <tr
                    className="st-fila"
                    onClick={() => {
                      onCerrar();
                      onAbrir(o.id);
                    }}
                  >
                    <td>
                      <button
                        type="button"
                        className="btn-fantasma"
                        aria-label="Ver detalle"
                        onClick={(e) => {
                          e.stopPropagation();
                          alternar(o.id);
                        }}
                      >
                        {abiertos.has(o.id) ? '▼' : '▶'}
                      </button>
                    </td>
                    <td>
                      <strong>{o.numero}</strong>
                    </td>
                    <td>{fechaDia(o.fecha_ingreso)}</td>
                    <td>
                      {o.cliente_nombre || '—'}
                      {o.cliente_identificacion && <div className="st-tenue">{o.cliente_identificacion}</div>}
                    </td>
                    <td>
                      {o.equipo_descripcion}
                      {(o.equipo_marca || o.equipo_modelo) && <div className="st-tenue">{[o.equipo_marca, o.equipo_modelo].filter(Boolean).join(' / ')}</div>}
                    </td>
                    <td>
                      {o.equipo_placa && <div>🚗 {o.equipo_placa}</div>}
                      {o.equipo_serie && <div>S/N: {o.equipo_serie}</div>}
                    </td>
                    <td>
                      <span className="st-chip st-chip-claro" style={{ background: colorEstadoHistorial(o.estado) }}>
                        {textoEstado(o.estado)}
                      </span>
                    </td>
                    <td>{o.venta_id != null ? <span title={`Venta vinculada #${o.venta_id}`}>📄 #{o.venta_id}</span> : '—'}</td>
                    <td className="num">{dinero(o.monto_final)}</td>
                  </tr>
                  {abiertos.has(o.id) && (
                    <tr>
                      <td colSpan={9}>
                        <Detalle
                          id={o.id}
                          onAbrir={() => {
                            onCerrar();
                            onAbrir(o.id);
                          }}
                        />
                      </td>
                    </tr>
                  )}
                </Fragment>
              ))
            )}
          </tbody>
        </table>
      </div>
    </Dialogo>
  );
}
