// The restaurant's table map: every table zone by zone with its state, its
// waiter, running total and minutes open, refreshed on its own while the tab
// is on view. A free table opens an order; any other opens its order's panel.
import { useState } from 'react';
import { useComando } from '../../api';
import type { MesaEstado } from '../../api/restaurante';
import { useSesion } from '../../app/sesion';
import { usePollingActivo } from '../../app/tabs';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { navegar } from '../../store';
import { intervaloDePrueba } from './intervalos';
import PanelPedido from './PanelPedido';
import { claseMesa, leerComensales, lineaResumen, maxComensales, resumenMapa, tiempoTranscurrido } from './reglasRestaurante';
import './Restaurante.css';

// The map reloads this often while its tab is active.
export const INTERVALO_MAPA_MS = 15_000;

function TarjetaMesa({ m, onClick }: { m: MesaEstado; onClick: () => void }) {
  const { clase, insignia } = claseMesa(m);
  const tiempo = m.minutos_abierta != null ? tiempoTranscurrido(m.minutos_abierta) : null;
  const parcial = m.total_abonado > 0.001;
  return (
    <button
      type="button"
      className={`rs-mesa ${clase}`}
      data-testid="mesa"
      data-mesa={m.nombre}
      title={clase === 'unida' ? `Unida a ${m.mesa_principal_nombre ?? ''} — haga clic para ver el pedido` : undefined}
      onClick={onClick}
    >
      <div className="rs-mesa-cabeza">
        <span className="rs-mesa-nombre">
          {m.nombre}
          {m.mesas_unidas_count > 0 && (
            <span className="rs-unidas" title={`Unida con ${m.mesas_unidas_count} mesa(s) más`}>
              {' '}
              🔗 +{m.mesas_unidas_count}
            </span>
          )}
        </span>
        <span className={`rs-insignia ${clase}`}>{insignia}</span>
      </div>
      {m.zona_nombre && (
        <div className="rs-mesa-zona">
          {m.zona_nombre} · {m.capacidad} pax
        </div>
      )}
      {clase === 'unida' ? (
        <div className="rs-mesa-info">
          <div>🔗 Unida a {m.mesa_principal_nombre}</div>
          {tiempo && <div className="rs-tiempo" data-testid="minutos">⏱ {tiempo}</div>}
        </div>
      ) : (
        m.estado !== 'LIBRE' && (
          <div className="rs-mesa-info">
            <div>👤 {m.mesero_nombre ?? '—'}</div>
            {parcial && <div className="rs-chip-parcial">💵 Cuenta parcial · saldo {dinero(m.total_actual - m.total_abonado)}</div>}
            <div className="rs-mesa-pie">
              <span className="rs-mesa-total">{dinero(m.total_actual)}</span>
              {tiempo && (
                <span className="rs-tiempo" data-testid="minutos">
                  ⏱ {tiempo}
                </span>
              )}
            </div>
            {m.items_pendientes_cocina > 0 && (
              <span className="rs-pendientes" title="Ítems pendientes en cocina">
                🔔 {m.items_pendientes_cocina}
              </span>
            )}
          </div>
        )
      )}
    </button>
  );
}

function DialogoAbrir({ mesa, onCerrar, onAbierto }: { mesa: MesaEstado; onCerrar: () => void; onAbierto: (pedidoId: number) => void }) {
  const { sesion } = useSesion();
  const { ejecutar, ocupada: abriendo } = useComando();
  const [comensales, setComensales] = useState('1');
  const abrir = async () => {
    if (abriendo) return;
    const r = await ejecutar(
      'rest_abrir_pedido',
      { mesaId: mesa.id, meseroId: sesion?.usuario_id ?? null, meseroNombre: sesion?.nombre ?? null, comensales: leerComensales(comensales) },
      { avisoError: 'No se pudo abrir el pedido: ', exito: `Pedido abierto en ${mesa.nombre}` },
    );
    if (r.ok) onAbierto(r.datos);
  };
  return (
    <Dialogo
      titulo={`Abrir pedido — ${mesa.nombre}`}
      onCerrar={onCerrar}
      ancho={420}
      botones={
        <>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={abriendo} onClick={() => void abrir()}>
            Abrir pedido
          </button>
        </>
      }
    >
      {mesa.zona_nombre && <p className="gs-nota">Zona: {mesa.zona_nombre}</p>}
      <label className="gs-campo">
        Número de comensales
        <input
          className="gs-input rs-toque"
          type="number"
          min={1}
          max={maxComensales(mesa.capacidad)}
          autoFocus
          value={comensales}
          onChange={(e) => setComensales(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void abrir();
          }}
        />
      </label>
      <p className="gs-nota">Mesero: {sesion?.nombre ?? '—'}</p>
    </Dialogo>
  );
}

export function MapaMesas({ intervaloMs = INTERVALO_MAPA_MS }: { intervaloMs?: number }) {
  const { esAdmin, puede } = useSesion();
  const mesasC = useComando('rest_listar_mesas_con_estado', {}, { avisoError: 'Error cargando mesas: ' });
  const zonasC = useComando('rest_listar_zonas', {}, { avisoError: 'Error cargando mesas: ' });
  const [zonaId, setZonaId] = useState<number | null>(null);
  const [abrir, setAbrir] = useState<MesaEstado | null>(null);
  const [pedidoId, setPedidoId] = useState<number | null>(null);

  const recargar = () => {
    mesasC.recargar();
    zonasC.recargar();
  };
  usePollingActivo(recargar, intervaloMs, '/mesas', true);

  const mesas = mesasC.datos;
  const zonas = zonasC.datos ?? [];
  if (mesas === undefined) {
    return (
      <div className="gs-pagina rs-pagina">
        {mesasC.error !== null ? <div className="gs-aviso peligro">Error cargando mesas: {mesasC.error}</div> : <div className="gs-vacio">Cargando mesas...</div>}
      </div>
    );
  }
  const r = resumenMapa(mesas);
  const vistas = zonaId === null ? mesas : mesas.filter((m) => m.zona_id === zonaId);

  // The back end says whether an order may be opened here; a table in use
  // opens the order it serves.
  // Opening one is for whoever attends tables.
  const elegir = (m: MesaEstado) => {
    if (m.acciones?.abrir_pedido && puede('rest_abrir_pedido')) setAbrir(m);
    else if (m.pedido_id != null) setPedidoId(m.pedido_id);
  };

  return (
    <div className="gs-pagina rs-pagina">
      <div className="gs-cabecera">
        <div>
          <h1 className="gs-titulo">Mesas</h1>
          <div className="gs-subtitulo" data-testid="resumen-mesas">
            {lineaResumen(r)}
          </div>
        </div>
        <div className="gs-acciones">
          {esAdmin && (
            <button type="button" className="btn btn-secundario rs-toque" title="Configurar zonas y mesas" onClick={() => navegar('/config-mesas')}>
              ⚙ Configurar
            </button>
          )}
          <div className="rs-total-abierto">
            <span className="etiqueta">Total abierto</span>
            <span className="valor" data-testid="total-abierto">
              {dinero(r.totalAbierto)}
            </span>
          </div>
        </div>
      </div>
      {zonas.length > 1 && (
        <div className="rs-chips" role="group" aria-label="Zonas">
          <button type="button" className={`rs-chip${zonaId === null ? ' activo' : ''}`} onClick={() => setZonaId(null)}>
            Todas
          </button>
          {zonas.map((z) => (
            <button
              key={z.id}
              type="button"
              className={`rs-chip${zonaId === z.id ? ' activo' : ''}`}
              style={{ borderColor: z.color, ...(zonaId === z.id ? { background: z.color, color: '#fff' } : { color: z.color }) }}
              onClick={() => setZonaId(z.id ?? null)}
            >
              {z.nombre}
            </button>
          ))}
        </div>
      )}
      {mesas.length === 0 ? (
        <div className="gs-vacio">Aún no has configurado mesas. Ve a Config → Mesas para agregar.</div>
      ) : vistas.length === 0 ? (
        <div className="gs-vacio">No hay mesas en esta zona.</div>
      ) : (
        <div className="rs-mapa">
          {vistas.map((m) => (
            <TarjetaMesa key={m.id} m={m} onClick={() => elegir(m)} />
          ))}
        </div>
      )}
      {abrir && (
        <DialogoAbrir
          mesa={abrir}
          onCerrar={() => setAbrir(null)}
          onAbierto={(id) => {
            setAbrir(null);
            recargar();
            setPedidoId(id);
          }}
        />
      )}
      {pedidoId !== null && (
        <PanelPedido
          key={pedidoId}
          pedidoId={pedidoId}
          onCerrar={(recargarMapa) => {
            setPedidoId(null);
            if (recargarMapa) recargar();
          }}
        />
      )}
    </div>
  );
}

export default function MesasPage() {
  return <MapaMesas intervaloMs={intervaloDePrueba('pos.intervaloMesasMs', INTERVALO_MAPA_MS)} />;
}
