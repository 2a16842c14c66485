// The kitchen's queue: the dishes sent from the tables, by table, coloured by
// how long the table has waited; one tap moves a dish to its next state.
// Large type, to be read from across the kitchen.
import { useState } from 'react';
import { useComando } from '../../api';
import type { ItemCocina } from '../../api/restaurante';
import { puedeLlamar } from '../../app/permisos';
import { useSesion } from '../../app/sesion';
import { usePollingActivo } from '../../app/tabs';
import { agruparCocina, estadoCocina, nivelEdad } from './reglasRestaurante';
import { intervaloDePrueba } from './intervalos';
import './Restaurante.css';

// The queue reloads this often while its tab is active.
export const INTERVALO_COCINA_MS = 8_000;

type Filtro = 'TODOS' | 'PENDIENTE' | 'EN_PREPARACION' | 'LISTO';

const CHIPS: [Filtro, string, string][] = [
  ['TODOS', 'Todos', 'var(--text-2)'],
  ['PENDIENTE', 'Pendientes', '#dc2626'],
  ['EN_PREPARACION', 'En cocina', '#f59e0b'],
  ['LISTO', 'Listos', '#16a34a'],
];

export function ColaCocina({ intervaloMs = INTERVALO_COCINA_MS }: { intervaloMs?: number }) {
  // A failed reload keeps the queue on view; only a queue never read shows the failure.
  const cola = useComando('rest_listar_items_cocina_pendientes');
  const [filtro, setFiltro] = useState<Filtro>('TODOS');
  const [marcando, setMarcando] = useState<number | null>(null);
  // A plate's next step is offered only to whom the back end lets mark it.
  const { sesion } = useSesion();
  const puedeMarcar = puedeLlamar(sesion, 'rest_marcar_item_cocina');
  usePollingActivo(cola.recargar, intervaloMs, '/cocina', true);
  const items = cola.datos ?? null;
  const error = cola.error;

  const avanzar = async (it: ItemCocina) => {
    const siguiente = estadoCocina(it.estado_cocina).siguiente;
    if (siguiente === null || marcando !== null) return;
    setMarcando(it.id);
    await cola.ejecutar(
      'rest_marcar_item_cocina',
      { itemId: it.id, estado: siguiente },
      { avisoError: '', exito: siguiente === 'ENTREGADO' ? 'Entregado ✓' : undefined },
    );
    setMarcando(null);
  };

  const todos = items ?? [];
  const cuenta = (f: Filtro) => (f === 'TODOS' ? todos.length : todos.filter((i) => i.estado_cocina === f).length);
  const vistos = filtro === 'TODOS' ? todos : todos.filter((i) => i.estado_cocina === filtro);
  const grupos = agruparCocina(vistos);

  return (
    <div className="gs-pagina rs-cocina">
      <div className="gs-cabecera">
        <div>
          <h1 className="gs-titulo">🍳 Cocina</h1>
          <div className="gs-subtitulo">Auto-actualización cada {Math.round(INTERVALO_COCINA_MS / 1000)}s</div>
        </div>
        <div className="rs-chips" role="group" aria-label="Filtrar por estado">
          {CHIPS.map(([f, texto, color]) => (
            <button
              key={f}
              type="button"
              className={`rs-chip rs-toque${filtro === f ? ' activo' : ''}`}
              style={filtro === f ? { background: color, borderColor: color, color: '#fff' } : { borderColor: color, color }}
              aria-pressed={filtro === f}
              onClick={() => setFiltro(f)}
            >
              {texto} ({cuenta(f)})
            </button>
          ))}
        </div>
      </div>
      {items === null ? (
        error !== null ? (
          <div className="gs-aviso peligro">Error: {error}</div>
        ) : (
          <div className="gs-vacio rs-cocina-vacio">Cargando ítems de cocina...</div>
        )
      ) : todos.length === 0 ? (
        <div className="gs-vacio rs-cocina-vacio">🌟 Sin pedidos pendientes — ¡cocina al día!</div>
      ) : grupos.length === 0 ? (
        <div className="gs-vacio rs-cocina-vacio">Sin ítems en este filtro</div>
      ) : (
        <div className="rs-cocina-grupos">
          {grupos.map((g) => (
            <section key={g.clave} className={`rs-comanda ${nivelEdad(g.edad)}`} data-testid="comanda" data-nivel={nivelEdad(g.edad)}>
              <header className="rs-comanda-cabeza">
                <span className="rs-comanda-mesa">{g.clave}</span>
                <span className="rs-comanda-edad">⏱ {g.edad}m</span>
              </header>
              {g.mesero && <div className="rs-comanda-mesero">👤 {g.mesero}</div>}
              {g.items.map((it) => {
                const e = estadoCocina(it.estado_cocina);
                return (
                  <button
                    key={it.id}
                    type="button"
                    className="rs-plato"
                    data-testid="plato"
                    data-estado={it.estado_cocina}
                    disabled={!puedeMarcar || marcando === it.id}
                    onClick={() => void avanzar(it)}
                  >
                    <span className="rs-plato-cant" style={{ background: e.color }}>
                      {it.cantidad}
                    </span>
                    <span className="rs-plato-cuerpo">
                      <span className="rs-plato-nombre">{it.producto_nombre}</span>
                      {it.info_adicional && <span className="rs-plato-nota">↳ {it.info_adicional}</span>}
                      <span className="rs-plato-estado" style={{ color: e.color }}>
                        {e.etiqueta}
                      </span>
                    </span>
                    {e.accion && puedeMarcar && (
                      <span className="rs-plato-accion" style={{ background: e.color }}>
                        {e.accion}
                      </span>
                    )}
                  </button>
                );
              })}
            </section>
          ))}
        </div>
      )}
    </div>
  );
}

export default function CocinaPage() {
  return <ColaCocina intervaloMs={intervaloDePrueba('pos.intervaloCocinaMs', INTERVALO_COCINA_MS)} />;
}
