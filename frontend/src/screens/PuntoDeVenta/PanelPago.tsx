// The payment part of the cart panel: the document type, the method (or
// credit, or a mixed payment of several parts), the cash received with its
// quick amounts and change, and the transfer details' summary.
import type { ClienteElegido } from '../../components/SelectorCliente';
import { dineroEntero, etiquetaCodigo } from '../../components/formato';
import { dinero, limpiarMonto, montosRapidos } from './carrito';
import { dosDec, PAGO_COLOR, PAGO_NOMBRE, transferenciaCompleta } from './reglasPago';
import type { Pago } from './usePago';

export interface AjustesPanelPago {
  regimen: string | undefined;
  facturacion: boolean;
  ambiente: string | null;
  ambienteConfirmado: boolean;
  tarjetaVisible: boolean;
  chequeVisible: boolean;
  requiereReferencia: boolean;
  requiereComprobante: boolean;
}

interface Props {
  pago: Pago;
  ajustes: AjustesPanelPago;
  cliente: ClienteElegido | null;
  carritoVacio: boolean;
  tipoDocumento: string;
  setTipoDocumento: (t: string) => void;
  onCobrar: () => void;
  onExacto: () => void;
}

export default function PanelPago({ pago: p, ajustes: a, cliente, carritoVacio, tipoDocumento, setTipoDocumento, onCobrar, onExacto }: Props) {
  const { metodo, credito, mixto } = p;
  const mostrarTipoDoc = a.regimen !== 'RIMPE_POPULAR' || a.facturacion;
  return (
    <div className="pv-pago">
      {mostrarTipoDoc && (
        <div className="pv-tipo-doc">
          <span className="pv-etiqueta">
            Tipo documento {a.regimen === 'RIMPE_POPULAR' && <small>(Factura opcional en RIMPE Popular)</small>}
          </span>
          <div className="pv-segmentado pv-segmentado-chico">
            <button type="button" className={tipoDocumento === 'NOTA_VENTA' ? 'activo' : ''} onClick={() => setTipoDocumento('NOTA_VENTA')}>
              Nota Venta
            </button>
            <button type="button" className={tipoDocumento === 'FACTURA' ? 'activo' : ''} onClick={() => setTipoDocumento('FACTURA')}>
              Factura
            </button>
          </div>
          {tipoDocumento === 'FACTURA' && a.facturacion && a.ambiente && (
            <small className="pv-ambiente">
              Ambiente: <b className={a.ambiente === 'produccion' ? 'peligro' : 'primario'}>· {a.ambiente.toUpperCase()}</b>
              {!a.ambienteConfirmado && <span className="aviso"> (sin confirmar)</span>}
            </small>
          )}
        </div>
      )}

      <div className="pv-forma-cab">
        <span className="pv-etiqueta">{mixto ? 'Pagos mixtos' : 'Forma de pago'}</span>
        <button
          type="button"
          className="pv-link"
          title={mixto ? 'Volver a un solo método de pago' : 'Combinar varios métodos (ej: efectivo + transferencia + crédito)'}
          onClick={p.alternarMixto}
        >
          {mixto ? '← Pago simple' : '+ Pago mixto'}
        </button>
      </div>

      {!mixto && (
        <>
          <div className="pv-metodos">
            <button type="button" className={`pv-metodo efectivo${metodo === 'EFECTIVO' && !credito ? ' activo' : ''}`} onClick={() => p.elegirMetodo('EFECTIVO')}>
              Efectivo
            </button>
            <button type="button" className={`pv-metodo transfer${metodo === 'TRANSFER' && !credito ? ' activo' : ''}`} onClick={() => p.elegirMetodo('TRANSFER')}>
              Transferencia
            </button>
            {a.tarjetaVisible && (
              <button type="button" className={`pv-metodo tarjeta${metodo === 'TARJETA' && !credito ? ' activo' : ''}`} onClick={() => p.elegirMetodo('TARJETA')}>
                Tarjeta
              </button>
            )}
            <button type="button" className={`pv-metodo credito${credito ? ' activo' : ''}`} onClick={p.alternarFiado}>
              Fiado
            </button>
            {a.chequeVisible && (
              <button type="button" className={`pv-metodo cheque${metodo === 'CHEQUE' && !credito ? ' activo' : ''}`} onClick={() => p.elegirMetodo('CHEQUE')}>
                Cheque
              </button>
            )}
          </div>
          {!credito && (metodo === 'TARJETA' || metodo === 'CHEQUE') && (
            <input
              className="pv-campo"
              placeholder={metodo === 'TARJETA' ? 'Referencia / voucher (opcional)' : 'N° de cheque / banco'}
              value={p.referencia}
              onChange={(e) => p.setReferencia(e.target.value)}
            />
          )}
          {!credito && metodo === 'TRANSFER' && <ResumenTransferencia pago={p} ajustes={a} />}
          {p.efectivoSimple && <Efectivo pago={p} carritoVacio={carritoVacio} onCobrar={onCobrar} onExacto={onExacto} />}
          {credito && <AvisoCredito cliente={cliente} />}
        </>
      )}

      {mixto && <PagosMixtos pago={p} />}
    </div>
  );

}

function ResumenTransferencia({ pago: p, ajustes: a }: { pago: Pago; ajustes: AjustesPanelPago }) {
  const completa = transferenciaCompleta({ cuenta: p.cuenta, referencia: p.referencia, comprobante: p.comprobante, requiereReferencia: a.requiereReferencia, requiereComprobante: a.requiereComprobante });
  const cuentaElegida = p.cuentas.find((c) => c.id === p.cuenta);
  return (
    <button type="button" className="pv-resumen-transfer" onClick={() => p.setDialogoTransfer(true)}>
      <span className={completa ? 'exito' : 'aviso'}>{completa ? '✓ Detalles transferencia' : '⚠ Faltan detalles de la transferencia'}</span>
      <small>
        {cuentaElegida?.nombre ?? 'Sin cuenta'}
        {p.referencia.trim() ? ` · ref: ${p.referencia.trim()}` : ''}
        {p.comprobante ? ' · 📎' : ''} Editar →
      </small>
    </button>
  );
}

// The cash received: Enter charges, the quick amounts fill it, F8 charges the exact total.
function Efectivo({ pago: p, carritoVacio, onCobrar, onExacto }: { pago: Pago; carritoVacio: boolean; onCobrar: () => void; onExacto: () => void }) {
  const { recibido, cambio, total } = p;
  return (
    <div className="pv-efectivo">
      <div className="pv-efectivo-cab">
        <label className="pv-etiqueta" htmlFor="pv-recibido">
          Monto recibido
        </label>
        {recibido !== '' &&
          (cambio >= 0 ? (
            <span className="pv-cambio" data-testid="cambio">
              Cambio: <b>{dinero(cambio)}</b>
            </span>
          ) : (
            p.recibidoNum > 0 && (
              <span className="pv-falta" data-testid="falta">
                Falta: <b>{dinero(-cambio)}</b>
              </span>
            )
          ))}
      </div>
      <div className="pv-efectivo-fila">
        <div className="pv-efectivo-campo">
          <input
            id="pv-recibido"
            inputMode="decimal"
            placeholder="0.00"
            autoComplete="off"
            value={recibido}
            onChange={(e) => p.setRecibido(limpiarMonto(e.target.value))}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                onCobrar();
              }
            }}
          />
          <div className="pv-rapidos">
            {montosRapidos(total).map((m) => (
              <button key={m} type="button" title={`Cliente paga ${dinero(m)} - cambio ${dinero(m - total)}`} onClick={() => p.setRecibido(dosDec(m))}>
                {dineroEntero(m)}
              </button>
            ))}
          </div>
        </div>
        <button type="button" className="btn btn-secundario pv-exacto" title="Monto exacto - presione F8" disabled={carritoVacio} onClick={onExacto}>
          Exacto <kbd>F8</kbd>
        </button>
      </div>
    </div>
  );
}

// The parts of a mixed payment, what is still missing (or over), and the buttons that add a part.
function PagosMixtos({ pago: p }: { pago: Pago }) {
  const { descSimple, pagos, totalMixto, sumaPagos, restanteMixto } = p;
  return (
    <div className="pv-mixto">
      {descSimple && (
        <div className="pv-texto-ayuda" data-testid="mixto-sin-descuento">
          {pagos.length === 0
            ? `El pago mixto no tiene descuento por forma de pago: al agregar el primer pago se quita el descuento (${descSimple.etiqueta.replace(/^Descuento /, '')}) y el total pasa a ${dinero(totalMixto)}.`
            : `El pago mixto no tiene descuento por forma de pago (${descSimple.etiqueta.replace(/^Descuento /, '')}). Para aplicarlo, cobre con un solo método.`}
        </div>
      )}
      {pagos.length === 0 && <div className="pv-texto-ayuda">Sin pagos. Agregue al menos uno.</div>}
      {pagos.map((x, i) => (
        <div key={i} className="pv-pago-parte">
          <span style={{ color: PAGO_COLOR[x.forma_pago] ?? '#64748b' }}>{PAGO_NOMBRE[x.forma_pago] ?? etiquetaCodigo(x.forma_pago)}</span>
          {x.referencia && <small>{x.referencia}</small>}
          <b>{dinero(x.monto)}</b>
          <button type="button" className="btn-x" title="Quitar pago" onClick={() => p.quitarPago(i)}>
            ×
          </button>
        </div>
      ))}
      <div className="pv-fila">
        <span>Pagado:</span>
        <span>
          {dinero(sumaPagos)} de {dinero(totalMixto)}
        </span>
      </div>
      {restanteMixto !== 0 ? (
        <div className={`pv-fila ${restanteMixto > 0 ? 'aviso' : 'peligro'}`} data-testid="mixto-falta">
          <span>{restanteMixto > 0 ? 'Falta:' : 'Excede por:'}</span>
          <span>{dinero(Math.abs(restanteMixto))}</span>
        </div>
      ) : (
        <div className="pv-fila exito">✓ Pago completo</div>
      )}
      <div className="pv-mixto-botones">
        {(['EFECTIVO', 'TRANSFER', 'CREDITO'] as const).map((f) => (
          <button
            key={f}
            type="button"
            className="btn btn-secundario pv-btn-chico"
            onClick={() =>
              p.setAgregarPago({ forma: f, monto: restanteMixto > 0 ? dosDec(restanteMixto) : '', cuenta: f === 'TRANSFER' ? (p.cuentas[0]?.id ?? null) : null, referencia: '', comprobante: null })
            }
          >
            + {f === 'EFECTIVO' ? 'Efectivo' : f === 'TRANSFER' ? 'Transferencia' : 'Fiado'}
          </button>
        ))}
      </div>
    </div>
  );
}

// What a sale on credit will do, from the customer's record as the back end
// sent it: a receivable only for a customer whose record allows credit (the
// back end refuses the rest, and the limit, with its own text).
function AvisoCredito({ cliente }: { cliente: ClienteElegido | null }) {
  if (!cliente || cliente.id === 1)
    return (
      <div className="pv-caja-aviso" data-testid="aviso-credito">
        Consumidor Final no puede comprar a crédito. Seleccione arriba un cliente con crédito habilitado.
      </div>
    );
  if (!cliente.permite_credito)
    return (
      <div className="pv-caja-aviso" data-testid="aviso-credito">
        El cliente {cliente.nombre} no tiene crédito habilitado. Cobre con otra forma de pago o pida a un administrador
        que habilite el crédito en la ficha del cliente.
      </div>
    );
  return (
    <div className="pv-caja-aviso" data-testid="aviso-credito">
      Se registrará como cuenta por cobrar a {cliente.nombre}.
    </div>
  );
}
