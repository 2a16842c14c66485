// The structure of a combo on the product form: the components of a fixed
// kit, or the choice groups of a flexible combo with their options, picked
// with a product search, and the cost and margin they add up to. Groups and
// components added here carry temporary negative ids from one counter, so an
// option can point at a group that is not stored yet.
import { useRef, useState } from 'react';
import type { ComboComponente, ComboGrupo, ProductoResumen } from '../../api/comandos.gen';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { dinero, dineroOGuion, porcentaje } from '../../components/formato';
import { useDialogos } from '../../components/useDialogos';

let temporal = 0;
const idTemporal = () => --temporal;

// The combo's cost, the sum of its components'; none when a component's cost
// is not in the reply (a user who may not see costs).
export function costoCombo(componentes: readonly ComboComponente[]): number | undefined {
  if (componentes.some((c) => c.hijo_precio_costo === undefined)) return undefined;
  return componentes.reduce((s, c) => s + (c.hijo_precio_costo ?? 0) * (c.cantidad || 1), 0);
}

interface Props {
  tipo: 'COMBO_FIJO' | 'COMBO_FLEXIBLE';
  productoId: number;
  precioCombo: number;
  grupos: ComboGrupo[];
  setGrupos: (g: ComboGrupo[]) => void;
  componentes: ComboComponente[];
  setComponentes: (c: ComboComponente[]) => void;
}

// The picker's target: the combo itself (null) or one group's id.
type Destino = number | null;

export default function SeccionCombo({ tipo, productoId, precioCombo, grupos, setGrupos, componentes, setComponentes }: Props) {
  const { confirmar, dialogo } = useDialogos();
  const [destino, setDestino] = useState<Destino>(null);
  const [abierto, setAbierto] = useState(true);
  const [termino, setTermino] = useState('');
  const buscador = useRef<HTMLInputElement>(null);
  const fijo = tipo === 'COMBO_FIJO';

  // The last results stay on view while the next term's are on their way.
  const t = termino.trim();
  const busqueda = useComando('buscar_productos', { termino: t, listaPrecioId: null }, { omitir: t.length < 2 });
  const corto = t.length < 2;
  const resultados = useUltimaRespuesta(busqueda.datos, corto || busqueda.error !== null) ?? [];

  const delDestino = (d: Destino) => componentes.filter((c) => (c.grupo_id ?? null) === d);
  const yaEstan = new Set(delDestino(destino).map((c) => c.producto_hijo_id));
  const visibles = resultados.filter((r) => !yaEstan.has(r.id) && r.id !== productoId).slice(0, 10);

  const elegir = (r: ProductoResumen) => {
    setComponentes([
      ...componentes,
      {
        id: idTemporal(),
        producto_padre_id: productoId,
        producto_hijo_id: r.id,
        cantidad: 1,
        precio_extra: 0,
        etiqueta: null,
        grupo_id: destino,
        orden: componentes.length,
        hijo_nombre: r.nombre,
        hijo_codigo: r.codigo ?? null,
        hijo_precio_venta: r.precio_venta,
        hijo_precio_costo: r.precio_costo,
        hijo_stock_actual: r.stock_actual,
        hijo_es_servicio: r.es_servicio,
        hijo_no_controla_stock: r.no_controla_stock,
      },
    ]);
    setTermino('');
  };
  const apuntar = (d: Destino) => {
    setDestino(d);
    setAbierto(true);
    setTimeout(() => buscador.current?.focus(), 0);
  };
  const cambiarComp = (id: number | null | undefined, c: Partial<ComboComponente>) =>
    setComponentes(componentes.map((x) => (x.id === id ? { ...x, ...c } : x)));
  const quitarComp = (id: number | null | undefined) => setComponentes(componentes.filter((x) => x.id !== id));

  const C = costoCombo(componentes);
  const V = componentes.reduce((s, c) => s + (c.hijo_precio_venta ?? 0) * (c.cantidad || 1), 0);
  const M = precioCombo && C !== undefined ? ((precioCombo - C) / precioCombo) * 100 : undefined;
  const nombreHijo = (c: ComboComponente) => c.hijo_nombre ?? `Producto #${c.producto_hijo_id}`;

  return (
    <div className="pf-combo" data-testid="seccion-combo">
      {fijo ? (
        <>
          <h4>🎁 Componentes del Combo</h4>
          <p className="gs-nota">Productos que forman parte del kit. Se descuentan del stock al vender.</p>
          <div className="gs-marco-tabla" style={{ margin: '10px 0' }}>
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Componente</th>
                  <th>Cantidad</th>
                  <th className="num">Stock</th>
                  <th />
                </tr>
              </thead>
              <tbody>
                {delDestino(null).length === 0 && (
                  <tr>
                    <td colSpan={4} className="gs-vacio">
                      Sin componentes. Agregue al menos uno usando el buscador de abajo.
                    </td>
                  </tr>
                )}
                {delDestino(null).map((c) => (
                  <tr key={c.id ?? c.producto_hijo_id}>
                    <td>
                      {nombreHijo(c)} {c.hijo_codigo && <span className="gs-secundario">({c.hijo_codigo})</span>}
                    </td>
                    <td>
                      <input
                        className="gs-input"
                        style={{ width: 90 }}
                        type="number"
                        min="0.01"
                        step="any"
                        aria-label={`Cantidad de ${nombreHijo(c)}`}
                        value={c.cantidad}
                        onChange={(e) => cambiarComp(c.id, { cantidad: Number(e.target.value) || 1 })}
                      />
                    </td>
                    <td className={`num ${(c.hijo_stock_actual ?? 0) > 0 ? 'gs-exito' : 'gs-peligro'}`}>{c.hijo_stock_actual ?? 0}</td>
                    <td className="num">
                      <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => quitarComp(c.id)}>
                        ×
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => apuntar(null)}>
            + Agregar componente
          </button>
        </>
      ) : (
        <>
          <h4>🍽 Grupos del Combo Flexible</h4>
          <p className="gs-nota">El cliente elige componentes de cada grupo. Define mín/máx por grupo.</p>
          {grupos.length === 0 && <p className="gs-nota">Sin grupos. Cree uno (ej: "Plato", "Bebida", "Postre") y luego agregue componentes a cada uno.</p>}
          {grupos.map((g) => (
            <div className="pf-grupo-combo" key={g.id ?? g.nombre} data-testid="grupo-combo">
              <div className="gs-barra">
                <input
                  className="gs-input"
                  style={{ flex: 1 }}
                  placeholder="Nombre del grupo (ej: Plato)"
                  aria-label="Nombre del grupo"
                  value={g.nombre}
                  onChange={(e) => setGrupos(grupos.map((x) => (x.id === g.id ? { ...x, nombre: e.target.value } : x)))}
                />
                <label className="gs-marca" title="Mínimo a escoger">
                  Mín
                  <input
                    className="gs-input"
                    style={{ width: 64 }}
                    type="number"
                    min="0"
                    value={g.minimo}
                    onChange={(e) => setGrupos(grupos.map((x) => (x.id === g.id ? { ...x, minimo: Math.trunc(Number(e.target.value) || 0) } : x)))}
                  />
                </label>
                <label className="gs-marca" title="Máximo a escoger">
                  Máx
                  <input
                    className="gs-input"
                    style={{ width: 64 }}
                    type="number"
                    min="1"
                    value={g.maximo}
                    onChange={(e) => setGrupos(grupos.map((x) => (x.id === g.id ? { ...x, maximo: Math.trunc(Number(e.target.value) || 1) } : x)))}
                  />
                </label>
                <button
                  type="button"
                  className="btn btn-borde-peligro gs-chico"
                  onClick={async () => {
                    if (await confirmar({ titulo: 'Eliminar grupo', mensaje: `Eliminar grupo "${g.nombre}" y sus opciones?`, peligro: true })) {
                      setGrupos(grupos.filter((x) => x.id !== g.id));
                      setComponentes(componentes.filter((c) => c.grupo_id !== g.id));
                    }
                  }}
                >
                  Eliminar grupo
                </button>
              </div>
              {delDestino(g.id ?? null).length === 0 && <p className="gs-nota">Sin opciones aún.</p>}
              {delDestino(g.id ?? null).map((c) => (
                <div key={c.id ?? c.producto_hijo_id} className="gs-barra" style={{ marginTop: 8 }}>
                  <span>🧾 {nombreHijo(c)}</span>
                  <input
                    className="gs-input"
                    style={{ flex: 1 }}
                    title="Etiqueta visible en el POS (opcional)"
                    placeholder={nombreHijo(c)}
                    value={c.etiqueta ?? ''}
                    onChange={(e) => cambiarComp(c.id, { etiqueta: e.target.value })}
                  />
                  <label className="gs-marca" title="Cantidad del ingrediente que consume (receta)">
                    Cant
                    <input className="gs-input" style={{ width: 70 }} type="number" min="0.01" step="any" value={c.cantidad} onChange={(e) => cambiarComp(c.id, { cantidad: Number(e.target.value) || 1 })} />
                  </label>
                  <span className="gs-secundario">{c.hijo_unidad_medida ?? ''}</span>
                  <label className="gs-marca" title="Precio que suma esta opción al combo">
                    +$
                    <input className="gs-input" style={{ width: 80 }} type="number" min="0" step="any" value={c.precio_extra ?? 0} onChange={(e) => cambiarComp(c.id, { precio_extra: Number(e.target.value) || 0 })} />
                  </label>
                  <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => quitarComp(c.id)}>
                    ×
                  </button>
                </div>
              ))}
              <button type="button" className="btn btn-fantasma gs-chico" style={{ marginTop: 6 }} onClick={() => apuntar(g.id ?? null)}>
                + Agregar opción a este grupo
              </button>
            </div>
          ))}
          <button
            type="button"
            className="btn btn-secundario gs-chico"
            style={{ marginTop: 10 }}
            onClick={() => setGrupos([...grupos, { id: idTemporal(), producto_padre_id: productoId, nombre: 'Nuevo grupo', minimo: 1, maximo: 1, orden: grupos.length }])}
          >
            + Agregar grupo
          </button>
        </>
      )}

      {abierto && (
        <div className="pf-buscador" style={{ marginTop: 12 }}>
          <div className="gs-barra">
            <input
              ref={buscador}
              className="gs-input"
              style={{ flex: 1 }}
              placeholder="Buscar producto por nombre o código..."
              value={termino}
              onChange={(e) => setTermino(e.target.value)}
            />
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => setAbierto(false)}>
              Cerrar
            </button>
          </div>
          {visibles.length > 0 && (
            <div className="pf-resultados">
              {visibles.map((r) => (
                <button key={r.id} type="button" className="pf-resultado" onClick={() => elegir(r)}>
                  <span>
                    <b>{r.nombre}</b> {r.codigo && <span className="gs-secundario">({r.codigo})</span>}
                  </span>
                  <span className="gs-secundario">
                    Stock: {r.stock_actual} · {dinero(r.precio_venta)}
                  </span>
                </button>
              ))}
            </div>
          )}
        </div>
      )}

      {componentes.length > 0 && (
        <div className="gs-seccion" style={{ marginTop: 12 }}>
          <div className="gs-linea">
            <span>Costo total componentes:</span>
            <span>{dineroOGuion(C)}</span>
          </div>
          <div className="gs-linea">
            <span>Suma precios venta individuales:</span>
            <span>{dinero(V)}</span>
          </div>
          <div className="gs-linea">
            <span>Precio combo:</span>
            <span>{dinero(precioCombo)}</span>
          </div>
          <div className="gs-linea">
            <span>Margen:</span>
            <span className={M === undefined ? '' : M > 0 ? 'gs-exito' : 'gs-peligro'}>{M === undefined ? '—' : porcentaje(M)}</span>
          </div>
        </div>
      )}
      {dialogo}
    </div>
  );
}
