// The cart panel at the side of the sale screen: the customer, the lines, the
// totals (with the discount the payment method earns), the payment and the
// charge key.
import { useEffect, useRef } from 'react';
import type { ClienteElegido } from '../../components/SelectorCliente';
import { dinero } from './carrito';
import LineaCarritoFila from './LineaCarritoFila';
import PanelPago, { type AjustesPanelPago } from './PanelPago';
import type { Carrito, PermisosCarrito } from './useCarrito';
import type { Pago } from './usePago';
import { cantidad } from '../../components/formato';

interface Props {
  abierto: boolean;
  carrito: Carrito;
  pago: Pago;
  permisos: PermisosCarrito;
  ajustes: AjustesPanelPago;
  cliente: ClienteElegido | null;
  onQuitarCliente: () => void;
  onElegirCliente: () => void;
  tipoDocumento: string;
  setTipoDocumento: (t: string) => void;
  puedeCobrar: boolean;
  onCobrar: () => void;
  onExacto: () => void;
  // The search field takes the focus back once a quantity is typed.
  onListo: () => void;
  // The line the last scan or tap went to: the list scrolls to show it.
  agregada: { clave: number; vez: number } | null;
}

export default function PanelCarrito(props: Props) {
  const { abierto, carrito: c, pago: p, permisos, cliente } = props;
  const { totales, descFP, total } = p;
  const items = c.carrito.reduce((s, l) => s + l.cantidad, 0);
  const lista = useRef<HTMLDivElement>(null);
  const { agregada } = props;
  useEffect(() => {
    if (!agregada) return;
    lista.current?.querySelector(`[data-clave="${agregada.clave}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [agregada]);
  return (
    <aside className={`pv-carrito${abierto ? ' abierto' : ''}`} aria-label="Carrito" aria-hidden={!abierto}>
      <div className="pv-carrito-cab">
        {cliente ? (
          <span className="pv-cliente-elegido">
            <span className="pv-cliente-nombre">{cliente.nombre}</span>
            <button type="button" className="btn-x" aria-label="Quitar cliente del carrito" onClick={props.onQuitarCliente}>
              ×
            </button>
          </span>
        ) : (
          <button type="button" className="pv-link" onClick={props.onElegirCliente}>
            Consumidor Final
          </button>
        )}
        <span className="pv-items" data-testid="items">
          Ítems: {cantidad(items)}
        </span>
      </div>
      <div className="pv-lineas" ref={lista} data-testid="lineas">
        {c.carrito.map((l) => (
          <LineaCarritoFila
            key={l.clave}
            linea={l}
            precioEditable={permisos.puedeManual || permisos.puedeListas}
            puedeDescontar={permisos.puedeDescontar}
            pendientes={c.edicionesPendientes.current}
            onEditor={() => c.abrirEditor(l)}
            onCambioLote={() => void c.abrirCambioLote(l)}
            onPrecio={() => void c.abrirPrecio(l)}
            onDescuento={() => void c.abrirDescuento(l)}
            onCantidad={(n) => c.cambiarCantidad(l.clave, n)}
            onQuitar={() => c.quitar(l.clave)}
            onListo={props.onListo}
          />
        ))}
      </div>

      <div className="pv-totales">
        <div className="pv-fila pv-fila-doble">
          <span>
            Subtotal: <b data-testid="subtotal">{dinero(totales.subtotal)}</b>
          </span>
          {totales.iva > 0 && (
            <span>
              IVA: <b data-testid="iva">{dinero(totales.iva)}</b>
            </span>
          )}
        </div>
        {descFP && (
          <>
            <div className="pv-fila tenue">
              <span>Total bruto:</span>
              <s data-testid="total-bruto">{dinero(totales.bruto)}</s>
            </div>
            <div className="pv-fila exito">
              <span>✨ {descFP.etiqueta}</span>
              <span>-{dinero(descFP.monto)}</span>
            </div>
          </>
        )}
        <div className={`pv-total${descFP ? ' con-descuento' : ''}`}>
          <span>TOTAL:</span>
          <span data-testid="total">{dinero(total)}</span>
        </div>
      </div>

      <PanelPago
        pago={p}
        ajustes={props.ajustes}
        cliente={cliente}
        carritoVacio={c.carrito.length === 0}
        tipoDocumento={props.tipoDocumento}
        setTipoDocumento={props.setTipoDocumento}
        onCobrar={props.onCobrar}
        onExacto={props.onExacto}
      />
      <div className="pv-carrito-pie">
        <button type="button" className="pv-cobrar" data-action="cobrar" disabled={!props.puedeCobrar} onClick={props.onCobrar}>
          <span>{p.mixto ? 'Cobrar mixto' : p.credito ? 'Crédito' : 'Cobrar'}</span>
          <span className="pv-cobrar-total">{dinero(total)}</span>
          <kbd>F9</kbd>
        </button>
      </div>
    </aside>
  );
}
