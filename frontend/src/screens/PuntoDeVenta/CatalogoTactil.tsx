// The touch grid: a category bar and one tile per product, filtered by the
// search text in memory. A large catalogue draws only its first tiles; the
// search narrows the rest.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { CategoriaProducto, ProductoTactil } from '../../api/puntoVenta';
import { dinero } from './carrito';

const MAX_TILES = 120;
const ESPERA_FILTRO_MS = 150;

interface Props {
  productos: ProductoTactil[];
  categorias: CategoriaProducto[];
  texto: string;
  politica: string;
  esAdmin: boolean;
  onTocar: (p: ProductoTactil) => void;
  onDetalle: (p: ProductoTactil) => void;
}

const sinControl = (p: ProductoTactil) => !!p.es_servicio || !!p.no_controla_stock;
const esCombo = (p: ProductoTactil) => p.tipo_producto === 'COMBO_FIJO' || p.tipo_producto === 'COMBO_FLEXIBLE';
export const stockDeTile = (p: ProductoTactil) =>
  p.tipo_producto === 'COMBO_FIJO' ? (p.stock_combo ?? 0) : (p.stock_actual ?? 0);

// The searchable texts of a product, lower-cased once per list.
interface Claves {
  nombre: string;
  codigos: string;
  descripcion: string;
}

export function clavesDe(productos: readonly ProductoTactil[]): Claves[] {
  return productos.map((p) => ({
    nombre: p.nombre.toLowerCase(),
    codigos: `${(p.codigo ?? '').toLowerCase()}\u0000${(p.codigo_barras ?? '').toLowerCase()}`,
    descripcion: (p.descripcion ?? '').toLowerCase(),
  }));
}

export function filtrarCatalogo(
  productos: readonly ProductoTactil[],
  claves: readonly Claves[],
  categoria: number | null,
  soloSinStock: boolean,
  politica: string,
  texto: string,
): ProductoTactil[] {
  const t = texto.trim().toLowerCase();
  const grupos: ProductoTactil[][] = [[], [], []];
  for (let i = 0; i < productos.length; i++) {
    const p = productos[i];
    if (categoria !== null && p.categoria_id !== categoria) continue;
    if (soloSinStock) {
      if (sinControl(p) || esCombo(p) || (p.stock_actual ?? 0) > 0) continue;
    } else if (politica === 'BLOQUEAR_OCULTAR' && !sinControl(p) && !((p.stock_actual ?? 0) > 0)) continue;
    if (!t) {
      grupos[0].push(p);
      continue;
    }
    const k = claves[i];
    if (k.nombre.includes(t)) grupos[0].push(p);
    else if (k.codigos.includes(t)) grupos[1].push(p);
    else if (k.descripcion.includes(t)) grupos[2].push(p);
  }
  return grupos[1].length || grupos[2].length ? grupos.flat() : grupos[0];
}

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

export default function CatalogoTactil({ productos, categorias, texto, politica, esAdmin, onTocar, onDetalle }: Props) {
  const [categoria, setCategoria] = useState<number | null>(null);
  const [sinStock, setSinStock] = useState(false);
  const barra = useRef<HTMLDivElement>(null);
  const ultimoToque = useRef<{ id: number; t: number } | null>(null);
  // The grid follows the text once typing pauses: a scanner's burst of
  // digits, cleared by its Enter, never makes it walk a large catalogue.
  const [textoGrid, setTextoGrid] = useState(texto);
  useEffect(() => {
    if (texto === '') {
      setTextoGrid('');
      return;
    }
    const t = window.setTimeout(() => setTextoGrid(texto), ESPERA_FILTRO_MS);
    return () => window.clearTimeout(t);
  }, [texto]);
  const claves = useMemo(() => clavesDe(productos), [productos]);
  const lista = useMemo(
    () => filtrarCatalogo(productos, claves, categoria, sinStock, politica, textoGrid),
    [productos, claves, categoria, sinStock, politica, textoGrid],
  );

  // The screen's handlers are new functions at each of its renders; the tiles
  // hold these stable ones, which call the latest, so a line added to the cart
  // or a key typed in the search does not draw 120 tiles again.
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
      {lista.length === 0 ? (
        <div className="pv-grid-vacio">
          {sinStock ? '🎉 No hay productos sin stock' : `No hay productos ${categoria !== null ? 'en esta categoria' : ''}`}
        </div>
      ) : (
        <div className="pv-grid" aria-label="Productos">
          {lista.slice(0, MAX_TILES).map((p) => (
            <Tile key={p.id} p={p} esAdmin={esAdmin} onTocar={tocar} onDetalle={detalle} />
          ))}
          {lista.length > MAX_TILES && (
            <div className="pv-grid-mas">
              y {lista.length - MAX_TILES} productos más: escriba en la búsqueda para encontrarlos
            </div>
          )}
        </div>
      )}
    </div>
  );
}
