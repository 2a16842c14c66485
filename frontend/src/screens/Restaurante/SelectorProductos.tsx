// The product picker of an order: the touch catalogue by category or by
// name, a page at a time (a shop's catalogue may hold thousands of
// products); a tap adds one, a right click or the note button adds one with
// a remark for the kitchen ("sin cebolla").
import { useMemo, useState } from 'react';
import { useComando, useUltimaRespuesta } from '../../api';
import { guardados } from '../../api/comandos';
import { usePaginas } from '../../api/usePaginas';
import type { ProductoTactil } from '../../api/comandos.gen';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { sinStock } from './reglasRestaurante';

// Tiles read at first, and more each time "Ver más" is pressed.
export const PAGINA_SELECTOR = 60;

export function SelectorProductos({ pedidoId, onAgregado, onCerrar }: { pedidoId: number; onAgregado: () => void; onCerrar: () => void }) {
  const [texto, setTexto] = useState('');
  const [categoria, setCategoria] = useState<number | null>(null);
  const termino = useTerminoDiferido(texto, 200);
  // A new search or category starts again from the first page; "Ver más"
  // reads the page after the last tile on view.
  const catalogo = usePaginas(
    'listar_productos_tactil',
    { texto: termino === '' ? null : termino, categoriaId: categoria },
    (p) => ({ despuesNombre: p.nombre, despuesId: p.id }),
    PAGINA_SELECTOR,
  );
  const categoriasQ = useComando('listar_categorias');
  const [conNota, setConNota] = useState<ProductoTactil | null>(null);
  const [nota, setNota] = useState('');

  // A catalogue that cannot be read offers nothing; while a new page is read
  // the tiles on view stay.
  const ultima = useUltimaRespuesta(catalogo.filas);
  const vistos = catalogo.error !== null ? [] : (ultima ?? null);
  const hayMas = catalogo.filas !== undefined && catalogo.hayMas;
  const categorias = useMemo(() => (categoriasQ.error !== null ? [] : guardados(categoriasQ.datos ?? [])), [categoriasQ.datos, categoriasQ.error]);

  const agregar = async (p: ProductoTactil, observacion: string | null) => {
    const r = await catalogo.ejecutar(
      'rest_agregar_item',
      { pedidoId, productoId: p.id, cantidad: 1, infoAdicional: observacion },
      { avisoError: 'No se pudo agregar: ', exito: `+ ${p.nombre}`, releer: false },
    );
    if (r.ok) onAgregado();
  };
  const agregarConNota = () => {
    if (!conNota) return;
    const t = nota.trim();
    void agregar(conNota, t === '' ? null : t);
    setConNota(null);
    setNota('');
  };

  return (
    <Dialogo
      titulo="Agregar productos"
      onCerrar={onCerrar}
      botonCerrar
      clase="rs-selector"
      ancho={960}
      botones={
        <div className="rs-selector-pie">
          <span>Clic = agregar 1 · Clic derecho o 📝 = con observación (sin cebolla, etc.)</span>
          <span data-testid="productos-mostrados">{vistos?.length ?? 0} producto(s)</span>
        </div>
      }
    >
      <input className="gs-input rs-toque rs-buscar" autoFocus placeholder="Buscar producto..." value={texto} onChange={(e) => setTexto(e.target.value)} />
      {categorias.length > 0 && (
        <div className="rs-chips">
          <button type="button" className={`rs-chip${categoria === null ? ' activo' : ''}`} onClick={() => setCategoria(null)}>
            Todas
          </button>
          {categorias.map((c) => (
            <button key={c.id} type="button" className={`rs-chip${categoria === c.id ? ' activo' : ''}`} onClick={() => setCategoria(c.id)}>
              {c.nombre}
            </button>
          ))}
        </div>
      )}
      {vistos === null ? (
        <div className="gs-vacio">Cargando productos...</div>
      ) : vistos.length === 0 ? (
        <div className="gs-vacio">Sin resultados</div>
      ) : (
        <div className="rs-productos">
          {vistos.map((p) => {
            const agotado = sinStock(p);
            return (
              <div key={p.id} className={`rs-producto${agotado ? ' agotado' : ''}`} data-testid="producto-mesa">
                <button
                  type="button"
                  className="rs-producto-boton"
                  disabled={agotado}
                  onClick={() => void agregar(p, null)}
                  onContextMenu={(e) => {
                    e.preventDefault();
                    if (!agotado) setConNota(p);
                  }}
                >
                  {p.imagen ? (
                    <img className="rs-producto-imagen" src={`data:image/*;base64,${p.imagen}`} alt="" />
                  ) : (
                    <span className="rs-producto-inicial">{p.nombre.charAt(0).toUpperCase()}</span>
                  )}
                  <span className="rs-producto-nombre">{p.nombre}</span>
                  <span className="rs-producto-precio">{dinero(p.precio_venta)}</span>
                  {agotado && <span className="rs-agotado">SIN STOCK</span>}
                </button>
                {!agotado && (
                  <button type="button" className="rs-producto-nota" title="Agregar con observación" aria-label={`Agregar ${p.nombre} con observación`} onClick={() => setConNota(p)}>
                    📝
                  </button>
                )}
              </div>
            );
          })}
          {hayMas && (
            <button type="button" className="btn btn-secundario rs-toque rs-ver-mas" disabled={catalogo.leyendoMas} onClick={() => void catalogo.verMas()}>
              Ver más productos
            </button>
          )}
        </div>
      )}
      {conNota && (
        <Dialogo
          titulo={`Observación para ${conNota.nombre}`}
          onCerrar={() => setConNota(null)}
          ancho={420}
          botones={
            <>
              <button type="button" className="btn btn-secundario rs-toque" onClick={() => setConNota(null)}>
                Cancelar
              </button>
              <button type="button" className="btn btn-primario rs-toque" onClick={agregarConNota}>
                Agregar
              </button>
            </>
          }
        >
          <input
            className="gs-input rs-toque"
            autoFocus
            aria-label="Observación"
            placeholder="Ej: sin cebolla, término medio, picante..."
            value={nota}
            onChange={(e) => setNota(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') agregarConNota();
            }}
          />
        </Dialogo>
      )}
    </Dialogo>
  );
}
