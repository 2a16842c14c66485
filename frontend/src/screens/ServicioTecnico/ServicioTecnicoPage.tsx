// The technical-service screen: repair orders on a board by state (dragged or
// tapped through), or as a list; the search (a scanned order number opens its
// order); the intake form; the order's detail; the catalogue and history
// dialogs.
import { useState, type DragEvent } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import { dinero, fechaHora } from '../../components/formato';
import '../../components/gestion.css';
import ConfiguracionServicio from './ConfiguracionServicio';
import DetalleOrden from './DetalleOrden';
import FormularioOrden from './FormularioOrden';
import HistorialOrdenes from './HistorialOrdenes';
import type { TipoEq } from './catalogoEquipos';
import { colorEstado, columnasTablero, ESTADOS_FILTRO, accionesDe, estadoDe, textoEstado, chipTipo, vocabulario, ESTADOS_TABLERO } from './reglasServicio';
import { useServicioTecnico } from './useServicioTecnico';
import './ServicioTecnico.css';

export type { ContextoServicio } from './useServicioTecnico';

type Vista = 'kanban' | 'lista';

function TarjetaOrden({ o, tipos, movible, onAbrir, onAvanzar }: { o: OrdenServicio; tipos: readonly TipoEq[]; movible: boolean; onAbrir: () => void; onAvanzar: (() => void) | null }) {
  const t = chipTipo(o, tipos);
  return (
    <div
      className="st-tarjeta"
      data-testid="tarjeta-orden"
      draggable={movible && accionesDe(o).cambiar_estado}
      onDragStart={(e) => e.dataTransfer.setData('text/orden', String(o.id))}
      onClick={onAbrir}
    >
      <div className="st-tarjeta-cabecera">
        <strong>{o.numero}</strong>
        <span className="st-chip" style={{ background: t.color }}>
          {t.icono} {t.etiqueta}
        </span>
      </div>
      <div>{o.equipo_descripcion}</div>
      <div className="st-tenue">{o.cliente_nombre || '-'}</div>
      {o.tecnico_nombre && <div className="st-tenue">👤 {o.tecnico_nombre}</div>}
      {o.fecha_promesa && <div className="st-tenue">⏰ {fechaHora(o.fecha_promesa)}</div>}
      {onAvanzar && (
        <button
          type="button"
          className="btn-fantasma st-avanzar"
          title="Pasar al siguiente estado"
          onClick={(e) => {
            e.stopPropagation();
            onAvanzar();
          }}
        >
          →
        </button>
      )}
    </div>
  );
}

export default function ServicioTecnicoPage() {
  const st = useServicioTecnico();
  const { ctx, ordenes, cargando, error, tipos, busqueda, setBusqueda, buscar, filtro, setFiltro, abierta, setAbierta, recargar, mover } = st;
  const [vista, setVista] = useState<Vista>('kanban');
  const [formAbierto, setFormAbierto] = useState(false);
  const [formVuelta, setFormVuelta] = useState(0);
  const [historial, setHistorial] = useState(false);
  const [configuracion, setConfiguracion] = useState(false);
  const [sobre, setSobre] = useState<string | null>(null);
  const v = vocabulario(ctx.taller);
  // Taking in a new order is for whoever manages the service; who only sees it does not get the form.
  const { puede } = useSesion();
  const puedeCrear = puede('crear_orden_servicio');
  // Moving an order and setting up the equipment catalogue are offered only to
  // whom the back end lets do them; who only sees the service gets neither.
  const puedeMover = puede('cambiar_estado_orden');
  const puedeConfigurar = puede('st_crear_tipo_equipo');

  const nuevaOrden = () => {
    setFormVuelta((n) => n + 1);
    setFormAbierto(true);
  };

  const siguiente = (o: OrdenServicio): string | null => {
    const i = ESTADOS_TABLERO.indexOf(estadoDe(o.estado) as (typeof ESTADOS_TABLERO)[number]);
    // The last step before delivery is the charge.
    if (i < 0 || i >= ESTADOS_TABLERO.length - 2) return null;
    return ESTADOS_TABLERO[i + 1];
  };

  const soltar = (estado: string) => (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    setSobre(null);
    const id = Number(e.dataTransfer.getData('text/orden'));
    if (id) void mover(id, estado);
  };

  return (
    <div className="gs-pagina st-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">{v.titulo}</h1>
        <div className="gs-acciones">
          <div className="st-buscar">
            <input
              aria-label="Buscar órdenes"
              placeholder={v.placeholderBusqueda}
              value={busqueda}
              onChange={(e) => setBusqueda(e.target.value)}
              onKeyDown={(e) => e.key === 'Enter' && buscar()}
            />
            {busqueda !== '' && (
              <button
                type="button"
                className="btn-x"
                title="Limpiar búsqueda"
                onClick={st.limpiarBusqueda}
              >
                ×
              </button>
            )}
          </div>
          <button type="button" className="btn btn-secundario" onClick={buscar}>
            Buscar
          </button>
          {puede('st_historial_filtrable') && (
            <button type="button" className="btn btn-secundario" onClick={() => setHistorial(true)}>
              📜 Historial
            </button>
          )}
          {puedeConfigurar && (
            <button type="button" className="btn btn-secundario" onClick={() => setConfiguracion(true)}>
              ⚙ Configuración
            </button>
          )}
          {puedeCrear && (
            <button type="button" className="btn btn-primario" data-action="nuevo" onClick={nuevaOrden}>
              {v.botonNueva}
            </button>
          )}
        </div>
      </div>

      <div className="gs-barra">
        <div className="gs-pestanas" role="tablist">
          <button type="button" role="tab" aria-selected={vista === 'kanban'} className={`gs-pestana${vista === 'kanban' ? ' activa' : ''}`} onClick={() => setVista('kanban')}>
            📋 Kanban
          </button>
          <button type="button" role="tab" aria-selected={vista === 'lista'} className={`gs-pestana${vista === 'lista' ? ' activa' : ''}`} onClick={() => setVista('lista')}>
            📃 Lista
          </button>
        </div>
        <select aria-label="Estado" value={filtro} onChange={(e) => setFiltro(e.target.value)}>
          <option value="">Todos los estados</option>
          {ESTADOS_FILTRO.map((e) => (
            <option key={e} value={e}>
              {textoEstado(e)}
            </option>
          ))}
        </select>
        {cargando && <span className="st-tenue">Cargando...</span>}
      </div>
      {error && <p className="gs-vacio">Error: {error}</p>}

      {vista === 'kanban' ? (
        <div className="st-tablero" data-testid="tablero">
          {columnasTablero(ordenes).map((col) => (
            <div
              key={col.estado}
              className={`st-columna${sobre === col.estado ? ' st-sobre' : ''}`}
              data-testid={`columna-${col.estado}`}
              onDragOver={(e) => {
                e.preventDefault();
                setSobre(col.estado);
              }}
              onDragLeave={() => setSobre(null)}
              onDrop={soltar(col.estado)}
            >
              <div className="st-columna-cabecera" style={{ borderColor: colorEstado(col.estado) }}>
                {textoEstado(col.estado)} ({col.ordenes.length})
              </div>
              {col.ordenes.map((o) => {
                const sig = siguiente(o);
                return <TarjetaOrden key={o.id} o={o} tipos={tipos} movible={puedeMover} onAbrir={() => o.id != null && setAbierta(o.id)} onAvanzar={sig && o.id != null && puedeMover && accionesDe(o).cambiar_estado ? () => void mover(o.id!, sig) : null} />;
              })}
            </div>
          ))}
        </div>
      ) : (
        <div className="gs-marco-tabla">
          <table className="gs-tabla" data-testid="lista-ordenes">
            <thead>
              <tr>
                <th>Número</th>
                <th>Cliente</th>
                <th>Equipo</th>
                <th>Estado</th>
                <th>Técnico</th>
                <th>Ingreso</th>
                <th className="num">Total</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {ordenes.length === 0 ? (
                <tr>
                  <td colSpan={8} className="gs-vacio">
                    Sin órdenes
                  </td>
                </tr>
              ) : (
                ordenes.map((o) => (
                  <tr key={o.id} className="st-fila" onClick={() => o.id != null && setAbierta(o.id)}>
                    <td>{o.numero}</td>
                    <td>{o.cliente_nombre || '-'}</td>
                    <td>{o.equipo_descripcion}</td>
                    <td>
                      <span className="st-chip" style={{ background: colorEstado(o.estado) }}>
                        {textoEstado(o.estado)}
                      </span>
                    </td>
                    <td>{o.tecnico_nombre || '-'}</td>
                    <td>{fechaHora(o.fecha_ingreso)}</td>
                    <td className="num">{dinero(o.monto_final ?? 0)}</td>
                    <td>
                      <button type="button" className="btn btn-secundario">
                        Ver
                      </button>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>
      )}

      {formAbierto && (
        <FormularioOrden
          key={formVuelta}
          ctx={ctx}
          onCerrar={() => setFormAbierto(false)}
          onCreada={() => {
            setFormAbierto(false);
            recargar();
          }}
        />
      )}
      {abierta !== null && (
        <DetalleOrden
          key={abierta}
          id={abierta}
          ctx={ctx}
          onCerrar={() => setAbierta(null)}
          onCambio={recargar}
        />
      )}
      {historial && <HistorialOrdenes onCerrar={() => setHistorial(false)} onAbrir={setAbierta} />}
      {configuracion && <ConfiguracionServicio onCerrar={() => setConfiguracion(false)} />}
    </div>
  );
}
