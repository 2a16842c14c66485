// The totals under a document's lines: a label and its amount a row, the last
// row being the grand total, which the caller marks with `claseTotal`.
import type { CSSProperties } from 'react';
import { dinero } from './formato';

export interface Importe {
  etiqueta: string;
  monto: number;
  testId?: string;
}

export default function LineasTotales({
  importes,
  clase,
  claseTotal,
  style,
}: {
  importes: Importe[];
  clase: string;
  claseTotal: string;
  style?: CSSProperties;
}) {
  return (
    <div className={clase} style={style}>
      {importes.map((x, i) => (
        <div key={x.etiqueta} className={i === importes.length - 1 ? `gs-linea ${claseTotal}` : 'gs-linea'}>
          <span>{x.etiqueta}</span>
          <span data-testid={x.testId}>{dinero(x.monto)}</span>
        </div>
      ))}
    </div>
  );
}
