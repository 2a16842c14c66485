// The start screen's sales: today's figures against yesterday, the last
// seven days, the day's best sellers and its last sales.
import type { ProductoVendido, ResumenDiario, VentaReciente, VentasDelDia } from '../../api/comandos.gen';
import { diaMes, dinero, fechaDia, redondearCentavos } from '../../components/formato';
import { GraficoSerie } from '../../components/Graficos';
import { FORMAS_DE_COBRO } from '../../components/formasDeCobro';
import { cambioPorcentual, textoSinAyer } from './reglasDashboard';

export function CifrasHoy({ hoy, ayer, porCobrar }: { hoy: ResumenDiario | null; ayer: ResumenDiario | null; porCobrar: number }) {
  const total = hoy?.total_ventas ?? 0;
  const num = hoy?.num_ventas ?? 0;
  const cambioHero = ayer && ayer.total_ventas > 0 ? cambioPorcentual(total, ayer.total_ventas).porcentaje : null;
  return (
    <div className="db-fila">
      <div className="gs-tarjeta db-hero" data-testid="ventas-hoy">
        <div className="gs-nota">Ventas hoy</div>
        <div className="db-grande" data-testid="total-hoy">
          {dinero(total)}
          {cambioHero !== null && (
            <span className={`db-pildora ${cambioHero >= 0 ? 'gs-exito' : 'gs-peligro'}`}>
              {cambioHero >= 0 ? '↑' : '↓'} {Math.round(Math.abs(cambioHero))}%
            </span>
          )}
        </div>
        <div className="gs-secundario" data-testid="transacciones-hoy">
          {num} transacc.
          {num > 0 && ` · ticket promedio ${dinero(total / num)}`}
          {(hoy?.utilidad_bruta ?? 0) > 0 && ` · utilidad ${dinero(hoy?.utilidad_bruta)}`}
        </div>
      </div>
      {FORMAS_DE_COBRO.map((f) => (
        <CifraComparada key={f.campo} etiqueta={f.etiqueta} hoy={hoy?.[f.campo] ?? 0} ayer={ayer?.[f.campo] ?? 0} />
      ))}
      <div className="gs-tarjeta" data-testid="cifra-Por cobrar">
        <div className="gs-nota">Por cobrar</div>
        <div className={`vd-valor ${porCobrar > 0 ? 'gs-advertencia' : ''}`}>{dinero(porCobrar)}</div>
      </div>
    </div>
  );
}

function CifraComparada({ etiqueta, hoy, ayer }: { etiqueta: string; hoy: number; ayer: number }) {
  const { cambio, porcentaje } = cambioPorcentual(hoy, ayer);
  return (
    <div className="gs-tarjeta" data-testid={`cifra-${etiqueta}`}>
      <div className="gs-nota">{etiqueta}</div>
      <div className="vd-valor">{dinero(hoy)}</div>
      <div className={cambio > 0 ? 'gs-exito' : cambio < 0 ? 'gs-peligro' : 'gs-secundario'}>
        {porcentaje === null ? textoSinAyer : `${cambio > 0 ? '↑' : cambio < 0 ? '↓' : '='} ${Math.round(Math.abs(porcentaje))}% vs ayer`}
      </div>
    </div>
  );
}

export function VentasSemana({ dias }: { dias: VentasDelDia[] }) {
  return (
    <div className="gs-tarjeta">
      <h3>Ventas: últimos 7 días</h3>
      {dias.length === 0 ? (
        <p className="gs-vacio">Sin datos de ventas</p>
      ) : (
        <GraficoSerie
          tipo="barras"
          etiqueta="Ventas: últimos 7 días"
          puntos={dias.map((d) => ({ etiqueta: diaMes(d.fecha), valor: redondearCentavos(d.total), ayuda: `Fecha: ${fechaDia(d.fecha)}\nTotal: ${dinero(d.total)}` }))}
        />
      )}
    </div>
  );
}

export function TopProductos({ top }: { top: ProductoVendido[] }) {
  return (
    <div className="gs-tarjeta" data-testid="top-productos">
      <h3>Top 10 Productos del Día</h3>
      {top.length === 0 ? (
        <p className="gs-vacio">Sin ventas hoy</p>
      ) : (
        top.map((p) => (
          <div key={p.nombre} className="db-top">
            <div className="gs-linea">
              <span>{p.nombre}</span>
              <strong>{dinero(p.total_vendido)}</strong>
            </div>
            <div className="db-barra">
              <div style={{ width: `${(p.total_vendido / (top[0].total_vendido || 1)) * 100}%` }} />
            </div>
            <div className="gs-nota">{p.cantidad_total} uds</div>
          </div>
        ))
      )}
    </div>
  );
}

export function UltimasVentas({ ultimas }: { ultimas: VentaReciente[] }) {
  return (
    <div className="gs-tarjeta" data-testid="ultimas-ventas">
      <h3>Últimas ventas del día</h3>
      {ultimas.length === 0 ? (
        <p className="gs-vacio">Sin ventas hoy</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Hora</th>
              <th>Cliente</th>
              <th className="num">Total</th>
              <th>Pago</th>
            </tr>
          </thead>
          <tbody>
            {ultimas.map((v) => (
              <tr key={v.id}>
                <td>{v.hora}</td>
                <td>{v.cliente_nombre}</td>
                <td className="num">{dinero(v.total)}</td>
                <td>
                  <InsigniaPago forma={v.forma_pago} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function InsigniaPago({ forma }: { forma: string }) {
  const f = (forma ?? '').toUpperCase();
  if (f === 'EFECTIVO') return <span className="gs-insignia verde">Efectivo</span>;
  if (f === 'TRANSFER' || f === 'TRANSFERENCIA') return <span className="gs-insignia azul">Transferencia</span>;
  const t = f === 'TARJETA' ? 'Tarjeta' : f === 'CHEQUE' ? 'Cheque' : f === 'MIXTO' ? 'Mixto' : 'Fiado';
  return <span className="gs-insignia ambar">{t}</span>;
}
