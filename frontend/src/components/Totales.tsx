// The totals under a document's lines: one row per amount, the total last
// and in bold.
import type { CSSProperties, ReactNode } from 'react';
import type { Venta } from '../api/comandos.gen';
import { dinero } from './formato';

type Fila = readonly [etiqueta: ReactNode, monto: ReactNode];

// `false` among `filas` stands for a row left out (keeps the others' places).
export default function Totales({
  filas,
  total,
  clase = 'vd-totales',
  claseTotal,
  testIdTotal,
  style,
}: {
  filas: readonly (Fila | false)[];
  total: Fila;
  clase?: string;
  claseTotal?: string;
  testIdTotal?: string;
  style?: CSSProperties;
}) {
  return (
    <div className={clase} style={style}>
      {filas.map(
        (f, i) =>
          f && (
            <div key={i} className="gs-linea">
              <span>{f[0]}</span>
              <span>{f[1]}</span>
            </div>
          ),
      )}
      <div className={claseTotal ? `gs-linea gs-negrita ${claseTotal}` : 'gs-linea gs-negrita'} data-testid={testIdTotal}>
        <span>{total[0]}</span>
        <span>{total[1]}</span>
      </div>
    </div>
  );
}

// A saved sale's totals; with `conDescuento` its discount too, when it has one.
export function TotalesVenta({ v, conDescuento = false, claseTotal }: { v: Pick<Venta, 'subtotal_sin_iva' | 'subtotal_con_iva' | 'descuento' | 'iva' | 'total'>; conDescuento?: boolean; claseTotal?: string }) {
  return (
    <Totales
      filas={[
        ['Subtotal sin IVA:', dinero(v.subtotal_sin_iva)],
        ['Subtotal con IVA:', dinero(v.subtotal_con_iva)],
        conDescuento && v.descuento > 0 && ['Descuento:', <>-{dinero(v.descuento)}</>],
        ['IVA:', dinero(v.iva)],
      ]}
      total={['TOTAL:', dinero(v.total)]}
      claseTotal={claseTotal}
    />
  );
}
