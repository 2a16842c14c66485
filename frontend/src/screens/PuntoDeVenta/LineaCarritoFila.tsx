// One line of the cart: its name (which opens the line's editor), batch,
// combo contents, price, VAT, discount, quantity, amount and removal.
import { useEffect, useRef, useState } from 'react';
import { dinero, importeLinea, type LineaCarrito } from './carrito';
import type { ResultadoEdicion } from './useCarrito';
import { cantidad } from '../../components/formato';

interface Props {
  linea: LineaCarrito;
  // The price opens a dialog for whoever may change it (or after a PIN).
  precioEditable: boolean;
  // The VAT of a line is chosen only by whoever may change its price.
  puedeDescontar: boolean;
  pendientes: Map<number, () => ResultadoEdicion>;
  onEditor: () => void;
  onCambioLote: () => void;
  onPrecio: () => void;
  onDescuento: () => void;
  onCantidad: (n: number) => boolean;
  onQuitar: () => void;
  onListo: () => void;
}

export default function LineaCarritoFila({ linea: l, precioEditable, puedeDescontar, pendientes, onEditor, onCambioLote, onPrecio, onDescuento, onCantidad, onQuitar, onListo }: Props) {
  const dias = l.lote_dias_restantes ?? 99;
  return (
    <div className="pv-linea" data-producto={l.producto_id} data-clave={l.clave} data-testid="linea">
      <div className="pv-linea-principal">
        <button
          type="button"
          className="pv-linea-nombre"
          title={`${l.nombre}${l.unidad_nombre ? ` — ${l.unidad_nombre} (×${l.factor_unidad})` : ''}\nHaga clic para agregar información adicional`}
          onClick={onEditor}
        >
          {l.nombre}
        </button>
        {l.factor_unidad !== null && (
          <span className="pv-tag gris" title={`Presentación: ${l.unidad_nombre} = ${l.factor_unidad} unidades base`}>
            ×{l.factor_unidad}
          </span>
        )}
      </div>
      {l.lote_id !== null && (
        <button type="button" className={`pv-chip-lote ${dias < 0 ? 'peligro' : dias <= 7 ? 'aviso' : 'exito'}`} title="Haga clic para cambiar de lote" onClick={onCambioLote}>
          🕐 Lote {l.lote_numero || `#${l.lote_id}`} ·{' '}
          {l.lote_dias_restantes !== null && (l.lote_dias_restantes < 0 ? `Vencido (${-l.lote_dias_restantes}d)` : `Vence en ${l.lote_dias_restantes}d`)} <u>cambiar</u>
        </button>
      )}
      {l.series?.length ? <div className="pv-linea-info" data-testid="series-linea">N.º de serie: {l.series.join(', ')}</div> : null}
      {l.info_adicional && <div className="pv-linea-info">{l.info_adicional}</div>}
      {l.combo_seleccion?.map((s, i) => (
        <div key={i} className="pv-linea-combo">
          🍽 {s.nombre || `Producto #${s.producto_hijo_id}`} × {s.cantidad}
        </div>
      ))}
      {l.combo_componentes_fijos && l.combo_componentes_fijos.length > 0 && (
        <div className="pv-linea-combo">
          🎁 Incluye:
          {l.combo_componentes_fijos.map((k, i) => (
            <div key={i}>
              + {k.hijo_nombre} × {cantidad(k.cantidad * l.cantidad, 2)}
            </div>
          ))}
        </div>
      )}
      <div className="pv-linea-controles">
        <button type="button" className={`pv-linea-precio${precioEditable ? ' editable' : ''}`} title="Haga clic para cambiar precio o lista de precios" onClick={onPrecio}>
          {dinero(l.precio_unitario)}
        </button>
        <span className="pv-linea-iva" title="El IVA de la línea es el del producto">
          {l.iva_porcentaje}%
        </span>
        <button
          type="button"
          className={`pv-linea-desc${l.descuento > 0 ? ' activo' : ''}`}
          title={
            puedeDescontar
              ? l.descuento > 0
                ? `Descuento aplicado: ${dinero(l.descuento)}`
                : 'Aplicar descuento'
              : 'Sin permiso para aplicar descuentos (requiere PIN admin)'
          }
          onClick={onDescuento}
        >
          %
        </button>
        <div className="pv-cantidad">
          <button type="button" aria-label="Menos" onClick={() => onCantidad(l.cantidad - 1)}>
            -
          </button>
          <CampoCantidad clave={l.clave} valor={l.cantidad} nombre={l.nombre} pendientes={pendientes} onCambiar={onCantidad} onListo={onListo} />
          <button type="button" aria-label="Más" onClick={() => onCantidad(l.cantidad + 1)}>
            +
          </button>
        </div>
        <ImporteLinea linea={l} />
        <button type="button" className="pv-linea-quitar" title="Eliminar" aria-label={`Eliminar ${l.nombre}`} onClick={onQuitar}>
          ×
        </button>
      </div>
    </div>
  );
}
// The quantity of a line, typed: Enter or leaving the field applies it. While
// a typed quantity waits to be applied, the field leaves its way of applying
// it in `pendientes`, so that charging the sale applies it first (F9 and F8
// do not take the focus away from the field).
function CampoCantidad({
  clave,
  valor,
  nombre,
  pendientes,
  onCambiar,
  onListo,
}: {
  clave: number;
  valor: number;
  nombre: string;
  pendientes: Map<number, () => ResultadoEdicion>;
  onCambiar: (n: number) => boolean;
  onListo: () => void;
}) {
  const [texto, setTextoEstado] = useState<string | null>(null);
  const textoRef = useRef<string | null>(null);
  const setTexto = (t: string | null) => {
    textoRef.current = t;
    setTextoEstado(t);
  };
  const aplicar = (): ResultadoEdicion => {
    const t = textoRef.current;
    if (t === null) return 'aplicada';
    setTexto(null);
    const n = Number.parseFloat(t.replace(',', '.'));
    if (!Number.isFinite(n)) return 'rechazada';
    if (n === valor) return 'aplicada';
    return onCambiar(n) ? 'aplicada' : 'rechazada';
  };
  const aplicarRef = useRef(aplicar);
  aplicarRef.current = aplicar;
  useEffect(() => {
    if (texto === null) {
      pendientes.delete(clave);
      return;
    }
    pendientes.set(clave, () => aplicarRef.current());
    return () => {
      pendientes.delete(clave);
    };
  }, [texto, clave, pendientes]);
  return (
    <input
      className="pv-cantidad-campo"
      inputMode="decimal"
      aria-label={`Cantidad de ${nombre}`}
      value={texto ?? String(valor)}
      onFocus={(e) => e.target.select()}
      onChange={(e) => setTexto(e.target.value)}
      onBlur={() => void aplicar()}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          aplicar();
          onListo();
        } else if (e.key === 'Escape') {
          setTexto(null);
          onListo();
        }
      }}
    />
  );
}

// A line's amount: what it adds to the sale. When that differs from quantity
// × price (a price with VAT goes out as a base and a VAT each rounded to the
// cent) the line says so on hover.
function ImporteLinea({ linea }: { linea: LineaCarrito }) {
  const importe = importeLinea(linea);
  const bruto = linea.subtotal;
  const difiere = Math.abs(importe - bruto) >= 0.005;
  return (
    <span
      className={`pv-linea-subtotal${difiere ? ' ajustado' : ''}`}
      data-testid="importe-linea"
      title={
        difiere
          ? `${linea.cantidad} × ${dinero(linea.precio_unitario)}${linea.descuento > 0 ? ` − ${dinero(linea.descuento)}` : ''} = ${dinero(bruto)}. Se registra como base sin IVA más IVA, cada uno redondeado al centavo: ${dinero(importe)}.`
          : undefined
      }
    >
      {dinero(importe)}
    </span>
  );
}

