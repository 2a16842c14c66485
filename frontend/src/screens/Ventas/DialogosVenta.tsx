// The dialogs of the sales list: a sale's detail, the void of a whole sale,
// the credit note or internal return of part of it, the credit-note viewer
// and the SRI payment form of a credited amount.
import { useEffect, useState } from 'react';
import type { TotalesRetenciones, Venta, VentaCompleta } from '../../api/comandos.gen';
import { abonosPorVenta, type Abono } from '../../api/ventas';
import { useAccion, useComando } from '../../api/useComando';
import { comando, comandoLocal, mensajeError } from '../../bridge';
import { descargarArchivo } from '../../components/archivos';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaHoraLocal } from '../../components/formato';
import TablaProductosVenta from '../../components/TablaProductosVenta';
import { useToast } from '../../components/Toast';
import ModalRetenciones from './ModalRetenciones';
import Totales, { TotalesVenta } from '../../components/Totales';
import { baseImponibleVenta } from '../../components/totalesVenta';
import { acotarCantidad, etiquetaPago, mensajesDevolucion, nombreSeguro, type LineaDevolucion } from './reglasVentas';

// --- Sale detail -----------------------------------------------------------------------

export function DetalleVenta({ id, onCerrar }: { id: number; onCerrar: () => void }) {
  const { toastError } = useToast();
  const [datos, setDatos] = useState<VentaCompleta | null>(null);
  const [abonos, setAbonos] = useState<Abono[]>([]);
  const [ret, setRet] = useState<TotalesRetenciones>({ cantidad: 0, total: 0, total_renta: 0, total_iva: 0 });
  const [retenciones, setRetenciones] = useState(false);
  const [verImagen, setVerImagen] = useState(false);

  const leerRetenciones = () =>
    comando('total_retenciones_venta', { ventaId: id })
      .then((r) => setRet({ cantidad: Number(r?.cantidad ?? 0), total: Number(r?.total ?? 0), total_renta: Number(r?.total_renta ?? 0), total_iva: Number(r?.total_iva ?? 0) }))
      .catch(() => setRet({ cantidad: 0, total: 0, total_renta: 0, total_iva: 0 }));

  useEffect(() => {
    let vivo = true;
    comando('obtener_venta', { id }).then(
      (d) => {
        if (!vivo) return;
        setDatos(d);
        abonosPorVenta(id).then((a) => vivo && setAbonos(a), () => vivo && setAbonos([]));
        void leerRetenciones();
      },
      (e) => {
        toastError(`Error al cargar detalle: ${mensajeError(e)}`);
        onCerrar();
      },
    );
    return () => {
      vivo = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id]);

  if (!datos) return null;
  const v = datos.venta;
  const totalAbonos = abonos.reduce((s, a) => s + Number(a.monto || 0), 0);
  const cobrado = v.monto_recibido + totalAbonos;
  const saldo = Math.max(0, v.total - cobrado - ret.total);
  const esFactura = v.tipo_documento === 'FACTURA';
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Detalle de Venta ${v.numero}`} ancho={550} onCerrar={onCerrar}>
      <div className="vd-rejilla" data-testid="detalle-venta">
        <div>Fecha: {fechaHoraLocal(v.fecha)}</div>
        <div>Cliente: {datos.cliente_nombre || 'Consumidor Final'}</div>
        <div>Tipo: {esFactura ? 'Factura' : 'Nota de Venta'}</div>
        <div>Estado: {v.estado}</div>
        {v.numero_factura && (
          <div>
            Nro. Factura: <span className="gs-exito">{v.numero_factura}</span>
          </div>
        )}
        {v.caja_id != null && <div>Sesión de caja: #{v.caja_id}</div>}
        {v.observacion && <div>Observacion: {v.observacion}</div>}
      </div>
      <div className="gs-seccion vd-bloque">
        <h4>Informacion de Pago</h4>
        <div>Forma: {etiquetaPago(v.forma_pago)}</div>
        <div>Recibido al cobro: {dinero(v.monto_recibido)}</div>
        {v.cambio > 0 && <div>Cambio: {dinero(v.cambio)}</div>}
        {v.banco_nombre && <div>Banco: {v.banco_nombre}</div>}
        {v.referencia_pago && <div>Referencia: {v.referencia_pago}</div>}
      </div>
      {abonos.length > 0 && (
        <div className="gs-seccion vd-bloque">
          <h4>💰 Abonos previos aplicados</h4>
          {abonos.map((a, i) => (
            <div key={i} className="gs-linea">
              <span>
                {(a.fecha ?? '').slice(0, 10)} · {a.forma_pago}
                {a.banco_nombre ? ` (${a.banco_nombre})` : ''}
              </span>
              <span>{dinero(a.monto)}</span>
            </div>
          ))}
          <div className="gs-linea gs-negrita">
            <span>Total real recibido (cobro + abonos):</span>
            <span>{dinero(cobrado)}</span>
          </div>
        </div>
      )}
      {esFactura && ret.cantidad > 0 && (
        <div className="gs-seccion vd-bloque">
          <h4>📋 Retenciones SRI ({ret.cantidad})</h4>
          {ret.total_renta > 0 && (
            <div className="gs-linea">
              <span>Retención Renta:</span>
              <span>{dinero(ret.total_renta)}</span>
            </div>
          )}
          {ret.total_iva > 0 && (
            <div className="gs-linea">
              <span>Retención IVA:</span>
              <span>{dinero(ret.total_iva)}</span>
            </div>
          )}
          <div className="gs-linea">
            <span>Saldo pendiente:</span>
            {saldo <= 0.001 ? <span className="gs-exito">✓ CANCELADA</span> : <span className="gs-peligro">{dinero(saldo)}</span>}
          </div>
        </div>
      )}
      {esFactura && (
        <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setRetenciones(true)}>
          📋 Retenciones SRI{ret.cantidad > 0 ? ` (${ret.cantidad})` : ''}
        </button>
      )}
      {v.comprobante_imagen && (
        <div className="gs-seccion vd-bloque">
          <h4>📎 Comprobante de transferencia</h4>
          <img src={v.comprobante_imagen} alt="Comprobante" style={{ maxHeight: 200, cursor: 'zoom-in' }} onClick={() => setVerImagen(true)} />
          <div className="gs-acciones">
            <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setVerImagen(true)}>
              🔍 Ver completo
            </button>
            <a className="btn btn-secundario btn-pequeno" href={v.comprobante_imagen} download={`comprobante-${v.numero || 'venta'}.png`}>
              ⬇ Descargar
            </a>
          </div>
        </div>
      )}
      <h4 className="vd-subtitulo">Productos</h4>
      <TablaProductosVenta
        detalles={datos.detalles}
        producto={(d) => {
          const info = (d.info_adicional ?? '').trim();
          const nombre = d.nombre_producto || info || (d.producto_id ? `Producto #${d.producto_id}` : 'Servicio');
          return (
            <>
              {nombre}
              {d.nombre_producto && info && <div className="gs-nota">{info}</div>}
            </>
          );
        }}
      />
      <TotalesVenta v={v} conDescuento claseTotal="gs-exito" />
      {retenciones && (
        <ModalRetenciones
          ventaId={v.id ?? id}
          numero={v.numero}
          total={v.total}
          subtotal={baseImponibleVenta(v)}
          iva={v.iva}
          cobrado={cobrado}
          onCerrar={() => setRetenciones(false)}
          onCambio={() => void leerRetenciones()}
        />
      )}
      {verImagen && v.comprobante_imagen && (
        <div className="vd-visor" onClick={() => setVerImagen(false)}>
          <img src={v.comprobante_imagen} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
    </Dialogo>
  );
}

// --- Void ------------------------------------------------------------------------------

export function DialogoAnular({ venta, onCerrar, onHecho }: { venta: Venta; onCerrar: () => void; onHecho: () => void }) {
  const { toastExito } = useToast();
  const [motivo, setMotivo] = useState('');
  const [devuelto, setDevuelto] = useState(true);
  const forma = (venta.forma_pago ?? '').toUpperCase();
  const total = dinero(venta.total);
  const esTransfer = forma === 'TRANSFER' || forma === 'TRANSFERENCIA';
  const linea =
    forma === 'EFECTIVO'
      ? `💵 EFECTIVO — ${total}`
      : esTransfer
        ? `🏦 TRANSFERENCIA — ${total}`
        : forma === 'CREDITO'
          ? `📒 CRÉDITO — ${total} pendiente`
          : forma === 'MIXTO'
            ? `🔀 MIXTO — ${total}`
            : `${venta.forma_pago || '?'} — ${total}`;

  const anular = useAccion(async () => {
    await comando('anular_venta', { ventaId: venta.id!, motivo: motivo.trim(), efectivoDevuelto: devuelto });
    toastExito(`Venta ${venta.numero} anulada`);
    onHecho();
  });

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`⚠ Anular Venta ${venta.numero}`} ancho={520} onCerrar={onCerrar}>
      <div className="gs-seccion vd-bloque">
        Forma de pago original: <strong>{linea}</strong>
      </div>
      <div className="vd-bloque">
        Al confirmar se hará:
        <ul>
          <li>
            Marca la venta como <strong>ANULADA</strong>
          </li>
          <li>
            📦 <strong>Reintegra el stock</strong> de cada producto al inventario
          </li>
          {forma === 'CREDITO' && (
            <li>
              📒 <strong>Elimina la cuenta por cobrar</strong> — la deuda del cliente queda en $0
            </li>
          )}
          {forma === 'EFECTIVO' && <li>💵 Descuenta la caja según marques abajo</li>}
          {esTransfer && (
            <li>
              🏦 El registro bancario <strong>desaparece automáticamente</strong> del listado de movimientos.{' '}
              <em>Tú tienes que hacer la transferencia inversa al cliente desde tu app bancaria</em> — Zarquentovila no controla tu banco.
            </li>
          )}
          {forma === 'MIXTO' && <li>🔀 Procesa cada parte según su forma de pago (efectivo, transfer, crédito)</li>}
        </ul>
        <em>⚠ No se puede deshacer. Si solo querés devolver parte de los productos, usa "Devolver" en lugar de anular.</em>
      </div>
      <label className="gs-campo">
        <span>
          Motivo de la anulación <span className="gs-peligro">*</span>
        </span>
        <textarea
          className="gs-textarea"
          rows={3}
          autoFocus
          aria-label="Motivo de la anulación"
          placeholder="Ej: Venta duplicada, error del cajero, cliente canceló..."
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
      </label>
      {(forma === 'EFECTIVO' || forma === 'MIXTO') && (
        <div className="gs-aviso advertencia vd-bloque">
          💵 {forma === 'MIXTO' ? 'Esta venta tuvo efectivo (parcial)' : 'Esta venta fue en EFECTIVO'}
          <label className="gs-marca">
            <input type="checkbox" checked={devuelto} onChange={(e) => setDevuelto(e.target.checked)} /> Ya devolví el efectivo al cliente
          </label>
          <div className="gs-nota">✅ Marcado: la caja se ajusta restando el efectivo (caso normal — cliente recibió el dinero).</div>
          <div className="gs-nota">⬜ Desmarcado: el efectivo queda en caja como sobrante (anulación contable, cliente nunca lo recibió).</div>
        </div>
      )}
      {esTransfer && (
        <div className="gs-aviso info vd-bloque">
          <strong>🏦 Recordatorio: devolución manual al cliente</strong>
          <div>
            Al anular, esta entrada desaparece de Movimientos Bancarios automáticamente. Pero el dinero <strong>sigue en tu cuenta bancaria</strong>. Hazle
            la transferencia inversa al cliente desde tu app del banco para devolverle el dinero. Zarquentovila no puede mover plata en tu cuenta.
          </div>
        </div>
      )}
      {forma === 'CREDITO' && (
        <div className="gs-aviso info vd-bloque">
          <strong>📒 Esta venta era a crédito</strong>
          <div>
            Al anular se elimina la cuenta por cobrar entera ({total}). Si el cliente ya había abonado algo parcialmente, esos pagos también se eliminarán.
          </div>
        </div>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-peligro" disabled={!motivo.trim() || anular.ocupada} onClick={() => void anular.ejecutar()}>
          Confirmar anulación
        </button>
      </div>
    </Dialogo>
  );
}

// --- Credit note or internal return ------------------------------------------------------

export function DialogoNotaCredito({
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
  const titulo = dev ? 'Devolucion' : 'Nota de Credito';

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
        const lineas = items.map(({ nombre_producto: _n, subtotal: _s, ...resto }) => resto);
        const r = await comando('crear_devolucion_interna', { ventaId, motivo: motivo.trim(), items: lineas });
        const m = mensajesDevolucion(r);
        if (m.length > 1) {
          setMensaje(m);
          return;
        }
        toastExito(m[0]);
        onHecho();
      } else {
        const lineas = items.map(({ devolver_stock: _d, ...resto }) => resto);
        const nc = await comando('registrar_nota_credito', { nota: { venta_id: ventaId, motivo: motivo.trim(), items: lineas } });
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
              placeholder={dev ? 'Ej: Devolucion de producto, Producto defectuoso...' : 'Ej: Devolucion de producto, Error en facturacion...'}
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
              {trabajando ? 'Procesando...' : dev ? 'Crear Devolucion' : 'Crear Nota de Credito'}
            </button>
          </div>
        </>
      )}
    </Dialogo>
  );
}

// --- Credit-note viewer --------------------------------------------------------------------

export function VisorNotaCredito({ ncId, onCerrar }: { ncId: number; onCerrar: () => void }) {
  const { toastExito, toastError } = useToast();
  const carga = useComando('obtener_nota_credito', { ncId }, { avisoError: 'Error cargando NC: ' });
  const datos = carga.datos;
  const fallo = carga.error !== null;
  const [ocupado, setOcupado] = useState<'' | 'ticket' | 'pdf'>('');

  const ticket = async () => {
    setOcupado('ticket');
    try {
      toastExito(String(await comandoLocal('imprimir_ticket_nc', { ncId })));
    } catch (e) {
      toastError(`Error imprimiendo ticket: ${mensajeError(e)}`);
    } finally {
      setOcupado('');
    }
  };
  const pdf = async () => {
    setOcupado('pdf');
    try {
      await comandoLocal('generar_ride_nc_pdf', { ncId });
      toastExito('PDF abierto');
    } catch (e) {
      toastError(`Error generando PDF: ${mensajeError(e)}`);
    } finally {
      setOcupado('');
    }
  };

  if (fallo)
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo="Nota de Crédito" ancho={720} onCerrar={onCerrar}>
        <p>
          No se pudo cargar la NC.{' '}
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={onCerrar}>
            Cerrar
          </button>
        </p>
      </Dialogo>
    );
  if (!datos)
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo="Nota de Crédito" ancho={720} onCerrar={onCerrar}>
        <p className="gs-secundario">Cargando detalle...</p>
      </Dialogo>
    );
  const nc = datos.header;
  const estado = (nc.estado_sri ?? '').toUpperCase();
  const ef = Number(nc.monto_efectivo_devuelto ?? 0);
  const tr = Number(nc.monto_transfer_devuelto ?? 0);
  const cr = Number(nc.monto_credito_devuelto ?? 0);
  const lineas = datos.items;
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`📄 Nota de Crédito ${nc.numero_factura_nc || nc.numero}`} ancho={720} onCerrar={onCerrar}>
      <p className="gs-secundario">
        {nc.fecha} · Por {nc.usuario || '—'}{' '}
        {estado === 'AUTORIZADA' ? (
          <span className="gs-insignia verde">✓ AUTORIZADA SRI</span>
        ) : estado === 'RECHAZADA' ? (
          <span className="gs-insignia roja">✗ RECHAZADA SRI</span>
        ) : estado === 'NO_APLICA' ? (
          <span className="gs-insignia">🏠 DEVOLUCIÓN INTERNA</span>
        ) : (
          <span className="gs-insignia ambar">⏱ PENDIENTE SRI</span>
        )}
      </p>
      <div className="vd-rejilla">
        <div>
          <div className="gs-nota">Cliente</div>
          {nc.cliente_nombre} {nc.cliente_identificacion && <span className="gs-secundario">{nc.cliente_identificacion}</span>}
        </div>
        <div>
          <div className="gs-nota">Venta original</div>
          {nc.venta_numero} <span className="gs-secundario">{nc.venta_tipo} · {dinero(nc.venta_total)} · {nc.venta_forma_pago}</span>
        </div>
        <div style={{ gridColumn: '1 / -1' }}>
          <div className="gs-nota">Motivo</div>
          <em>"{nc.motivo}"</em>
        </div>
        <div>
          <div className="gs-nota">Tipo</div>
          {nc.tipo_devolucion === 'PARCIAL' ? <span className="gs-advertencia">🔸 Devolución parcial</span> : '🔹 Devolución total'}
        </div>
        {nc.autorizacion_sri && (
          <div>
            <div className="gs-nota">Autorización SRI</div>
            <code>{nc.autorizacion_sri}</code>
          </div>
        )}
      </div>
      <h4 className="vd-subtitulo">📦 Items devueltos ({lineas.length})</h4>
      <table className="gs-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th className="num">Cant.</th>
            <th className="num">P. Unit</th>
            <th className="num">Subtotal</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((l, i) => (
            <tr key={l.id ?? i}>
              <td>{l.nombre_producto}</td>
              <td className="num">{l.cantidad}</td>
              <td className="num">{dinero(l.precio_unitario)}</td>
              <td className="num">{dinero(l.subtotal)}</td>
            </tr>
          ))}
          <tr>
            <td colSpan={3} className="gs-negrita">
              TOTAL NC
            </td>
            <td className="num gs-negrita">{dinero(nc.total)}</td>
          </tr>
        </tbody>
      </table>
      <h4 className="vd-subtitulo">💵 Reembolso al cliente</h4>
      {ef + tr + cr < 0.01 ? (
        <p className="gs-nota">Sin información de reembolso registrada (NC creada antes de v2.3.62 o sin reembolso aplicado).</p>
      ) : (
        <>
          <div className="vd-tarjetas">
            {[
              ['💵', 'Efectivo', ef],
              ['🏦', 'Transferencia', tr],
              ['📋', 'A crédito', cr],
            ].map(([icono, nombre, monto]) => (
              <div key={String(nombre)} className="vd-tarjeta" style={{ opacity: Number(monto) > 0.01 ? 1 : 0.4 }}>
                <div className="gs-nota">
                  {icono} {nombre}
                </div>
                <div className="gs-negrita">{dinero(Number(monto))}</div>
              </div>
            ))}
          </div>
          {nc.retiro_caja_id != null && ef > 0 && <p className="gs-nota">ℹ Retiro automático de caja generado (#{nc.retiro_caja_id}) — el cierre quedará cuadrado.</p>}
          {tr > 0 && <p className="gs-nota">⚠ Transferencia: el reembolso por banco lo realiza admin manualmente desde su app bancaria.</p>}
        </>
      )}
      {estado === 'NO_APLICA' && (
        <p className="gs-nota">
          Este es un comprobante <strong>interno</strong> (sin valor fiscal SRI). Se usa cuando la venta original era NOTA DE VENTA o factura no autorizada.
        </p>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cerrar
        </button>
        <button type="button" className="btn btn-secundario" title="Imprimir en impresora térmica configurada" disabled={ocupado !== ''} onClick={() => void ticket()}>
          🖨 {ocupado === 'ticket' ? 'Imprimiendo...' : 'Térmica'}
        </button>
        <button
          type="button"
          className="btn btn-primario"
          title={estado === 'AUTORIZADA' ? 'RIDE PDF SRI' : 'PDF de devolución interna'}
          disabled={ocupado !== ''}
          onClick={() => void pdf()}
        >
          📄 {ocupado === 'pdf' ? 'Generando...' : 'PDF'}
        </button>
      </div>
    </Dialogo>
  );
}

// Saves a credit note's own signed XML.
export async function descargarXmlNc(nc: { id: number; numero: string; numero_factura_nc?: string | null }, toast: ReturnType<typeof useToast>) {
  try {
    const xml = await comando('obtener_xml_firmado_nc', { ncId: nc.id });
    descargarArchivo(`nc-${nombreSeguro(nc.numero_factura_nc || nc.numero)}.xml`, xml, 'application/xml');
    toast.toastExito('XML guardado');
  } catch (e) {
    toast.toastError(`Error XML: ${mensajeError(e)}`);
  }
}

// --- SRI payment form of a credited amount -----------------------------------------------------

export const CODIGOS_FORMA_PAGO_SRI: [string, string][] = [
  ['20', '20 - Otros con sistema financiero (transferencia, cheque)'],
  ['01', '01 - Sin sistema financiero (efectivo)'],
  ['19', '19 - Tarjeta de credito'],
  ['16', '16 - Tarjeta de debito'],
  ['17', '17 - Dinero electronico'],
  ['18', '18 - Tarjeta prepago'],
  ['21', '21 - Endoso de titulos'],
];

export function DialogoFormaPagoSri({
  numero,
  codigo,
  onCodigo,
  onCancelar,
  onEmitir,
}: {
  numero: string;
  codigo: string;
  onCodigo: (c: string) => void;
  onCancelar: () => void;
  onEmitir: () => void;
}) {
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Forma de pago para el SRI - ${numero}`} ancho={480} onCerrar={onCancelar}>
      <p>
        Esta venta tiene un monto a <strong>credito</strong>. El SRI requiere indicar con que metodo se cobrara ese monto. Aparecera en el RIDE de la factura.
      </p>
      <label className="gs-campo">
        <span>Forma de pago a registrar:</span>
        <select className="gs-select" value={codigo} onChange={(e) => onCodigo(e.target.value)}>
          {CODIGOS_FORMA_PAGO_SRI.map(([v, t]) => (
            <option key={v} value={v}>
              {t}
            </option>
          ))}
        </select>
      </label>
      <p className="gs-nota">💡 Si no esta seguro, deje "20 - Otros con sistema financiero". Es el codigo mas generico y aceptado por el SRI para cobros a credito.</p>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCancelar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" onClick={onEmitir}>
          Emitir Factura
        </button>
      </div>
    </Dialogo>
  );
}
