// What the table has ordered, grouped by dish, and what it owes: the total,
// and when partial payments are held, what they cover and the balance left.
import type { PedidoDetalle } from '../../api/restaurante';
import { dinero, etiquetaCodigo, horaDe } from '../../components/formato';
import { agruparItems, insigniaGrupo, saldoDe } from './reglasRestaurante';

export function ItemsPedido({ detalle, onQuitar }: { detalle: PedidoDetalle; onQuitar: (ids: number[], nombre: string) => void }) {
  const grupos = agruparItems(detalle.items);
  return (
    <div className="rs-items" data-testid="items-pedido">
      {grupos.length === 0 ? (
        <div className="gs-vacio">Sin ítems aún. Haga clic en "+ Agregar productos".</div>
      ) : (
        grupos.map((g) => {
          const ins = insigniaGrupo(g);
          return (
            <div key={g.clave} className="rs-item" data-testid="grupo-item" data-producto={g.nombre}>
              <span className="rs-item-cant">{g.cantidad}</span>
              <div className="rs-item-cuerpo">
                <div className="rs-item-nombre">
                  {g.nombre}
                  {ins && (
                    <span className={`rs-insignia-item ${ins.clase}`} title={ins.titulo}>
                      {ins.texto}
                    </span>
                  )}
                </div>
                {g.nota && <div className="rs-item-nota">↳ {g.nota}</div>}
                <div className="gs-nota">{dinero(g.precioUnit)} c/u</div>
              </div>
              <span className="rs-item-subtotal">{dinero(g.subtotal)}</span>
              {g.quitable && (
                <button type="button" className="rs-quitar rs-toque" title="Quitar uno" aria-label={`Quitar uno de ${g.nombre}`} onClick={() => onQuitar(g.ids, g.nombre)}>
                  ×
                </button>
              )}
            </div>
          );
        })
      )}
    </div>
  );
}

// Whether partial payments are held against the order.
export const conAbonos = (d: PedidoDetalle) => d.abonos.length > 0 && d.total_abonado > 0.001;

export function TotalesPedido({ detalle: d }: { detalle: PedidoDetalle }) {
  const abonado = conAbonos(d);
  const retenidos = d.abonos.filter((a) => a.estado === 'HOLDING');
  return (
    <div className="rs-totales">
      <div className="gs-linea total">
        <span>{abonado ? 'Consumido' : 'Total'}</span>
        <b data-testid="total-pedido">{dinero(d.total)}</b>
      </div>
      {abonado && (
        <div className="rs-abonos">
          <div className="gs-linea">
            <span>Abonado (parcial)</span>
            <span>− {dinero(d.total_abonado)}</span>
          </div>
          <div className="gs-linea total">
            <span>Saldo a cobrar</span>
            <b data-testid="saldo-pedido">{dinero(saldoDe(d))}</b>
          </div>
          {retenidos.map((a) => (
            <div key={a.id} className="gs-linea rs-abono">
              <span>
                · {horaDe(a.fecha)} {etiquetaCodigo(a.forma_pago)}
                {a.banco_nombre ? ` (${a.banco_nombre})` : ''}
                {a.usuario_nombre ? ` — ${a.usuario_nombre}` : ''}
              </span>
              <span>{dinero(a.monto)}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
