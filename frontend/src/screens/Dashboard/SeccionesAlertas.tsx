// What needs attention on the start screen: overdue supplier payments and
// products out of or low on stock, the day's alerts with the drawer, the
// stock levels and what customers owe.
import type { AlertasStockBajo, AlertaPagosVencidos, CajaAbierta, ClaseStockBajo, ResumenDeudor, StockBajo } from '../../api/comandos.gen';
import { cantidad, dinero } from '../../components/formato';
import { navegar } from '../../store';
import type { Alerta } from './reglasDashboard';

// The list of products opens filtered on the stock shown here.
function irStock(filtro: string) {
  sessionStorage.setItem('productos_filtro_stock', filtro);
  navegar('/productos');
}

// A class of low stock: its first products and how many more it holds.
function TarjetaStock({ titulo, ayuda, filtro, clase, cifra }: { titulo: string; ayuda: string; filtro: string; clase: ClaseStockBajo; cifra: (p: StockBajo) => string }) {
  return (
    <div className="gs-tarjeta db-alerta">
      <button type="button" className="btn btn-fantasma" title={ayuda} onClick={() => irStock(filtro)}>
        {titulo}
      </button>
      {clase.primeros.slice(0, 3).map((p) => (
        <div key={p.id} className="gs-linea">
          <span>{p.nombre}</span>
          <span>{cifra(p)}</span>
        </div>
      ))}
      {clase.total > 3 && (
        <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => irStock(filtro)}>
          y {clase.total - 3} más...
        </button>
      )}
    </div>
  );
}

export function TarjetasAlerta({ vencidos, stock, verCompras, verStock }: { vencidos: AlertaPagosVencidos; stock: AlertasStockBajo; verCompras: boolean; verStock: boolean }) {
  const { sin_stock: sinStock, bajo: bajos } = stock;
  if (!((verCompras && vencidos.total > 0) || (verStock && stock.total > 0))) return null;
  return (
    <div className="db-fila">
      {verCompras && vencidos.total > 0 && (
        <div className="gs-tarjeta db-alerta">
          <h3 className="gs-peligro">Pagos Vencidos ({cantidad(vencidos.total)})</h3>
          {vencidos.pagos.slice(0, 3).map((p) => (
            <div key={p.id} className="gs-linea">
              <span>{p.proveedor_nombre}</span>
              <span>
                {dinero(p.saldo)} — {Math.floor(p.dias_vencido)} días
              </span>
            </div>
          ))}
          {vencidos.total > 3 && <div className="gs-nota">y {vencidos.total - 3} más...</div>}
        </div>
      )}
      {verStock && sinStock.total > 0 && (
        <TarjetaStock
          titulo={`⛔ Sin stock (${cantidad(sinStock.total)}) ver / exportar →`}
          ayuda="Ver y exportar los productos sin stock"
          filtro="SIN_STOCK"
          clase={sinStock}
          cifra={(p) => `${p.stock_actual}`}
        />
      )}
      {verStock && bajos.total > 0 && (
        <TarjetaStock
          titulo={`⚠ Stock bajo (${cantidad(bajos.total)}) ver / exportar →`}
          ayuda="Ver y exportar los productos con stock bajo"
          filtro="STOCK_BAJO"
          clase={bajos}
          cifra={(p) => `${p.stock_actual} / ${p.stock_minimo}`}
        />
      )}
    </div>
  );
}

export function Atencion({ alertas, caja, onTransferencias }: { alertas: Alerta[]; caja: CajaAbierta | null; onTransferencias: () => void }) {
  return (
    <div className="gs-tarjeta">
      <h3>
        🔔 Atención {alertas.length > 0 && <span className="gs-insignia roja">{`${alertas.length} ítem${alertas.length > 1 ? 's' : ''}`}</span>}
      </h3>
      {alertas.length === 0 ? (
        <p className="gs-vacio">
          ✨ <strong>Todo al día</strong> Sin alertas pendientes
        </p>
      ) : (
        alertas.map((a) => (
          <button
            key={a.texto}
            type="button"
            className="btn btn-fantasma db-alerta-linea"
            onClick={() => (a.destino === null ? onTransferencias() : navegar(a.destino))}
          >
            {a.icono} {a.texto}
          </button>
        ))
      )}
      <button type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => navegar('/caja')}>
        {caja ? (
          <>
            {/* The session's sales in every form of payment, not what the drawer holds: said as such. */}
            💰 Caja abierta · {caja.usuario} · <span title="Ventas de la sesión en todas las formas de pago (efectivo, tarjeta, crédito…)">ventas de la sesión {dinero(caja.monto_ventas)}</span>
          </>
        ) : (
          <>⚠ Caja cerrada Abrir →</>
        )}
      </button>
    </div>
  );
}

export function NivelesStock({ stock }: { stock: AlertasStockBajo }) {
  const sinStock = stock.sin_stock.total;
  const bajos = stock.bajo.total;
  return (
    <div className="gs-tarjeta">
      <h3>
        📦 Stock Bajo {sinStock > 0 && <span className="gs-insignia roja">🔴 {sinStock} sin stock</span>}
        {bajos > 0 && <span className="gs-insignia ambar">{`🟠 ${bajos} crítico${bajos > 1 ? 's' : ''}`}</span>}
      </h3>
      {stock.total === 0 ? (
        <p className="gs-vacio">
          ✨ <strong>Stock OK</strong> Todos los productos con stock suficiente
        </p>
      ) : (
        <>
          {stock.primeros.slice(0, 8).map((p) => {
            const pct = p.stock_minimo > 0 ? Math.min(100, (p.stock_actual / p.stock_minimo) * 100) : 0;
            const ancho = p.stock_actual <= 0 ? 0 : Math.max(4, pct);
            const color = p.stock_actual <= 0 ? 'var(--danger)' : pct < 50 ? 'var(--warning)' : 'var(--success)';
            return (
              <div key={p.id} className="db-top">
                <div className="gs-linea">
                  <span>{p.nombre}</span>
                  <span>
                    {p.stock_actual} / {p.stock_minimo}
                  </span>
                </div>
                <div className="db-barra">
                  <div style={{ width: `${ancho}%`, background: color }} />
                </div>
              </div>
            );
          })}
          {stock.total > 8 && (
            <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => navegar('/inventario')}>
              Ver los {stock.total - 8} restantes →
            </button>
          )}
        </>
      )}
    </div>
  );
}

export function Deudores({ deudores }: { deudores: ResumenDeudor[] }) {
  return (
    <div className={`gs-tarjeta ${deudores.length > 0 ? 'db-tinte' : ''}`}>
      <h3>Cuentas por Cobrar ({deudores.length})</h3>
      {deudores.length === 0 ? (
        <p className="gs-vacio">No hay cuentas pendientes</p>
      ) : (
        deudores.slice(0, 7).map((d) => (
          <div key={d.cliente_id} className="gs-linea">
            <span>
              {d.cliente_nombre} <span className="gs-nota">{d.num_cuentas === 1 ? '1 cuenta' : `${d.num_cuentas} cuentas`}</span>
            </span>
            <strong>{dinero(d.total_deuda)}</strong>
          </div>
        ))
      )}
    </div>
  );
}
