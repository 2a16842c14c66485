// The order's items (from the product catalogue or as manual services) and
// its advance payments, held in the cash register until the order is
// charged. Items and advances change while the back end's reply says the
// order's state allows it; what is typed stays when a call fails.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AbonoServicio, ItemOrdenServicio, OrdenServicio, ProductoResumen, TotalesOrden } from '../../api/comandos.gen';
import { comando, mensajeError } from '../../bridge';
import { dinero, leerNumero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import type { ContextoServicio } from './ServicioTecnicoPage';
import { accionesDe, saldoACobrar } from './reglasServicio';

export interface ResumenOrden {
  total: number;
  enHolding: number;
  cantidadItems: number;
}

export const cancelarOrden = (ordenId: number, observacion: string | null) => comando('st_cancelar_orden', { ordenId, observacion });

const FORMAS_ABONO = [
  { valor: 'EFECTIVO', etiqueta: 'Efectivo' },
  { valor: 'TRANSFER', etiqueta: 'Transferencia' },
  { valor: 'TARJETA', etiqueta: 'Tarjeta' },
];

const nuloSiVacio = (t: string) => (t.trim() === '' ? null : t.trim());
const numeroO = (t: string, defecto: number) => {
  const n = leerNumero(t);
  return Number.isFinite(n) ? n : defecto;
};

interface FormAbono {
  monto: string;
  forma: string;
  bancoId: number | null;
  referencia: string;
  observacion: string;
}
const ABONO_VACIO: FormAbono = { monto: '', forma: 'EFECTIVO', bancoId: null, referencia: '', observacion: '' };

function CamposAbono({ f, ctx, onCambio }: { f: FormAbono; ctx: ContextoServicio; onCambio: (f: FormAbono) => void }) {
  return (
    <>
      <select
        aria-label="Forma de pago"
        value={f.forma}
        onChange={(e) => onCambio(e.target.value === 'TRANSFER' ? { ...f, forma: e.target.value } : { ...f, forma: e.target.value, bancoId: null, referencia: '' })}
      >
        {FORMAS_ABONO.map((x) => (
          <option key={x.valor} value={x.valor}>
            {x.etiqueta}
          </option>
        ))}
      </select>
      {f.forma === 'TRANSFER' && (
        <>
          <select aria-label="Cuenta bancaria" value={f.bancoId ?? ''} onChange={(e) => onCambio({ ...f, bancoId: e.target.value === '' ? null : Number(e.target.value) })}>
            <option value="">Selecciona...</option>
            {ctx.bancos.map((b) => (
              <option key={b.id ?? b.nombre} value={b.id ?? ''}>
                {b.nombre}
              </option>
            ))}
          </select>
          <input aria-label="Referencia" placeholder="N° de transferencia" value={f.referencia} onChange={(e) => onCambio({ ...f, referencia: e.target.value })} />
        </>
      )}
      <input aria-label="Observación del abono" placeholder="Observación (opcional)" value={f.observacion} onChange={(e) => onCambio({ ...f, observacion: e.target.value })} />
    </>
  );
}

function chipStock(p: ProductoResumen) {
  const stock = p.stock_actual ?? 0;
  const minimo = p.stock_minimo ?? 0;
  if (stock <= 0) return { clase: 'st-stock-sin', titulo: 'Sin stock' };
  if (minimo > 0 && stock <= minimo) return { clase: 'st-stock-bajo', titulo: `Stock bajo (mínimo: ${minimo})` };
  return { clase: 'st-stock-ok', titulo: 'Stock disponible' };
}

export default function ItemsAbonos({ orden, ctx, onResumen }: { orden: OrdenServicio; ctx: ContextoServicio; onResumen: (r: ResumenOrden) => void }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const ordenId = orden.id ?? 0;
  const { modificar_items: cambiable, recibir_abono: recibeAbonos } = accionesDe(orden);
  const [items, setItems] = useState<ItemOrdenServicio[]>([]);
  const [totales, setTotales] = useState<TotalesOrden | null>(null);
  const [abonos, setAbonos] = useState<AbonoServicio[]>([]);
  const [busqueda, setBusqueda] = useState('');
  const [productos, setProductos] = useState<ProductoResumen[]>([]);
  const [manual, setManual] = useState<{ descripcion: string; cantidad: string; precio: string; iva: string } | null>(null);
  const [nuevoAbono, setNuevoAbono] = useState<FormAbono | null>(null);
  const [editando, setEditando] = useState<{ id: number; f: FormAbono } | null>(null);
  const temporizador = useRef<number | undefined>(undefined);

  const cargar = useCallback(async () => {
    try {
      const [i, t, a] = await Promise.all([
        comando('st_listar_items_orden', { ordenId }),
        comando('st_total_orden', { ordenId }),
        comando('st_listar_abonos', { ordenId }),
      ]);
      setItems(i);
      setTotales(t);
      setAbonos(a);
      const enHolding = a.filter((x) => x.estado === 'HOLDING').reduce((s, x) => s + x.monto, 0);
      onResumen({ total: t.total, enHolding, cantidadItems: t.cantidad_items });
    } catch (e) {
      toastError(`Error cargando items: ${mensajeError(e)}`);
    }
  }, [ordenId, onResumen, toastError]);

  useEffect(() => {
    void cargar();
  }, [cargar]);

  // The catalogue search, 200 ms after the last keystroke.
  useEffect(() => {
    window.clearTimeout(temporizador.current);
    const q = busqueda.trim();
    if (q.length < 2) return setProductos([]);
    temporizador.current = window.setTimeout(() => {
      comando('buscar_productos', { termino: q, listaPrecioId: null }).then((l) => setProductos(l.slice(0, 8)), () => setProductos([]));
    }, 200);
    return () => window.clearTimeout(temporizador.current);
  }, [busqueda]);

  const hacer = async (accion: () => Promise<unknown>, aviso: string | null, prefijo = '') => {
    try {
      await accion();
      if (aviso) toastExito(aviso);
      await cargar();
      return true;
    } catch (e) {
      toastError(`${prefijo}${mensajeError(e)}`);
      return false;
    }
  };

  const enHolding = abonos.filter((a) => a.estado === 'HOLDING').reduce((s, a) => s + a.monto, 0);
  const total = totales?.total ?? 0;
  const saldo = saldoACobrar(total, enHolding);

  const guardarItem = (it: ItemOrdenServicio) =>
    void hacer(
      () => comando('st_actualizar_item_orden', { itemId: it.id, descripcion: it.descripcion, cantidad: it.cantidad, precioUnitario: it.precio_unitario, ivaPorcentaje: it.iva_porcentaje }),
      null,
    );

  const agregarProducto = (p: ProductoResumen) =>
    void hacer(
      () =>
        comando('st_agregar_item_orden', {
          ordenId,
          productoId: p.id,
          descripcion: p.nombre,
          cantidad: 1,
          precioUnitario: p.precio_venta,
          ivaPorcentaje: p.iva_porcentaje ?? 0,
          esServicio: false,
        }),
      'Item agregado',
    ).then((ok) => {
      if (ok) {
        setBusqueda('');
        setProductos([]);
      }
    });

  const agregarManual = async () => {
    if (!manual) return;
    const cantidad = numeroO(manual.cantidad, 1);
    const precio = numeroO(manual.precio, 0);
    const iva = numeroO(manual.iva, 0);
    if (manual.descripcion.trim() === '') return toastError('Describe el servicio');
    if (precio <= 0) return toastError('Indica un precio mayor a 0');
    if (cantidad <= 0) return toastError('La cantidad debe ser mayor a 0');
    const ok = await hacer(
      () => comando('st_agregar_item_orden', { ordenId, productoId: null, descripcion: manual.descripcion.trim(), cantidad, precioUnitario: precio, ivaPorcentaje: iva, esServicio: true }),
      'Servicio agregado',
    );
    if (ok) setManual(null);
  };

  const recibirAbono = async () => {
    if (!nuevoAbono) return;
    const monto = numeroO(nuevoAbono.monto, 0);
    if (monto <= 0) return toastError('El monto debe ser mayor a 0');
    const ok = await hacer(
      () =>
        comando('st_recibir_abono', {
          ordenId,
          monto,
          formaPago: nuevoAbono.forma,
          bancoId: nuevoAbono.forma === 'TRANSFER' ? nuevoAbono.bancoId : null,
          referenciaPago: nuloSiVacio(nuevoAbono.referencia),
          observacion: nuloSiVacio(nuevoAbono.observacion),
        }),
      `Abono de ${dinero(monto)} recibido`,
    );
    if (ok) setNuevoAbono(null);
  };

  const guardarAbono = async () => {
    if (!editando) return;
    const monto = leerNumero(editando.f.monto);
    if (!Number.isFinite(monto) || monto <= 0) return toastError('Monto inválido');
    const transfer = editando.f.forma === 'TRANSFER';
    const ok = await hacer(
      () =>
        comando('st_editar_abono', {
          abonoId: editando.id,
          monto,
          formaPago: editando.f.forma,
          bancoId: transfer ? editando.f.bancoId : null,
          referenciaPago: transfer ? nuloSiVacio(editando.f.referencia) : null,
          observacion: nuloSiVacio(editando.f.observacion),
        }),
      'Abono actualizado',
      'Error: ',
    );
    if (ok) setEditando(null);
  };

  const eliminarAbono = async (a: AbonoServicio) => {
    if (!(await confirmar({ titulo: 'Eliminar abono', mensaje: `¿Eliminar este abono de ${dinero(a.monto)}? Esta acción no se puede deshacer.`, peligro: true }))) return;
    await hacer(() => comando('st_eliminar_abono', { abonoId: a.id }), 'Abono eliminado', 'Error: ');
  };

  const eliminarItem = async (it: ItemOrdenServicio) => {
    if (!(await confirmar({ titulo: 'Eliminar item', mensaje: '¿Eliminar este item?', peligro: true }))) return;
    await hacer(() => comando('st_eliminar_item_orden', { itemId: it.id }), null);
  };

  const cambiarItem = (id: number, p: Partial<ItemOrdenServicio>) => setItems((l) => l.map((x) => (x.id === id ? { ...x, ...p } : x)));

  return (
    <section className="gs-seccion" data-testid="items-abonos">
      <h4>🧾 Items de la orden ({items.length})</h4>
      {items.length === 0 ? (
        <p className="gs-vacio">Aún no hay items en esta orden.</p>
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
                    <button type="button" className="btn-x" aria-label="Eliminar item" onClick={() => void eliminarItem(it)}>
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
                    <button key={p.id} type="button" role="option" aria-selected={false} className="st-selector-opcion" onClick={() => agregarProducto(p)}>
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

      <div className="gs-barra">
        <h4>💵 Abonos / Anticipos ({abonos.length})</h4>
        {recibeAbonos && (
          <button type="button" className="btn-fantasma" onClick={() => setNuevoAbono(nuevoAbono ? null : ABONO_VACIO)}>
            {nuevoAbono ? 'Cancelar' : '+ Recibir abono'}
          </button>
        )}
      </div>
      {nuevoAbono && (
        <div className="gs-barra" data-testid="form-abono">
          <input
            aria-label="Monto *"
            inputMode="decimal"
            placeholder={saldo > 0 ? `Máx: ${dinero(saldo)}` : '0.00'}
            value={nuevoAbono.monto}
            onChange={(e) => setNuevoAbono({ ...nuevoAbono, monto: e.target.value })}
          />
          <CamposAbono f={nuevoAbono} ctx={ctx} onCambio={setNuevoAbono} />
          <button type="button" className="btn btn-primario" onClick={() => void recibirAbono()}>
            Confirmar abono
          </button>
        </div>
      )}
      {abonos.length === 0 ? (
        <p className="gs-vacio">Sin abonos registrados.</p>
      ) : (
        <ul className="st-abonos" data-testid="abonos-orden">
          {abonos.map((a) => (
            <li key={a.id}>
              <strong className={a.estado === 'HOLDING' ? 'st-holding' : a.estado === 'APLICADO' ? 'st-ok' : 'st-tenue'}>{dinero(a.monto)}</strong>
              {` · ${a.forma_pago}`}
              {a.banco_nombre ? ` · ${a.banco_nombre}` : ''}
              {a.referencia_pago ? ` · ref: ${a.referencia_pago}` : ''} {a.observacion ?? ''} <span className="st-chip">{a.estado}</span>{' '}
              <span className="st-tenue">{(a.fecha ?? '').slice(0, 16)}</span>
              {a.acciones?.editar && (
                <button
                  type="button"
                  className="btn-fantasma"
                  title="Editar este abono (solo en HOLDING)"
                  onClick={() =>
                    setEditando({
                      id: a.id,
                      f: { monto: String(a.monto), forma: a.forma_pago, bancoId: a.banco_id ?? null, referencia: a.referencia_pago ?? '', observacion: a.observacion ?? '' },
                    })
                  }
                >
                  ✏ Editar
                </button>
              )}
              {a.acciones?.eliminar && (
                <button type="button" className="btn-fantasma" title="Eliminar este abono (solo en HOLDING)" onClick={() => void eliminarAbono(a)}>
                  🗑 Eliminar
                </button>
              )}
              {editando?.id === a.id && (
                <div className="st-resaltado" data-testid="editar-abono">
                  <p>Editando abono: solo se modifica un abono aún retenido para la orden</p>
                  <div className="gs-barra">
                    <input aria-label="Monto" inputMode="decimal" value={editando.f.monto} onChange={(e) => setEditando({ ...editando, f: { ...editando.f, monto: e.target.value } })} />
                    <CamposAbono f={editando.f} ctx={ctx} onCambio={(f) => setEditando({ ...editando, f })} />
                    <button type="button" className="btn btn-primario" onClick={() => void guardarAbono()}>
                      Guardar cambios
                    </button>
                    <button type="button" className="btn btn-secundario" onClick={() => setEditando(null)}>
                      Cancelar
                    </button>
                  </div>
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
      {dialogo}
    </section>
  );
}
