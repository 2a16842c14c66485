// The other units a product is sold in (six-pack, crate, box), each with its
// factor, its price and, optionally, a price per price list.
import type { ListaPrecio, TipoDeUnidad, UnidadProducto } from '../../api/comandos.gen';
import { cifra, dinero, redondearCentavos } from '../../components/formato';

// A unit on the form: a stored one, or a new one without its id, order and
// state yet (the back end assigns them).
export type UnidadEditable = Omit<UnidadProducto, 'id' | 'orden' | 'activa'> & Partial<Pick<UnidadProducto, 'id' | 'orden' | 'activa'>>;

export type FilaPresentacion = UnidadEditable & { abierta: boolean };

interface Props {
  filas: FilaPresentacion[];
  setFilas: (f: FilaPresentacion[]) => void;
  tipos: TipoDeUnidad[];
  listas: ListaPrecio[];
  precioVenta: number;
}

export default function SeccionPresentaciones({ filas, setFilas, tipos, listas, precioVenta }: Props) {
  const agrupadas = tipos.filter((t) => t.es_agrupada && !filas.some((f) => f.tipo_unidad_id === t.id));
  const cambiar = (i: number, c: Partial<FilaPresentacion>) => setFilas(filas.map((f, k) => (k === i ? { ...f, ...c } : f)));

  return (
    <div className="gs-tarjeta">
      <h3>
        Presentaciones (otras unidades de venta) <span className="gs-secundario" style={{ fontWeight: 400 }}>(opcional - ej: SIXPACK, JABA, CAJA)</span>
      </h3>
      <select
        className="gs-select"
        aria-label="Agregar presentación"
        value=""
        onChange={(e) => {
          const t = tipos.find((x) => x.id === Number(e.target.value));
          if (!t) return;
          setFilas([
            ...filas,
            { tipo_unidad_id: t.id, nombre: t.nombre, abreviatura: t.abreviatura, factor: t.factor_default, precio: redondearCentavos(precioVenta * t.factor_default), es_base: false, precios_lista: [], abierta: true },
          ]);
        }}
      >
        <option value="">+ Agregar presentación...</option>
        {agrupadas.map((t) => (
          <option key={t.id} value={t.id}>
            {t.nombre} ({t.abreviatura}) × {t.factor_default}
          </option>
        ))}
        <option disabled>──────────</option>
        <option disabled>(Cree más en la pestaña Unidades)</option>
      </select>
      {filas.length === 0 ? (
        <p className="gs-nota">Sin presentaciones. Use el menú desplegable para agregar (opcional).</p>
      ) : (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8, marginTop: 10 }}>
          {filas.map((f, i) => (
            <div key={`${f.tipo_unidad_id}-${i}`} className="gs-seccion">
              <div className="gs-barra">
                <b>
                  {f.nombre} ({f.abreviatura})
                </b>
                <span className="gs-secundario">× {f.factor}</span>
                <span style={{ flex: 1 }} />
                <label className="gs-marca">
                  Precio:
                  <input
                    className="gs-input"
                    style={{ width: 100 }}
                    type="number"
                    step="0.01"
                    min="0"
                    aria-label={`Precio ${f.nombre}`}
                    value={f.precio}
                    onChange={(e) => cambiar(i, { precio: Number(e.target.value) || 0 })}
                  />
                </label>
                <button
                  type="button"
                  className="btn btn-secundario gs-chico"
                  title={f.abierta ? 'Cerrar precios por lista' : 'Definir precios por lista'}
                  onClick={() => cambiar(i, { abierta: !f.abierta })}
                >
                  {f.abierta ? '−' : '≡'}
                </button>
                <button type="button" className="btn btn-borde-peligro gs-chico" title="Quitar presentación" onClick={() => setFilas(filas.filter((_, k) => k !== i))}>
                  ×
                </button>
              </div>
              {f.abierta && listas.length > 0 && (
                <div style={{ marginTop: 8 }}>
                  <p className="gs-nota">Precios por lista para esta presentación. Deje vacío para usar el precio default ({dinero(f.precio)}).</p>
                  <div className="gs-rejilla-3">
                    {listas.map((l) => (
                      <label key={l.id ?? l.nombre} className="gs-campo">
                        <span>
                          {l.nombre} {l.es_default && '(defecto)'}
                        </span>
                        <input
                          className="gs-input"
                          type="number"
                          step="0.01"
                          placeholder={cifra(f.precio)}
                          value={f.precios_lista.find((x) => x.lista_precio_id === l.id)?.precio ?? ''}
                          onChange={(e) => {
                            const v = Number(e.target.value);
                            const resto = f.precios_lista.filter((x) => x.lista_precio_id !== l.id);
                            cambiar(i, { precios_lista: v > 0 ? [...resto, { lista_precio_id: l.id!, precio: v }] : resto });
                          }}
                        />
                      </label>
                    ))}
                  </div>
                </div>
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
