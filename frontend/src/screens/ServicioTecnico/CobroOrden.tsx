// Charging an order: payment lines against the balance left after the held
// advances, the exit mileage, the warranty and, when allowed, a pending
// balance. A retry after a failure sends the same charge key, so a reply lost
// on the way never makes a second sale; the lines stay as typed.
import { useRef, useState } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { avisoSinSeries, SeriesDelCobro, seriesAEnviar, unidadesPorSerie, type SeriesElegidas } from '../PuntoDeVenta/Dialogos';
import { GarantiaRapida } from './CamposOrden';
import type { ContextoServicio } from './useServicioTecnico';
import {
  avisoCobro,
  enteroONulo,
  FORMAS_PAGO_COBRO,
  lineaPago,
  nuevaClave,
  pagosAEnviar,
  resumenCobro,
  saldoACobrar,
  saldoPendiente,
  type LineaPago,
} from './reglasServicio';

export interface VentaCobrada {
  id: number;
  numero: string;
  total: number;
  subtotal: number;
  iva: number;
  consumidorFinal: boolean;
}

interface Props {
  orden: OrdenServicio;
  ctx: ContextoServicio;
  total: number;
  enHolding: number;
  cantidadItems: number;
  onCerrar: () => void;
  // The charge went through: the sale to offer the invoice for, or null.
  onCobrada: (venta: VentaCobrada | null) => void;
}

export default function CobroOrden({ orden, ctx, total, enHolding, cantidadItems, onCerrar, onCobrada }: Props) {
  const { toastExito, toastError } = useToast();
  const { ejecutar, hacer, ocupada: cobrando } = useComando();
  // The parts sold by serial among the order's items: their serials are asked for here.
  const items = useComando('st_listar_items_orden', { ordenId: orden.id ?? 0 }, { omitir: orden.id == null, avisoError: 'Error: ' });
  const porSerie = unidadesPorSerie((items.datos ?? []).map((it) => ({ ...it, nombre: it.descripcion })));
  const [elegidas, setElegidas] = useState<SeriesElegidas>({});
  const saldo = saldoACobrar(total, enHolding);
  const [lineas, setLineas] = useState<LineaPago[]>([lineaPago(saldo)]);
  const [garantia, setGarantia] = useState(orden.garantia_dias ?? 0);
  const [kmSalida, setKmSalida] = useState(orden.equipo_kilometraje != null ? String(orden.equipo_kilometraje) : '');
  const [permitir, setPermitir] = useState(false);
  // One key per dialog: a second press after a failure is the same charge.
  const clave = useRef(nuevaClave());
  const r = resumenCobro(lineas, saldo);
  const intervalo = orden.equipo_kilometraje_intervalo ?? null;
  const salida = enteroONulo(kmSalida);

  const cambiarLinea = (i: number, p: Partial<LineaPago>) => setLineas((ls) => ls.map((l, j) => (j === i ? { ...l, ...p } : l)));

  const confirmar = () =>
    hacer(async () => {
      if (orden.id == null) return;
      const falta = avisoSinSeries(porSerie, elegidas);
      if (falta) {
        toastError(falta);
        return;
      }
      const pagos = pagosAEnviar(lineas);
      const pendiente = saldoPendiente(total, enHolding, lineas);
      if (salida !== null && salida !== 0) {
        const km = await ejecutar('actualizar_orden_servicio', { orden: { ...orden, equipo_kilometraje_salida: salida } });
        if (!km.ok) return;
      }
      const base = {
        ordenId: orden.id,
        garantiaDias: garantia,
        permitirSaldoPendiente: permitir,
        claveIdempotencia: clave.current,
        ...(porSerie.length > 0 ? { series: seriesAEnviar(porSerie, elegidas) } : {}),
      };
      const cobro =
        pagos.length > 0
          ? await ejecutar('cobrar_orden_servicio', { ...base, pagos })
          : await ejecutar('cobrar_orden_servicio', { ...base, formaPago: 'EFECTIVO', montoRecibido: 0, itemsRepuestos: [] });
      if (!cobro.ok) return;
      const ventaId = cobro.datos;
      toastExito(avisoCobro(garantia, pendiente, permitir));
      if (!ctx.facturacion) return onCobrada(null);
      const v = await ejecutar('obtener_venta', { id: ventaId }, { avisoError: null });
      if (!v.ok) return onCobrada(null);
      onCobrada({
        id: ventaId,
        numero: v.datos.venta.numero,
        total: v.datos.venta.total,
        subtotal: v.datos.venta.subtotal_con_iva + v.datos.venta.subtotal_sin_iva,
        iva: v.datos.venta.iva,
        consumidorFinal: v.datos.venta.cliente_id === 1,
      });
    });

  return (
    <Dialogo titulo={`Cobrar orden ${orden.numero ?? ''}`} onCerrar={onCerrar} ancho={560} clase="st-cobro">
      <div className="st-resumen" data-testid="resumen-cobro">
        <div>
          <span>Total de ítems:</span> <strong>{dinero(total)}</strong>
        </div>
        {enHolding > 0 && (
          <div>
            <span>− Abonos en holding:</span> <strong>−{dinero(enHolding)}</strong>
          </div>
        )}
        <div>
          <span>Saldo a cobrar:</span> <strong data-testid="saldo-cobrar">{dinero(saldo)}</strong>
        </div>
        {cantidadItems === 0 && <p className="st-aviso">⚠ Esta orden no tiene ítems. Cierre esta ventana y agregue ítems antes de cobrar.</p>}
      </div>
      <SeriesDelCobro porSerie={porSerie} elegidas={elegidas} onCambio={setElegidas} />

      <section className="gs-seccion">
        <div className="gs-barra">
          <h4>Pagos</h4>
          <button type="button" className="btn-fantasma" onClick={() => setLineas((ls) => [...ls, lineaPago()])}>
            + Agregar pago
          </button>
          {saldo > 0 && (
            <button type="button" className="btn-fantasma" onClick={() => cambiarLinea(0, { monto: saldo.toFixed(2) })}>
              = Saldo ({dinero(saldo)})
            </button>
          )}
        </div>
        {lineas.map((l, i) => (
          <div key={i} className="gs-barra" data-testid="linea-pago">
            <select
              aria-label="Forma de pago"
              value={l.forma_pago}
              onChange={(e) => cambiarLinea(i, { forma_pago: e.target.value as LineaPago['forma_pago'], banco_id: null, referencia: '' })}
            >
              {FORMAS_PAGO_COBRO.map((f) => (
                <option key={f.valor} value={f.valor}>
                  {f.etiqueta}
                </option>
              ))}
            </select>
            <input aria-label="Monto" placeholder="Monto" inputMode="decimal" value={l.monto} onChange={(e) => cambiarLinea(i, { monto: e.target.value })} />
            {l.forma_pago === 'TRANSFER' && (
              <>
                <select aria-label="Cuenta" value={l.banco_id ?? ''} onChange={(e) => cambiarLinea(i, { banco_id: e.target.value === '' ? null : Number(e.target.value) })}>
                  <option value="">Cuenta...</option>
                  {ctx.bancos.map((b) => (
                    <option key={b.id ?? b.nombre} value={b.id ?? ''}>
                      {b.nombre}
                    </option>
                  ))}
                </select>
                <input aria-label="Referencia" placeholder="Referencia" value={l.referencia} onChange={(e) => cambiarLinea(i, { referencia: e.target.value })} />
              </>
            )}
            {lineas.length >= 2 && (
              <button type="button" className="btn-x" aria-label="Quitar pago" onClick={() => setLineas((ls) => ls.filter((_, j) => j !== i))}>
                ×
              </button>
            )}
          </div>
        ))}
      </section>

      {orden.equipo_kilometraje != null && (
        <section className="gs-seccion">
          <h4>🚗 Kilometraje de salida</h4>
          <input aria-label="Kilometraje de salida" placeholder="Km al entregar" inputMode="numeric" value={kmSalida} onChange={(e) => setKmSalida(e.target.value)} />
          <p className="gs-nota">
            Entrada: {orden.equipo_kilometraje} km{intervalo ? ` · Cada ${intervalo} km` : ''}
          </p>
          {salida !== null && intervalo ? <p className="gs-nota">✓ Próximo mantenimiento: {salida + intervalo} km</p> : null}
        </section>
      )}

      <section className="gs-seccion">
        <h4>🛡 Garantía del trabajo (días)</h4>
        <GarantiaRapida valor={garantia} onCambio={setGarantia} />
        <p className="gs-nota">Quedará registrada en la orden y aparecerá en el comprobante.</p>
      </section>

      <div className="st-resumen">
        <div>
          <span>Total pagado:</span> <strong data-testid="total-pagado">{dinero(r.pagado)}</strong>
        </div>
        <div>
          <span>Saldo:</span> <strong>{dinero(saldo)}</strong>
        </div>
        {r.cambio > 0 && (
          <div>
            <span>Cambio:</span> <strong data-testid="cambio">{dinero(r.cambio)}</strong>
          </div>
        )}
        {r.falta > 0 && (
          <>
            <p className="st-aviso">Falta {dinero(r.falta)} para cubrir el saldo</p>
            <label className="gs-marca">
              <input type="checkbox" checked={permitir} onChange={(e) => setPermitir(e.target.checked)} />
              Permitir saldo pendiente
            </label>
            <p className="gs-nota">Entregar el equipo dejando {dinero(r.falta)} pendiente. Se marca como ENTREGADO_PARCIAL y queda registrado el saldo.</p>
          </>
        )}
      </div>

      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={cobrando} onClick={() => void confirmar()}>
          {cobrando ? 'Cobrando...' : 'Confirmar Cobro'}
        </button>
      </div>
    </Dialogo>
  );
}
