// An order's items (from the product catalogue or as manual services) with
// their totals; quantities and prices change in place while the back end's
// reply says the order's state allows it.
import { useState } from 'react';
import type { ItemOrdenServicio, ProductoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import type { useDialogos } from '../../components/useDialogos';
import { numeroO } from './reglasServicio';
import type { ItemsAbonosOrden } from './useItemsAbonos';

function chipStock(p: ProductoResumen) {
  const stock = p.stock_actual ?? 0;
  const minimo = p.stock_minimo ?? 0;
  if (stock <= 0) return { clase: 'st-stock-sin', titulo: 'Sin stock' };
  if (minimo > 0 && stock <= minimo) return { clase: 'st-stock-bajo', titulo: `Stock bajo (mínimo: ${minimo})` };
  return { clase: 'st-stock-ok', titulo: 'Stock disponible' };
}

interface Props {
  ordenId: number;
  datos: ItemsAbonosOrden;
  cambiable: boolean;
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
}

export default function ItemsOrden({ ordenId, datos, cambiable, confirmar }: Props) {
  const { toastError } = useToast();
  const { items, cambiarItem, totales, enHolding, total, saldo, cambiar } = datos;
  const [busqueda, setBusqueda] = useState('');
  const [manual, setManual] = useState<{ descripcion: string; cantidad: string; precio: string; iva: string } | null>(null);
  // The catalogue search, 200 ms after the last keystroke.
  const termino = useTerminoDiferido(busqueda, 200);
  const buscados = useComando('buscar_productos', { termino, listaPrecioId: null }, { omitir: termino === '' });
  const productos = termino === '' ? [] : (buscados.datos?.slice(0, 8) ?? []);

  const guardarItem = (it: ItemOrdenServicio) =>
    void cambiar((e) =>
      e(
        'st_actualizar_item_orden',
        { itemId: it.id, descripcion: it.descripcion, cantidad: it.cantidad, precioUnitario: it.precio_unitario, ivaPorcentaje: it.iva_porcentaje },
        { avisoError: '' },
      ),
    );

  const agregarProducto = async (p: ProductoResumen) => {
    const ok = await cambiar((e) =>
      e(
        'st_agregar_item_orden',
        { ordenId, productoId: p.id, descripcion: p.nombre, cantidad: 1, precioUnitario: p.precio_venta, ivaPorcentaje: p.iva_porcentaje ?? 0, esServicio: false },
        { exito: 'Ítem agregado', avisoError: '' },
      ),
    );
    if (ok) setBusqueda('');
  };

  const agregarManual = async () => {
    if (!manual) return;
    const cantidad = numeroO(manual.cantidad, 1);
    const precio = numeroO(manual.precio, 0);
    const iva = numeroO(manual.iva, 0);
    if (manual.descripcion.trim() === '') return toastError('Describe el servicio');
    if (precio <= 0) return toastError('Indique un precio mayor a 0');
    if (cantidad <= 0) return toastError('La cantidad debe ser mayor a 0');
    const ok = await cambiar((e) =>
      e(
        'st_agregar_item_orden',
        { ordenId, productoId: null, descripcion: manual.descripcion.trim(), cantidad, precioUnitario: precio, ivaPorcentaje: iva, esServicio: true },
        { exito: 'Servicio agregado', avisoError: '' },
      ),
    );
    if (ok) setManual(null);
  };

  const eliminarItem = async (it: ItemOrdenServicio) => {
    if (!(await confirmar({ titulo: 'Eliminar ítem', mensaje: '¿Eliminar este ítem?', peligro: true }))) return;
    await cambiar((e) => e('st_eliminar_item_orden', { itemId: it.id }, { avisoError: '' }));
  };

  return (
    <>
      <h4>🧾 Ítems de la orden ({items.length})</h4>
      {items.length === 0 ? (
        <p className="gs-vacio">Aún no hay ítems en esta orden.</p>
      ) : (
        <table className="gs-tabla" data-testid="items-orden">
          <thead>
            <tr>
              <th>Descripción</th>
              <th className="num">Cant.</th>
              <th className="num">P.Unit</th>
              <th className="num">IVA%</th>
              <th className="num">Subtotal</th>
              {cambiable && <th />}
            </tr>
          </thead>
          <tbody>
            {items.map((it) => (
              <tr key={it.id}>
                <td>
                  {it.descripcion} {it.es_servicio ? <span className="st-tenue">(servicio)</span> : null}
                </td>
                <td className="num">
                  {cambiable ? (
                    <input
                      type="number"
                      step="0.01"
                      min={0.01}
                      aria-label="Cantidad"
                      className="st-num"
                      value={it.cantidad}
                      onChange={(e) => cambiarItem(it.id, { cantidad: numeroO(e.target.value, 1) })}
                      onBlur={(e) => guardarItem({ ...it, cantidad: numeroO(e.target.value, 1) })}
                    />
                  ) : (
                    it.cantidad
                  )}
                </td>
                <td className="num">
                  {cambiable ? (
                    <input
                      type="number"
                      step="0.01"
                      min={0}
                      aria-label="Precio unitario"
                      className="st-num"
                      value={it.precio_unitario}
                      onChange={(e) => cambiarItem(it.id, { precio_unitario: numeroO(e.target.value, 0) })}
                      onBlur={(e) => guardarItem({ ...it, precio_unitario: numeroO(e.target.value, 0) })}
                    />
                  ) : (
                    dinero(it.precio_unitario)
                  )}
                </td>
                <td className="num">{Math.round(it.iva_porcentaje)}</td>
                <td className="num">{dinero(it.cantidad * it.precio_unitario)}</td>
                {cambiable && (
                  <td>
                    <button type="button" className="btn-x" aria-label="Eliminar ítem" onClick={() => void eliminarItem(it)}>
                      ×
                    </button>
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      )}

      {totales && (
        <div className="st-resumen" data-testid="totales-orden">
          {totales.subtotal_con_iva > 0 && (
            <>
              <div>
                <span>Subtotal con IVA:</span> <span>{dinero(totales.subtotal_con_iva)}</span>
              </div>
              <div>
                <span>IVA:</span> <span>{dinero(totales.iva)}</span>
              </div>
            </>
          )}
          {totales.subtotal_sin_iva > 0 && (
            <div>
              <span>Subtotal sin IVA:</span> <span>{dinero(totales.subtotal_sin_iva)}</span>
            </div>
          )}
          <div>
            <span>Total:</span> <strong>{dinero(total)}</strong>
          </div>
          {enHolding > 0 && (
            <>
              <div>
                <span>− Abonos en holding:</span> <span>−{dinero(enHolding)}</span>
              </div>
              <div className={saldo <= 0.001 ? 'st-ok' : ''}>
                <span>Saldo a cobrar:</span> <strong data-testid="saldo-orden">{dinero(saldo)}</strong>
              </div>
            </>
          )}
        </div>
      )}

      {cambiable &&
        (manual === null ? (
          <div className="gs-barra st-sugerible">
            <input aria-label="Buscar producto" placeholder="🔎 Buscar producto del catálogo..." value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
            <button type="button" className="btn btn-secundario" onClick={() => setManual({ descripcion: '', cantidad: '1', precio: '', iva: '0' })}>
              + Servicio manual
            </button>
            {productos.length > 0 && (
              <div className="st-selector-lista" role="listbox" aria-label="Productos">
                {productos.map((p) => {
                  const c = chipStock(p);
                  return (
                    <button key={p.id} type="button" role="option" aria-selected={false} className="st-selector-opcion" onClick={() => void agregarProducto(p)}>
                      {p.nombre}
                      {p.codigo ? ` · ${p.codigo}` : ''}{' '}
                      <span className={`st-chip ${c.clase}`} title={c.titulo}>
                        📦 {p.stock_actual ?? 0}
                      </span>{' '}
                      {dinero(p.precio_venta)}
                    </button>
                  );
                })}
              </div>
            )}
          </div>
        ) : (
          <div className="gs-barra" data-testid="servicio-manual">
            <input aria-label="Descripción *" placeholder="Mano de obra, diagnóstico..." value={manual.descripcion} onChange={(e) => setManual({ ...manual, descripcion: e.target.value })} />
            <input aria-label="Cantidad" className="st-num" value={manual.cantidad} onChange={(e) => setManual({ ...manual, cantidad: e.target.value })} />
            <input aria-label="Precio unitario *" className="st-num" value={manual.precio} onChange={(e) => setManual({ ...manual, precio: e.target.value })} />
            <input aria-label="IVA %" className="st-num" value={manual.iva} onChange={(e) => setManual({ ...manual, iva: e.target.value })} />
            <button type="button" className="btn btn-primario" onClick={() => void agregarManual()}>
              Agregar
            </button>
            <button type="button" className="btn btn-secundario" onClick={() => setManual(null)}>
              Cancelar
            </button>
          </div>
        ))}
    </>
  );
}
