// The touch grid: a category bar and one tile per product, filtered by the
// search text in memory. A large catalogue draws only its first tiles; the
// search narrows the rest.
import { memo, useDeferredValue, useMemo, useRef, useState } from 'react';
import type { CategoriaProducto, ProductoTactil } from '../../api/puntoVenta';
import { dinero } from './carrito';

const MAX_TILES = 120;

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

export function filtrarCatalogo(
  productos: readonly ProductoTactil[],
  categoria: number | null,
  soloSinStock: boolean,
  politica: string,
  texto: string,
): ProductoTactil[] {
  let l = categoria === null ? productos : productos.filter((p) => p.categoria_id === categoria);
  if (soloSinStock) l = l.filter((p) => !sinControl(p) && !esCombo(p) && (p.stock_actual ?? 0) <= 0);
  else if (politica === 'BLOQUEAR_OCULTAR') l = l.filter((p) => sinControl(p) || (p.stock_actual ?? 0) > 0);
  const t = texto.trim().toLowerCase();
  if (!t) return l as ProductoTactil[];
  const grupos: ProductoTactil[][] = [[], [], []];
  for (const p of l) {
    if (p.nombre.toLowerCase().includes(t)) grupos[0].push(p);
    else if ((p.codigo ?? '').toLowerCase().includes(t) || (p.codigo_barras ?? '').toLowerCase().includes(t)) grupos[1].push(p);
    else if ((p.descripcion ?? '').toLowerCase().includes(t)) grupos[2].push(p);
  }
  return grupos.flat();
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
  // The grid follows the text a moment later, so typing stays quick on a large catalogue.
  const textoDiferido = useDeferredValue(texto);
  const lista = useMemo(
    () => filtrarCatalogo(productos, categoria, sinStock, politica, textoDiferido),
    [productos, categoria, sinStock, politica, textoDiferido],
  );

  const tocar = useMemo(
    () => (p: ProductoTactil) => {
      const u = ultimoToque.current;
      const ahora = Date.now();
      if (u && u.id === p.id && ahora - u.t < 500) return;
      ultimoToque.current = { id: p.id, t: ahora };
      onTocar(p);
    },
    [onTocar],
  );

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
            <Tile key={p.id} p={p} esAdmin={esAdmin} onTocar={tocar} onDetalle={onDetalle} />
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
