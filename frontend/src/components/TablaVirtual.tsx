// A table whose rows are drawn only while they are in view, for lists of
// tens of thousands of rows: a fixed row height, a scrolling body and a few
// rows drawn beyond each edge. Columns are a CSS grid template.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import './TablaVirtual.css';

export interface ColumnaVirtual<T> {
  clave: string;
  titulo: ReactNode;
  // The column's track in the grid template ("120px", "1fr", "minmax(…)").
  ancho: string;
  alinear?: 'izquierda' | 'derecha' | 'centro';
  celda: (fila: T) => ReactNode;
}

interface Props<T> {
  filas: readonly T[];
  columnas: readonly ColumnaVirtual<T>[];
  claveFila: (fila: T) => string | number;
  altoFila?: number;
  // The body's height; the table fills its container when omitted.
  alto?: number | string;
  vacio?: ReactNode;
  claseFila?: (fila: T) => string | undefined;
  etiqueta?: string;
  // A click on a row (controls inside a cell stop their own clicks).
  alPulsarFila?: (fila: T) => void;
  tituloFila?: string;
}

const MARGEN_FILAS = 8;

export default function TablaVirtual<T>({
  filas,
  columnas,
  claveFila,
  altoFila = 44,
  alto = '100%',
  vacio,
  claseFila,
  etiqueta,
  alPulsarFila,
  tituloFila,
}: Props<T>) {
  const cuerpo = useRef<HTMLDivElement>(null);
  const [scroll, setScroll] = useState(0);
  const [visible, setVisible] = useState(600);
  const plantilla = columnas.map((c) => c.ancho).join(' ');

  useEffect(() => {
    const el = cuerpo.current;
    if (!el) return;
    const medir = () => setVisible(el.clientHeight || 600);
    medir();
    const obs = new ResizeObserver(medir);
    obs.observe(el);
    return () => obs.disconnect();
  }, []);

  // A new list starts at its top.
  useEffect(() => {
    if (cuerpo.current) cuerpo.current.scrollTop = 0;
    setScroll(0);
  }, [filas]);

  const desde = Math.max(0, Math.floor(scroll / altoFila) - MARGEN_FILAS);
  const hasta = Math.min(filas.length, Math.ceil((scroll + visible) / altoFila) + MARGEN_FILAS);
  const tramo = filas.slice(desde, hasta);

  return (
    <div className="tv" role="table" aria-label={etiqueta} aria-rowcount={filas.length + 1} style={{ height: alto }}>
      <div className="tv-cabecera" role="row" style={{ gridTemplateColumns: plantilla }}>
        {columnas.map((c) => (
          <div key={c.clave} role="columnheader" className={`tv-celda tv-${c.alinear ?? 'izquierda'}`}>
            {c.titulo}
          </div>
        ))}
      </div>
      <div className="tv-cuerpo" ref={cuerpo} onScroll={(e) => setScroll(e.currentTarget.scrollTop)} role="rowgroup">
        {filas.length === 0 ? (
          <div className="tv-vacio">{vacio}</div>
        ) : (
          <div style={{ height: filas.length * altoFila, position: 'relative' }}>
            {tramo.map((f, i) => (
              <div
                key={claveFila(f)}
                role="row"
                aria-rowindex={desde + i + 2}
                className={`tv-fila ${claseFila?.(f) ?? ''}`}
                onClick={alPulsarFila ? () => alPulsarFila(f) : undefined}
                title={tituloFila}
                style={{ gridTemplateColumns: plantilla, height: altoFila, transform: `translateY(${(desde + i) * altoFila}px)` }}
              >
                {columnas.map((c) => (
                  <div key={c.clave} role="cell" className={`tv-celda tv-${c.alinear ?? 'izquierda'}`}>
                    {c.celda(f)}
                  </div>
                ))}
              </div>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
