// The catalogue's grouped view: one block per category with its totals,
// opened and closed one by one or all at once.
import type { ProductoCatalogo } from '../../api/catalogo';
import { dinero } from '../../components/formato';
import { agrupar, margen } from './catalogo';
import MiniaturaProducto from './MiniaturaProducto';

interface PropsAgrupada {
  grupos: ReturnType<typeof agrupar>;
  expandidos: Set<string>;
  setExpandidos: (s: Set<string>) => void;
  seleccion: Set<number>;
  alternar: (id: number) => void;
  alternarVarios: (ids: number[], marcar: boolean) => void;
  verCostos: boolean;
  puedeEliminar: boolean;
  colorStock: (p: ProductoCatalogo) => string;
  onEditar: (id: number) => void;
  onEliminar: (p: ProductoCatalogo) => void;
  onPresentaciones: (p: ProductoCatalogo) => void;
}

export default function VistaAgrupada(p: PropsAgrupada) {
  const { grupos, expandidos, setExpandidos } = p;
  const alternarGrupo = (n: string) => {
    const s = new Set(expandidos);
    if (s.has(n)) s.delete(n);
    else s.add(n);
    setExpandidos(s);
  };
  return (
    <div className="pr-agrupada">
      <div className="gs-barra">
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setExpandidos(new Set(grupos.map((g) => g.nombre)))}>
          Expandir todas
        </button>
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setExpandidos(new Set())}>
          Contraer todas
        </button>
      </div>
      {grupos.map((g) => {
        const abierto = expandidos.has(g.nombre);
        const ids = g.productos.map((x) => x.id);
        return (
          <div key={g.nombre} className="pr-grupo">
            <button type="button" className="pr-grupo-cabecera" onClick={() => alternarGrupo(g.nombre)}>
              <span>{abierto ? '▼' : '▶'}</span>
              <b>{g.nombre}</b>
              <span className="gs-secundario">
                ({g.productos.length} {g.productos.length === 1 ? 'producto' : 'productos'})
              </span>
              <span className="pr-grupo-cifras">
                Total: {dinero(g.total)} · Stock: {g.stock}
              </span>
            </button>
            {abierto && (
              <table className="gs-tabla">
                <thead>
                  <tr>
                    <th>
                      <input type="checkbox" aria-label={`Seleccionar ${g.nombre}`} checked={ids.every((i) => p.seleccion.has(i))} onChange={(e) => p.alternarVarios(ids, e.target.checked)} />
                    </th>
                    <th />
                    <th>CÓDIGO</th>
                    <th>NOMBRE</th>
                    {p.verCostos && <th className="num">COSTO</th>}
                    {p.verCostos && <th className="num">MARGEN</th>}
                    <th className="num">PRECIO</th>
                    <th className="num">STOCK</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {g.productos.map((x) => {
                    const m = margen(x);
                    return (
                      <tr key={x.id}>
                        <td>
                          <input type="checkbox" checked={p.seleccion.has(x.id)} onChange={() => p.alternar(x.id)} />
                        </td>
                        <td>
                          <MiniaturaProducto id={x.id} tieneImagen={x.tiene_imagen} />
                        </td>
                        <td>{x.codigo || '-'}</td>
                        <td>
                          <b>{x.nombre}</b>
                        </td>
                        {p.verCostos && <td className="num">{x.precio_costo ? dinero(x.precio_costo) : '-'}</td>}
                        {p.verCostos && <td className={`num ${m.clase}`}>{m.texto}</td>}
                        <td className="num">{dinero(x.precio_venta)}</td>
                        <td className={`num ${p.colorStock(x)}`}>{x.stock_actual}</td>
                        <td className="num">
                          <span className="pr-acciones">
                          <button type="button" className="btn btn-secundario gs-chico" onClick={() => p.onEditar(x.id)}>
                            Editar
                          </button>
                          <button type="button" className="btn btn-secundario gs-chico" title="Presentaciones de compra (jaba, six-pack, etc.)" onClick={() => p.onPresentaciones(x)}>
                            🎁
                          </button>
                          {p.puedeEliminar && (
                            <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => p.onEliminar(x)}>
                              x
                            </button>
                          )}
                          </span>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
          </div>
        );
      })}
    </div>
  );
}
