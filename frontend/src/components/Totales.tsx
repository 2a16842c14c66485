// The totals under a document's lines: one row per amount, the total last
// and in bold.
import type { CSSProperties, ReactNode } from 'react';
import { dinero } from './formato';
import { filasTotalesVenta, type ConceptoTotal, type ImportesVenta } from './totalesVenta';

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

// A saved sale's totals; with `conDescuento` its discount too, when it has
// one, laid out so that the rows add up to the total (filasTotalesVenta).
export function TotalesVenta({
  v,
  lineas = [],
  conDescuento = false,
  claseTotal,
}: {
  v: ImportesVenta;
  lineas?: readonly { subtotal?: number }[];
  conDescuento?: boolean;
  claseTotal?: string;
}) {
  const etiqueta: Record<ConceptoTotal, string> = {
    subtotal: 'Subtotal:',
    descuento: 'Descuento:',
    base0: 'Subtotal sin IVA:',
    baseIva: 'Subtotal con IVA:',
    iva: 'IVA:',
  };
  const subtotalLineas = lineas.reduce((s, l) => s + (l.subtotal ?? 0), 0);
  const filas = conDescuento ? filasTotalesVenta(v, subtotalLineas) : filasTotalesVenta({ ...v, descuento: 0 }, subtotalLineas);
  return (
    <Totales
      filas={filas.map((f) => [etiqueta[f.concepto], f.concepto === 'descuento' ? <>-{dinero(f.valor)}</> : dinero(f.valor)] as const)}
      total={['TOTAL:', dinero(v.total)]}
      claseTotal={claseTotal}
    />
  );
}
