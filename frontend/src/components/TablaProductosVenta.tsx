// The lines of a sale or delivery note in a dialog: product, quantity, unit
// price and subtotal. The caller says how a line's product reads and which
// lines stand out.
import type { ReactNode } from 'react';
import type { VentaDetalle } from '../api/comandos.gen';
import { dinero } from './formato';

export default function TablaProductosVenta({
  detalles,
  producto,
  resaltar,
}: {
  detalles: VentaDetalle[];
  producto: (d: VentaDetalle) => ReactNode;
  resaltar?: (d: VentaDetalle) => boolean;
}) {
  return (
    <table className="gs-tabla">
      <thead>
        <tr>
          <th>Producto</th>
          <th className="num">Cant.</th>
          <th className="num">P.Unit</th>
          <th className="num">Subtotal</th>
        </tr>
      </thead>
      <tbody>
        {detalles.map((d, i) => (
          <tr key={d.id ?? i} style={resaltar?.(d) ? { background: 'var(--danger-soft)' } : undefined}>
            <td>{producto(d)}</td>
            <td className="num">{d.cantidad}</td>
            <td className="num">{dinero(d.precio_unitario)}</td>
            <td className="num">{dinero(d.subtotal)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
