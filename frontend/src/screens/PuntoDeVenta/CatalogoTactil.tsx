// The touch grid: a category bar and one tile per product. The back end
// sends the grid a page at a time, already filtered by category, stock and
// the search text and in the grid's order; more tiles are asked for as the
// person scrolls near the end, so a large catalogue is never read whole. A
// grid out of view reads nothing.
import { memo, useCallback, useEffect, useRef, useState } from 'react';
import type { Guardado } from '../../api/comandos';
import type { Categoria, ProductoTactil } from '../../api/comandos.gen';
import { dinero } from './carrito';
import { useComando } from '../../api/useComando';

export const TILES_POR_PAGINA = 60;
const ESPERA_FILTRO_MS = 150;

interface Props {
  categorias: Guardado<Categoria>[];
  texto: string;
  politica: string;
  esAdmin: boolean;
  // False while the screen's tab is out of view.
  activo: boolean;
  onTocar: (p: ProductoTactil) => void;
  onDetalle: (p: ProductoTactil) => void;
}

const sinControl = (p: ProductoTactil) => !!p.es_servicio || !!p.no_controla_stock;
export const stockDeTile = (p: ProductoTactil) =>
  p.tipo_producto === 'COMBO_FIJO' ? (p.stock_combo ?? 0) : (p.stock_actual ?? 0);

const Tile = memo(function Tile({
  p,
  esAdmin,
  onTocar,
  onDetalle,
}: {
  p: ProductoTactil;
  esAdmin: boolean;
  onTocar: (p: ProductoTactil) => void;
  onDetalle: (p: ProductoTactil) => void;
}) {
  const stock = stockDeTile(p);
  const agotado = !sinControl(p) && p.tipo_producto !== 'COMBO_FLEXIBLE' && stock <= 0;
  let etiqueta: { texto: string; clase: string; title?: string };
  if (sinControl(p)) etiqueta = { texto: 'SERVICIO', clase: 'servicio' };
  else if (p.tipo_producto === 'COMBO_FLEXIBLE')
    etiqueta = { texto: '🍽 COMBO', clase: 'combo', title: 'Combo flexible — el cliente elige componentes' };
  else if (agotado) etiqueta = { texto: p.tipo_producto === 'COMBO_FIJO' ? 'Sin componentes' : 'Sin stock', clase: 'agotado' };
  else
    etiqueta = {
      texto: `${p.tipo_producto === 'COMBO_FIJO' ? '🎁 ' : ''}Stock: ${stock}`,
      clase: 'stock',
      title: p.tipo_producto === 'COMBO_FIJO' ? 'Combo fijo — stock = MIN(componentes)' : undefined,
    };
  return (
    <div className={`pv-tile${agotado ? ' agotado' : ''}`} data-producto={p.id}>
      <button type="button" className="pv-tile-boton" onClick={() => onTocar(p)} aria-label={p.nombre}>
        <span className="pv-tile-imagen">
          {p.imagen ? <img src={`data:image/png;base64,${p.imagen}`} alt="" /> : <span>{p.nombre.charAt(0).toUpperCase()}</span>}
        </span>
        <span className="pv-tile-nombre">{p.nombre}</span>
        <span className="pv-tile-precio">{dinero(p.precio_venta)}</span>
        <span className={`pv-tile-tag ${etiqueta.clase}`} title={etiqueta.title}>
          {etiqueta.texto}
        </span>
      </button>
      {esAdmin && (
        <button type="button" className="pv-tile-ojo" title="Ver detalles" aria-label={`Ver detalles de ${p.nombre}`} onClick={() => onDetalle(p)}>
          👁
        </button>
      )}
    </div>
  );
});

export default function CatalogoTactil({ categorias, texto, politica, esAdmin, activo, onTocar, onDetalle }: Props) {
  const [categoria, setCategoria] = useState<number | null>(null);
  const [sinStock, setSinStock] = useState(false);
  const [lista, setLista] = useState<ProductoTactil[]>([]);
  const [hayMas, setHayMas] = useState(false);
  const [cargado, setCargado] = useState(false);
  const barra = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const fin = useRef<HTMLDivElement>(null);
  const ultimoToque = useRef<{ id: number; t: number } | null>(null);
  // The grid follows the text once typing pauses: a scanner's burst of
  // digits, cleared by its Enter, never makes it query the back end.
  const [textoGrid, setTextoGrid] = useState(texto.trim());
  useEffect(() => {
    const t = texto.trim();
    if (t === '') {
      setTextoGrid('');
      return;
    }
    const h = window.setTimeout(() => setTextoGrid(t), ESPERA_FILTRO_MS);
    return () => window.clearTimeout(h);
  }, [texto]);

  // One read at a time: a new filter abandons the read under way, and a page
  // that comes back after the filter changed is dropped.
  const { leer: leerPagina } = useComando();
  const enCurso = useRef<AbortController | null>(null);
  const estado = useRef({ lista, hayMas, cargando: false });
  estado.current.lista = lista;
  estado.current.hayMas = hayMas;
  const filtro = { categoriaId: categoria, sinStock, ocultarSinStock: politica === 'BLOQUEAR_OCULTAR', texto: textoGrid };
  const filtroRef = useRef(filtro);
  filtroRef.current = filtro;

  const leer = useCallback(async (despues: ProductoTactil | null, limite: number) => {
    enCurso.current?.abort();
    const ctrl = new AbortController();
    enCurso.current = ctrl;
    estado.current.cargando = true;
    // The tiles after `despues` (the last tile of the previous page) that
    // pass the filters, in the grid's order.
    const f = filtroRef.current;
    const pagina = await leerPagina('listar_productos_tactil', {
      categoriaId: f.categoriaId,
      sinStock: f.sinStock,
      ocultarSinStock: f.ocultarSinStock,
      texto: f.texto === '' ? null : f.texto,
      despuesNombre: despues?.nombre ?? null,
      despuesId: despues?.id ?? null,
      limite,
    });
    if (enCurso.current === ctrl) {
      enCurso.current = null;
      estado.current.cargando = false;
    }
    if (ctrl.signal.aborted) return;
    if (pagina === undefined) {
      // A failed first page leaves the grid empty; a failed further page stops loading.
      if (!despues) setLista([]);
      setHayMas(false);
    } else if (despues) {
      const vistos = new Set(estado.current.lista.map((p) => p.id));
      setLista((l) => [...l, ...pagina.filter((p) => !vistos.has(p.id))]);
      setHayMas(pagina.length === limite);
    } else {
      setLista(pagina);
      setHayMas(pagina.length === limite);
    }
    setCargado(true);
  }, [leerPagina]);

  // The first page, again on every change of a filter and each time the
  // screen comes into view (the stock may have moved meanwhile).
  useEffect(() => {
    if (!activo) return;
    grid.current?.scrollTo({ top: 0 });
    void leer(null, TILES_POR_PAGINA);
  }, [activo, categoria, sinStock, politica, textoGrid, leer]);
  useEffect(() => () => enCurso.current?.abort(), []);

  // The next page when the end of the grid comes near.
  const siguiente = useCallback(() => {
    const e = estado.current;
    if (e.cargando || !e.hayMas || e.lista.length === 0) return;
    void leer(e.lista[e.lista.length - 1], TILES_POR_PAGINA);
  }, [leer]);
  useEffect(() => {
    const raiz = grid.current;
    const marca = fin.current;
    if (!activo || !raiz || !marca || !hayMas) return;
    const obs = new IntersectionObserver((es) => {
      if (es.some((x) => x.isIntersecting)) siguiente();
    }, { root: raiz, rootMargin: '0px 0px 400px 0px' });
    obs.observe(marca);
    return () => obs.disconnect();
  }, [activo, hayMas, lista, siguiente]);

  // The screen's handlers are new functions at each of its renders; the tiles
  // hold these stable ones, which call the latest, so a line added to the cart
  // or a key typed in the search does not draw the tiles again.
  const manejadores = useRef({ onTocar, onDetalle });
  manejadores.current = { onTocar, onDetalle };
  const tocar = useCallback((p: ProductoTactil) => {
    const u = ultimoToque.current;
    const ahora = Date.now();
    if (u && u.id === p.id && ahora - u.t < 500) return;
    ultimoToque.current = { id: p.id, t: ahora };
    manejadores.current.onTocar(p);
  }, []);
  const detalle = useCallback((p: ProductoTactil) => manejadores.current.onDetalle(p), []);

  return (
    <div className="pv-catalogo">
      <div className="pv-categorias">
        <button type="button" className="pv-cat-flecha" aria-label="Categorías anteriores" onClick={() => barra.current?.scrollBy({ left: -200, behavior: 'smooth' })}>
          ◀
        </button>
        <div className="pv-cat-barra" ref={barra}>
          <button type="button" className={`pv-cat${categoria === null ? ' activa' : ''}`} onClick={() => setCategoria(null)}>
            Todos
          </button>
          <button
            type="button"
            className={`pv-cat sin-stock${sinStock ? ' activa' : ''}`}
            title="Mostrar solo productos sin stock (agotados)"
            onClick={() => setSinStock((v) => !v)}
          >
            ⛔ Sin stock
          </button>
          {categorias.map((c) => (
            <button key={c.id} type="button" className={`pv-cat${categoria === c.id ? ' activa' : ''}`} onClick={() => setCategoria(c.id)}>
              {c.nombre}
            </button>
          ))}
        </div>
        <button type="button" className="pv-cat-flecha" aria-label="Categorías siguientes" onClick={() => barra.current?.scrollBy({ left: 200, behavior: 'smooth' })}>
          ▶
        </button>
      </div>
      {cargado && lista.length === 0 ? (
        <div className="pv-grid-vacio">
          {sinStock ? '🎉 No hay productos sin stock' : `No hay productos ${categoria !== null ? 'en esta categoría' : ''}`}
        </div>
      ) : (
        <div className="pv-grid" aria-label="Productos" ref={grid} data-tiles={lista.length}>
          {lista.map((p) => (
            <Tile key={p.id} p={p} esAdmin={esAdmin} onTocar={tocar} onDetalle={detalle} />
          ))}
          {hayMas && (
            <div className="pv-grid-mas" ref={fin}>
              Cargando más productos...
            </div>
          )}
        </div>
      )}
    </div>
  );
}
