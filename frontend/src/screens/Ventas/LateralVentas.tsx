// The side panel of the sales screen: the credit notes of the day, the best
// sellers and the products low in stock.
import type { AlertasStockBajo, NotaCredito, ProductoVendido } from '../../api/comandos.gen';
import { cantidad, dinero } from '../../components/formato';
import { NotaLateral } from './NotasCredito';

interface Props {
  esAdmin: boolean;
  rango: boolean;
  ncsDia: NotaCredito[];
  masVendidos: ProductoVendido[];
  stockBajo: AlertasStockBajo | null;
  onCambio: () => void;
}

export default function LateralVentas({ esAdmin, rango, ncsDia, masVendidos, stockBajo, onCambio }: Props) {
  return (
    <aside className="vd-lateral">
      {ncsDia.length > 0 && (
        <div className="gs-tarjeta" data-testid="notas-credito-dia">
          <h3>Notas de Crédito ({ncsDia.length})</h3>
          {ncsDia.map((n) => (
            <NotaLateral key={n.id} n={n} onCambio={onCambio} />
          ))}
        </div>
      )}
      {esAdmin && masVendidos.length > 0 && (
        <div className="gs-tarjeta">
          <h3>Más Vendidos{rango ? '' : ' Hoy'}</h3>
          {masVendidos.map((p) => (
            <div key={p.nombre} className="gs-linea">
              <span>{p.nombre}</span>
              <span>
                <strong>{p.cantidad_total}</strong> {dinero(p.total_vendido)}
              </span>
            </div>
          ))}
        </div>
      )}
      {esAdmin && stockBajo !== null && stockBajo.total > 0 && (
        <div className="gs-tarjeta">
          <h3>Stock Bajo ({cantidad(stockBajo.total)})</h3>
          {stockBajo.primeros.slice(0, 8).map((p) => (
            <div key={p.id} className="gs-linea">
              <span>{p.nombre}</span>
              <span className={p.stock_actual <= 0 ? 'gs-negrita gs-peligro' : ''}>
                {p.stock_actual} / {p.stock_minimo}
              </span>
            </div>
          ))}
        </div>
      )}
    </aside>
  );
}
