// One figure of a row of figures (gs-cifras): a label over a value, in an
// optional colour, with optional lines under the value.
import type { ReactNode } from 'react';

export default function Cifra({
  color,
  etiqueta,
  claseValor,
  pie,
  children,
}: {
  color?: string;
  etiqueta: ReactNode;
  claseValor?: string;
  pie?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className={color ? `gs-cifra ${color}` : 'gs-cifra'}>
      <div className="etiqueta">{etiqueta}</div>
      <div className={claseValor ? `valor ${claseValor}` : 'valor'}>{children}</div>
      {pie}
    </div>
  );
}
