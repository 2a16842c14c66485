// The credit note (electronic, for an authorised invoice) or internal return
// of part or all of a sale: the lines and quantities given back, the amounts
// the back end works out, and the refund.
import { useEffect, useState } from 'react';
import { comando, mensajeError } from '../../bridge';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import Totales from '../../components/Totales';
import { acotarCantidad, mensajesDevolucion, type LineaDevolucion } from './reglasVentas';

export default function DialogoNotaCredito({
  modo,
  ventaId,
  numero,
  onCerrar,
  onHecho,
}: {
  modo: 'devolucion' | 'nc';
  ventaId: number;
  numero: string;
  onCerrar: () => void;
  onHecho: () => void;
}) {
  const { toastExito, toastError, toastWarning } = useToast();
  const [lineas, setLineas] = useState<LineaDevolucion[] | null>(null);
  const [motivo, setMotivo] = useState('');
  const [error, setError] = useState('');
  const [trabajando, setTrabajando] = useState(false);
  const [mensaje, setMensaje] = useState<string[] | null>(null);
  const dev = modo === 'devolucion';
  const titulo = dev ? 'Devolución' : 'Nota de Crédito';

  useEffect(() => {
    // One line per product with what is left to give back of it: after a
    // partial return, the rest of the sale.
    Promise.all([comando('obtener_venta', { id: ventaId }), comando('calcular_devolucion', { ventaId, items: [] })]).then(
      ([d, calculo]) => {
        const vistos = new Set<number>();
        const nuevas: LineaDevolucion[] = [];
        for (const l of d.detalles) {
          if (l.producto_id == null || vistos.has(l.producto_id)) continue;
          vistos.add(l.producto_id);
          const pendiente = calculo.pendientes.find((p) => p.producto_id === l.producto_id)?.cantidad ?? 0;
          if (!(pendiente > 0)) continue;
          nuevas.push({
            incluido: true,
            producto_id: l.producto_id,
            nombre_producto: l.nombre_producto || `Producto #${l.producto_id}`,
            cantidad_original: pendiente,
            cantidad: pendiente,
            precio_unitario: Number(l.precio_unitario ?? 0),
            iva_porcentaje: Number(l.iva_porcentaje ?? 0),
            devolver_stock: true,
          });
        }
        setLineas(nuevas);
      },
      (e) => {
        toastError(`Error cargando venta: ${mensajeError(e)}`);
        onCerrar();
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ventaId]);

  const cambiar = (i: number, cambio: Partial<LineaDevolucion>) => setLineas((ls) => ls && ls.map((l, j) => (j === i ? { ...l, ...cambio } : l)));
  const incluidas = (lineas ?? []).filter((l) => l.incluido);
  // The amounts as the note or return will store them, computed by the
  // back end with the sale's discount and its rounding: the totals, and each
  // line's amount before VAT and what came off it, by product.
  const [t, setT] = useState({ sub0: 0, subIva: 0, iva: 0, total: 0 });
  const [porLinea, setPorLinea] = useState<Map<number, { subtotal: number; descuento: number }>>(new Map());
  const pedido = JSON.stringify(incluidas.map((l) => ({ producto_id: l.producto_id, cantidad: l.cantidad })));
  useEffect(() => {
    if (!lineas) return;
    let vigente = true;
    comando('calcular_devolucion', { ventaId, items: JSON.parse(pedido) }).then(
      (c) => {
        if (!vigente) return;
        setT({ sub0: c.subtotal_sin_iva, subIva: c.subtotal_con_iva, iva: c.iva, total: c.total });
        setPorLinea(new Map(c.lineas.map((l) => [l.producto_id, { subtotal: l.subtotal, descuento: l.descuento }])));
      },
      (e) => vigente && setError(mensajeError(e)),
    );
    return () => {
      vigente = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ventaId, pedido, lineas == null]);

  const confirmar = async () => {
    if (!motivo.trim()) {
      setError(`Ingrese el motivo de la ${titulo.toLowerCase()}`);
      return;
    }
    if (incluidas.length === 0) {
      setError('Seleccione al menos un item');
      return;
    }
    const items = incluidas.map((l) => ({
      producto_id: l.producto_id,
      nombre_producto: l.nombre_producto,
      cantidad: l.cantidad,
      precio_unitario: l.precio_unitario,
      descuento: porLinea.get(l.producto_id)?.descuento ?? 0,
      iva_porcentaje: l.iva_porcentaje,
      subtotal: porLinea.get(l.producto_id)?.subtotal ?? 0,
      devolver_stock: l.devolver_stock,
    }));
    setTrabajando(true);
    try {
      if (dev) {
        // A return sends what it gives back of each product; its amounts are the back end's.
        const lineasDevueltas = items.map(({ nombre_producto: _n, subtotal: _s, ...resto }) => resto);
        const r = await comando('crear_devolucion_interna', { ventaId, motivo: motivo.trim(), items: lineasDevueltas });
        const m = mensajesDevolucion(r);
        if (m.length > 1) {
          setMensaje(m);
          return;
        }
        toastExito(m[0]);
        onHecho();
      } else {
        const lineasNota = items.map(({ devolver_stock: _d, ...resto }) => resto);
        const nc = await comando('registrar_nota_credito', { nota: { venta_id: ventaId, motivo: motivo.trim(), items: lineasNota } });
        toastExito(`Nota de credito ${nc.numero} creada`);
        try {
          const r = await comando('emitir_nota_credito_sri', { ncId: nc.id });
          if (r?.exito) toastExito('NC autorizada por el SRI');
          else toastWarning(`SRI NC: ${r?.mensaje ?? ''}`);
        } catch (e) {
          toastWarning(`NC creada pero error al emitir al SRI: ${mensajeError(e)}`);
        }
        onHecho();
      }
    } catch (e) {
      toastError(`Error creando ${titulo.toLowerCase()}: ${mensajeError(e)}`);
    } finally {
      setTrabajando(false);
    }
  };

  if (mensaje)
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo="Devolución registrada" ancho={520} onCerrar={onHecho}>
        <div className="texto-preformado" data-testid="mensaje-devolucion">
          {mensaje.join('\n\n')}
        </div>
        <div className="modal-botones">
          <button type="button" className="btn btn-primario" onClick={onHecho}>
            Aceptar
          </button>
        </div>
      </Dialogo>
    );

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={titulo} ancho={720} onCerrar={onCerrar}>
      {!lineas ? (
        <p className="gs-secundario">Cargando datos de la venta...</p>
      ) : lineas.length === 0 ? (
        <p className="gs-secundario" data-testid="nada-por-devolver">
          Todo lo vendido en {numero} ya fue devuelto. No queda nada por {dev ? 'devolver' : 'incluir en una nota de crédito'}.
        </p>
      ) : (
        <>
          <p className="gs-secundario">
            {dev ? 'Nota de Venta' : 'Factura'}: {numero}
          </p>
          <label className="gs-campo">
            <span>Motivo *</span>
            <input
              className="gs-input"
              autoFocus
              aria-label="Motivo"
              placeholder={dev ? 'Ej: Devolución de producto, producto defectuoso...' : 'Ej: Devolución de producto, error en la facturación...'}
              value={motivo}
              onChange={(e) => {
                setMotivo(e.target.value);
                setError('');
              }}
            />
          </label>
          <h4 className="vd-subtitulo">Items a {dev ? 'devolver' : 'incluir en la NC'}</h4>
          {dev && (
            <p className="gs-nota">
              💡 Marca <strong>"Stock"</strong> si el cliente trae el producto fisicamente. Desmarca si solo le devuelves dinero (ej: producto dañado, descuento,
              compensacion).
            </p>
          )}
          <div style={{ maxHeight: 250, overflow: 'auto' }}>
            <table className="gs-tabla" data-testid="lineas-devolucion">
              <thead>
                <tr>
                  <th />
                  <th>Producto</th>
                  <th>Cantidad</th>
                  <th className="num">P. Unit</th>
                  {dev && <th title="Marcar si el cliente devuelve el producto fisicamente al inventario">Stock</th>}
                  <th className="num">Subtotal</th>
                </tr>
              </thead>
              <tbody>
                {lineas.map((l, i) => (
                  <tr key={i} style={{ opacity: l.incluido ? 1 : 0.45 }}>
                    <td>
                      <input type="checkbox" aria-label={`Incluir ${l.nombre_producto}`} checked={l.incluido} onChange={(e) => cambiar(i, { incluido: e.target.checked })} />
                    </td>
                    <td>{l.nombre_producto}</td>
                    <td>
                      <input
                        type="number"
                        className="gs-input vd-cantidad"
                        aria-label={`Cantidad ${l.nombre_producto}`}
                        min={0.01}
                        max={l.cantidad_original}
                        step={1}
                        disabled={!l.incluido}
                        value={l.cantidad}
                        onChange={(e) => cambiar(i, { cantidad: acotarCantidad(e.target.value, l.cantidad_original) })}
                      />{' '}
                      / {l.cantidad_original}
                    </td>
                    <td className="num">{dinero(l.precio_unitario)}</td>
                    {dev && (
                      <td>
                        <input
                          type="checkbox"
                          checked={l.devolver_stock}
                          title={l.devolver_stock ? 'Cliente devuelve el producto fisicamente (subira al stock)' : 'Solo devolver dinero — cliente conserva el producto'}
                          onChange={(e) => cambiar(i, { devolver_stock: e.target.checked })}
                        />
                        {!l.devolver_stock && l.incluido && <div className="gs-nota">solo $$</div>}
                      </td>
                    )}
                    <td className="num" data-testid={`subtotal-linea-${l.producto_id}`}>
                      {l.incluido ? dinero(porLinea.get(l.producto_id)?.subtotal) : '-'}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <Totales
            filas={[
              ['Subtotal 0%:', dinero(t.sub0)],
              ['Subtotal IVA:', dinero(t.subIva)],
              ['IVA:', dinero(t.iva)],
            ]}
            total={[<>TOTAL {dev ? 'DEVOLUCION' : 'NC'}:</>, dinero(t.total)]}
            claseTotal="gs-peligro"
            testIdTotal="total-devolucion"
          />
          {dev && <p className="gs-nota">
            <em>Esta devolucion es interna (no se envia al SRI).</em>
          </p>}
          {error && <p className="gs-peligro">{error}</p>}
          <div className="modal-botones">
            <button type="button" className="btn btn-secundario" onClick={onCerrar}>
              Cancelar
            </button>
            <button type="button" className="btn btn-peligro" disabled={trabajando || incluidas.length === 0} onClick={() => void confirmar()}>
              {trabajando ? 'Procesando...' : dev ? 'Crear Devolución' : 'Crear Nota de Crédito'}
            </button>
          </div>
        </>
      )}
    </Dialogo>
  );
}
