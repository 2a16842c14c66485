// The credit note (electronic, for an authorised invoice) or internal return
// of part or all of a sale: the lines and quantities given back, the amounts
// the back end works out, and the refund.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import Totales from '../../components/Totales';
import { acotarCantidad, lineasADevolver, lineasPorDevolver, mensajesDevolucion, type LineaDevolucion } from './reglasVentas';
import { useUltimaRespuesta } from '../../api/useComando';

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
  const { ejecutar, hacer, ocupada: trabajando } = useComando();
  const [lineas, setLineas] = useState<LineaDevolucion[] | null>(null);
  const [motivo, setMotivo] = useState('');
  const [error, setError] = useState('');
  const [mensaje, setMensaje] = useState<string[] | null>(null);
  const dev = modo === 'devolucion';
  const titulo = dev ? 'Devolución' : 'Nota de Crédito';

  // The sale and what is left to give back of it; a sale that cannot be
  // read closes the dialog and says why.
  const ventaQ = useComando('obtener_venta', { id: ventaId });
  const pendientesQ = useComando('calcular_devolucion', { ventaId, items: [] });
  const falloCarga = ventaQ.error ?? pendientesQ.error;
  const cerrar = useRef(onCerrar);
  cerrar.current = onCerrar;
  useEffect(() => {
    if (falloCarga === null) return;
    toastError(`Error cargando venta: ${falloCarga}`);
    cerrar.current();
  }, [falloCarga, toastError]);
  const venta = ventaQ.datos;
  const pendientes = pendientesQ.datos;
  useEffect(() => {
    if (venta && pendientes) setLineas((ls) => ls ?? lineasPorDevolver(venta.detalles, pendientes.pendientes));
  }, [venta, pendientes]);

  const cambiar = (i: number, cambio: Partial<LineaDevolucion>) => setLineas((ls) => ls && ls.map((l, j) => (j === i ? { ...l, ...cambio } : l)));
  const incluidas = lineasADevolver(lineas ?? []);
  // The amounts as the note or return will store them, computed by the
  // back end with the sale's discount and its rounding: the totals, and each
  // line's amount before VAT and what came off it, by product. While the
  // next choice is worked out, and when that fails, the last stay on view.
  const pedido = incluidas.map((l) => ({ producto_id: l.producto_id, cantidad: l.cantidad }));
  const calculoQ = useComando('calcular_devolucion', { ventaId, items: pedido }, { omitir: !lineas });
  const calculo = useUltimaRespuesta(calculoQ.datos) ?? null;
  const t = calculo ? { sub0: calculo.subtotal_sin_iva, subIva: calculo.subtotal_con_iva, iva: calculo.iva, total: calculo.total } : { sub0: 0, subIva: 0, iva: 0, total: 0 };
  const porLinea = useMemo(() => new Map((calculo?.lineas ?? []).map((l) => [l.producto_id, { subtotal: l.subtotal, descuento: l.descuento }])), [calculo]);
  const errorCalculo = calculoQ.error;
  useEffect(() => {
    if (errorCalculo !== null) setError(errorCalculo);
  }, [errorCalculo]);

  const confirmar = async () => {
    if (!motivo.trim()) {
      setError(`Ingrese el motivo de la ${titulo.toLowerCase()}`);
      return;
    }
    if (incluidas.length === 0) {
      setError('Seleccione al menos un ítem');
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
    const avisoError = `Error creando ${titulo.toLowerCase()}: `;
    await hacer(
      async () => {
        if (dev) {
          // A return sends what it gives back of each product; its amounts are the back end's.
          const lineasDevueltas = items.map(({ nombre_producto: _n, subtotal: _s, ...resto }) => resto);
          const r = await ejecutar('crear_devolucion_interna', { ventaId, motivo: motivo.trim(), items: lineasDevueltas }, { avisoError });
          if (!r.ok) return;
          const m = mensajesDevolucion(r.datos);
          if (m.length > 1) {
            setMensaje(m);
            return;
          }
          toastExito(m[0]);
          onHecho();
        } else {
          const lineasNota = items.map(({ devolver_stock: _d, ...resto }) => resto);
          const nc = await ejecutar(
            'registrar_nota_credito',
            { nota: { venta_id: ventaId, motivo: motivo.trim(), items: lineasNota } },
            { avisoError, exito: (n) => `Nota de crédito ${n.numero} creada` },
          );
          if (!nc.ok) return;
          const r = await ejecutar('emitir_nota_credito_sri', { ncId: nc.datos.id }, { avisoError: null });
          if (!r.ok) toastWarning(`NC creada pero error al emitir al SRI: ${r.error}`);
          else if (r.datos?.exito) toastExito('NC autorizada por el SRI');
          else toastWarning(`SRI NC: ${r.datos?.mensaje ?? ''}`);
          onHecho();
        }
      },
      { avisoError },
    );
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
          <h4 className="vd-subtitulo">Ítems a {dev ? 'devolver' : 'incluir en la NC'}</h4>
          {dev && (
            <p className="gs-nota">
              💡 Marque <strong>"Stock"</strong> si el cliente trae el producto físicamente. Desmárquelo si solo le devuelve dinero (ej: producto dañado, descuento,
              compensación).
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
                  {dev && <th title="Marcar si el cliente devuelve el producto físicamente al inventario">Stock</th>}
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
                        min={0}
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
                          title={l.devolver_stock ? 'Cliente devuelve el producto físicamente (subira al stock)' : 'Solo devolver dinero — cliente conserva el producto'}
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
            total={[<>TOTAL {dev ? 'DEVOLUCIÓN' : 'NC'}:</>, dinero(t.total)]}
            claseTotal="gs-peligro"
            testIdTotal="total-devolucion"
          />
          {dev && <p className="gs-nota">
            <em>Esta devolución es interna (no se envía al SRI).</em>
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
