// The summary of the sales on view: the figure cards and, for an
// administrator, the charts of sales per day, best sellers and payment methods.
import type { ProductoVendido, ResumenDiario, ResumenPeriodo, VentasDelDia } from '../../api/comandos.gen';
import { FORMAS_DE_COBRO, cobradoPorForma } from '../../components/formasDeCobro';
import { diaMes, dinero, dineroOGuion, fechaDia } from '../../components/formato';
import { GraficoAnillo, GraficoBarrasH, GraficoSerie } from '../../components/Graficos';
import { Cifra } from './PiezasVentas';

interface Props {
  esAdmin: boolean;
  resumen: ResumenDiario | null;
  periodo: ResumenPeriodo | null;
  porDia: VentasDelDia[];
  masVendidos: ProductoVendido[];
}

export default function ResumenVentas({ esAdmin, resumen, periodo, porDia, masVendidos }: Props) {
  const r = periodo ?? resumen;
  return (
    <>
      {r && (
        <div className="vd-tarjetas" data-testid="resumen-ventas">
          <Cifra etiqueta="Total Ventas" valor={dinero(r.total_ventas)} clase="gs-exito" />
          <Cifra etiqueta="Num. Ventas" valor={String(r.num_ventas)} />
          {FORMAS_DE_COBRO.map((f) => (
            <Cifra key={f.campo} etiqueta={f.etiqueta} valor={dineroOGuion(r[f.campo])} />
          ))}
          {esAdmin && <Cifra etiqueta="Fiado" valor={dinero(r.total_fiado)} clase={r.total_fiado > 0 ? 'gs-advertencia' : ''} />}
          {esAdmin && r.utilidad_bruta != null && <Cifra etiqueta="Utilidad Bruta" valor={dineroOGuion(r.utilidad_bruta)} clase="gs-exito" />}
          {r.total_notas_credito > 0 && <Cifra etiqueta={`Devoluciones (${r.num_notas_credito})`} valor={`-${dinero(r.total_notas_credito)}`} clase="gs-peligro" />}
          {esAdmin && periodo && <Cifra etiqueta="Promedio/Venta" valor={dinero(periodo.promedio_por_venta)} />}
          {esAdmin && periodo && <Cifra etiqueta="Total Gastos" valor={dinero(periodo.total_gastos)} clase={periodo.total_gastos > 0 ? 'gs-peligro' : ''} />}
        </div>
      )}
      {esAdmin && (porDia.length > 1 || masVendidos.length > 0 || (r?.total_ventas ?? 0) > 0) && (
        <div className="vd-graficos">
          {porDia.length > 1 && (
            <div className="gs-tarjeta">
              <h3>Ventas por Día</h3>
              <GraficoSerie etiqueta="Ventas por Día" puntos={porDia.map((d) => ({ etiqueta: diaMes(d.fecha), valor: d.total, ayuda: `Fecha: ${fechaDia(d.fecha)}\nTotal: ${dinero(d.total)}` }))} />
            </div>
          )}
          {masVendidos.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Top Productos por Ingreso</h3>
              <GraficoBarrasH
                etiqueta="Top Productos por Ingreso"
                puntos={masVendidos.slice(0, 8).map((p) => ({
                  etiqueta: p.nombre.length > 15 ? `${p.nombre.slice(0, 15)}…` : p.nombre,
                  valor: p.total_vendido,
                  ayuda: `Ingreso: ${dinero(p.total_vendido)}\nCantidad: ${p.cantidad_total}`,
                }))}
              />
            </div>
          )}
          {r && r.total_ventas > 0 && (
            <div className="gs-tarjeta">
              <h3>Métodos de Pago</h3>
              <GraficoAnillo
                etiqueta="Métodos de Pago"
                puntos={cobradoPorForma(r)
                  .filter(([, v]) => v > 0)
                  .map(([n, v], _i, todas) => {
                    const suma = todas.reduce((a, [, x]) => a + x, 0);
                    return { etiqueta: `${n} ${Math.round((v / (suma || 1)) * 100)}%`, valor: v, ayuda: `${n}: ${dinero(v)}` };
                  })}
              />
            </div>
          )}
        </div>
      )}
    </>
  );
}
