// Small SVG charts for the back-office figures: a line or vertical bars over
// labelled points, horizontal bars and a ring. Each point carries its own
// tooltip text (the SVG <title>).
export interface Punto {
  etiqueta: string;
  valor: number;
  ayuda?: string;
}

const ANCHO = 400;

export function GraficoSerie({ puntos, alto = 200, tipo = 'linea', etiqueta }: { puntos: Punto[]; alto?: number; tipo?: 'linea' | 'barras'; etiqueta: string }) {
  const max = Math.max(1, ...puntos.map((p) => p.valor));
  const izq = 44;
  const abajo = 22;
  const h = alto - abajo - 8;
  const paso = puntos.length > 0 ? (ANCHO - izq - 8) / puntos.length : 0;
  const x = (i: number) => izq + paso * i + paso / 2;
  const y = (v: number) => 8 + h - (v / max) * h;
  return (
    <svg viewBox={`0 0 ${ANCHO} ${alto}`} width="100%" height={alto} role="img" aria-label={etiqueta} className="grafico">
      {[0, 0.5, 1].map((f) => (
        <g key={f}>
          <line x1={izq} x2={ANCHO - 8} y1={y(max * f)} y2={y(max * f)} stroke="var(--border)" />
          <text x={izq - 4} y={y(max * f) + 4} fontSize="10" textAnchor="end" fill="var(--text-3)">
            ${Math.round(max * f)}
          </text>
        </g>
      ))}
      {tipo === 'linea' && puntos.length > 1 && (
        <polyline fill="none" stroke="var(--primary)" strokeWidth="2" points={puntos.map((p, i) => `${x(i)},${y(p.valor)}`).join(' ')} />
      )}
      {puntos.map((p, i) => (
        <g key={i}>
          {tipo === 'barras' ? (
            <rect x={x(i) - paso * 0.35} width={paso * 0.7} y={y(p.valor)} height={8 + h - y(p.valor)} fill="var(--primary)" rx="3">
              <title>{p.ayuda}</title>
            </rect>
          ) : (
            <circle cx={x(i)} cy={y(p.valor)} r="4" fill="var(--primary)">
              <title>{p.ayuda}</title>
            </circle>
          )}
          <text x={x(i)} y={alto - 6} fontSize="10" textAnchor="middle" fill="var(--text-3)">
            {p.etiqueta}
          </text>
        </g>
      ))}
    </svg>
  );
}

export function GraficoBarrasH({ puntos, alto = 200, etiqueta }: { puntos: Punto[]; alto?: number; etiqueta: string }) {
  const max = Math.max(1, ...puntos.map((p) => p.valor));
  const fila = puntos.length > 0 ? alto / puntos.length : 0;
  const izq = 110;
  return (
    <svg viewBox={`0 0 ${ANCHO} ${alto}`} width="100%" height={alto} role="img" aria-label={etiqueta} className="grafico">
      {puntos.map((p, i) => (
        <g key={i}>
          <text x={izq - 6} y={fila * i + fila / 2 + 4} fontSize="11" textAnchor="end" fill="var(--text-2)">
            {p.etiqueta}
          </text>
          <rect x={izq} y={fila * i + fila * 0.15} height={fila * 0.7} width={((ANCHO - izq - 8) * p.valor) / max} fill="var(--primary)" rx="3">
            <title>{p.ayuda}</title>
          </rect>
        </g>
      ))}
    </svg>
  );
}

const COLORES_ANILLO = ['var(--success)', 'var(--primary)', 'var(--warning)', '#8b5cf6'];

export function GraficoAnillo({ puntos, alto = 200, etiqueta }: { puntos: Punto[]; alto?: number; etiqueta: string }) {
  const total = puntos.reduce((s, p) => s + p.valor, 0);
  const r = alto / 2 - 10;
  const cx = alto / 2;
  let angulo = -Math.PI / 2;
  return (
    <svg viewBox={`0 0 ${ANCHO} ${alto}`} width="100%" height={alto} role="img" aria-label={etiqueta} className="grafico">
      {puntos.map((p, i) => {
        const a = total > 0 ? (p.valor / total) * Math.PI * 2 : 0;
        const desde = angulo;
        angulo += a;
        const grande = a > Math.PI ? 1 : 0;
        const punto = (t: number) => `${cx + r * Math.cos(t)},${cx + r * Math.sin(t)}`;
        const d = a >= Math.PI * 2 - 1e-6 ? `M ${cx - r},${cx} a ${r},${r} 0 1,0 ${2 * r},0 a ${r},${r} 0 1,0 ${-2 * r},0` : `M ${punto(desde)} A ${r},${r} 0 ${grande} 1 ${punto(angulo)}`;
        return (
          <g key={i}>
            <path d={d} fill="none" stroke={COLORES_ANILLO[i % COLORES_ANILLO.length]} strokeWidth="28">
              <title>{p.ayuda}</title>
            </path>
            <rect x={alto + 20} y={20 + i * 24} width="12" height="12" fill={COLORES_ANILLO[i % COLORES_ANILLO.length]} />
            <text x={alto + 38} y={31 + i * 24} fontSize="12" fill="var(--text-2)">
              {p.etiqueta}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
