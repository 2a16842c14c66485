// The back-office charts, drawn by the chart library: a line or vertical bars
// over labelled points, horizontal bars, a ring and a pie. Each point carries
// its own tooltip text; without one the tooltip shows the value as money.
import { Bar, BarChart, CartesianGrid, Cell, Line, LineChart, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import type { ReactElement } from 'react';
import { dinero, dineroEntero } from './formato';
import './Graficos.css';

export interface Punto {
  etiqueta: string;
  valor: number;
  ayuda?: string;
}

// The colours that bars and slices take in turn.
export const COLORES_GRAFICO = ['#3b82f6', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#06b6d4', '#ec4899', '#84cc16'];

interface Comunes {
  puntos: Punto[];
  alto?: number;
  // The chart's accessible name.
  etiqueta: string;
  // Colours taken in turn by bars or slices; one colour paints them all.
  colores?: string[];
  // The value axis's and default tooltip's text of a value.
  formatoValor?: (v: number) => string;
  // The name of the series in the tooltip.
  nombreSerie?: string;
}

function esPunto(v: unknown): v is Punto {
  return v !== null && typeof v === 'object' && 'etiqueta' in v && 'valor' in v;
}


// The tooltip: the point's own text when it has one, otherwise the series name and the value.
function Ayuda({ active, payload, nombre, formato }: { active?: boolean; payload?: readonly { payload?: unknown; value?: unknown }[]; nombre?: string; formato: (v: number) => string }) {
  if (!active || !payload || payload.length === 0) return null;
  const p = payload[0].payload;
  if (!esPunto(p)) return null;
  const texto = p.ayuda ?? `${nombre ? `${nombre}: ` : ''}${formato(p.valor)}`;
  return (
    <div className="grafico-ayuda" role="tooltip">
      {p.etiqueta && !p.ayuda && <div className="grafico-ayuda-titulo">{p.etiqueta}</div>}
      {texto.split('\n').map((l, i) => (
        <div key={i}>{l}</div>
      ))}
    </div>
  );
}

function Marco({ etiqueta, alto, children }: { etiqueta: string; alto: number; children: ReactElement }) {
  return (
    <div className="grafico" role="img" aria-label={etiqueta} style={{ width: '100%', height: alto }}>
      <ResponsiveContainer width="100%" height="100%">
        {children}
      </ResponsiveContainer>
    </div>
  );
}

export function GraficoSerie({ puntos, alto = 200, tipo = 'linea', etiqueta, colores, formatoValor, nombreSerie }: Comunes & { tipo?: 'linea' | 'barras' }) {
  const eje = formatoValor ?? dineroEntero;
  const ayuda = formatoValor ?? dinero;
  const color = colores?.[0] ?? 'var(--primary)';
  const tooltip = <Tooltip content={(p) => <Ayuda active={p.active} payload={p.payload} nombre={nombreSerie} formato={ayuda} />} />;
  return (
    <Marco etiqueta={etiqueta} alto={alto}>
      {tipo === 'barras' ? (
        <BarChart data={puntos} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid stroke="var(--border)" vertical={false} />
          <XAxis dataKey="etiqueta" tick={{ fontSize: 10, fill: 'var(--text-3)' }} />
          <YAxis tickFormatter={eje} tick={{ fontSize: 10, fill: 'var(--text-3)' }} width={52} />
          {tooltip}
          <Bar dataKey="valor" name={nombreSerie} fill={color} radius={[3, 3, 0, 0]} maxBarSize={56} isAnimationActive={false}>
            {colores && colores.length > 1 && puntos.map((_, i) => <Cell key={i} fill={colores[i % colores.length]} />)}
          </Bar>
        </BarChart>
      ) : (
        <LineChart data={puntos} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid stroke="var(--border)" vertical={false} />
          <XAxis dataKey="etiqueta" tick={{ fontSize: 10, fill: 'var(--text-3)' }} />
          <YAxis tickFormatter={eje} tick={{ fontSize: 10, fill: 'var(--text-3)' }} width={52} />
          {tooltip}
          <Line type="monotone" dataKey="valor" name={nombreSerie} stroke={color} strokeWidth={2} dot={{ r: 4, fill: color }} isAnimationActive={false} />
        </LineChart>
      )}
    </Marco>
  );
}

export function GraficoBarrasH({ puntos, alto = 200, etiqueta, colores, formatoValor, nombreSerie }: Comunes) {
  const eje = formatoValor ?? dineroEntero;
  const ayuda = formatoValor ?? dinero;
  const color = colores?.[0] ?? 'var(--primary)';
  return (
    <Marco etiqueta={etiqueta} alto={alto}>
      <BarChart data={puntos} layout="vertical" margin={{ top: 4, right: 12, bottom: 0, left: 4 }}>
        <CartesianGrid stroke="var(--border)" horizontal={false} />
        <XAxis type="number" tickFormatter={eje} tick={{ fontSize: 10, fill: 'var(--text-3)' }} />
        <YAxis type="category" dataKey="etiqueta" width={110} tick={{ fontSize: 11, fill: 'var(--text-2)' }} />
        <Tooltip content={(p) => <Ayuda active={p.active} payload={p.payload} nombre={nombreSerie} formato={ayuda} />} />
        <Bar dataKey="valor" name={nombreSerie} fill={color} radius={[0, 3, 3, 0]} maxBarSize={32} isAnimationActive={false}>
          {colores && colores.length > 1 && puntos.map((_, i) => <Cell key={i} fill={colores[i % colores.length]} />)}
        </Bar>
      </BarChart>
    </Marco>
  );
}

const COLORES_ANILLO = ['var(--success)', 'var(--primary)', 'var(--warning)', '#8b5cf6'];

// A ring (a pie with a hole) or, with `pastel`, a full pie; the legend names
// each slice by its label.
export function GraficoAnillo({ puntos, alto = 200, etiqueta, colores = COLORES_ANILLO, formatoValor, nombreSerie, pastel = false, rotulos = false }: Comunes & { pastel?: boolean; rotulos?: boolean }) {
  const ayuda = formatoValor ?? dinero;
  const radio = alto / 2 - 12;
  return (
    <div className="grafico grafico-anillo" role="img" aria-label={etiqueta} style={{ width: '100%', height: alto, display: 'flex', alignItems: 'center', gap: 12 }}>
      <div style={{ width: rotulos ? '100%' : alto, height: alto, flex: rotulos ? '1 1 auto' : '0 0 auto' }}>
        <ResponsiveContainer width="100%" height="100%">
          <PieChart>
            <Tooltip content={(p) => <Ayuda active={p.active} payload={p.payload} nombre={nombreSerie} formato={ayuda} />} />
            <Pie
              data={puntos}
              dataKey="valor"
              nameKey="etiqueta"
              innerRadius={pastel ? 0 : radio - 28}
              outerRadius={radio}
              isAnimationActive={false}
              label={rotulos ? (e: { payload?: unknown }) => (esPunto(e.payload) ? e.payload.etiqueta : '') : false}
              labelLine={rotulos}
            >
              {puntos.map((_, i) => (
                <Cell key={i} fill={colores[i % colores.length]} />
              ))}
            </Pie>
          </PieChart>
        </ResponsiveContainer>
      </div>
      {!rotulos && (
        <ul className="grafico-leyenda" style={{ listStyle: 'none', margin: 0, padding: 0 }}>
          {puntos.map((p, i) => (
            <li key={i} style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 12, color: 'var(--text-2)' }}>
              <span style={{ width: 12, height: 12, background: colores[i % colores.length], display: 'inline-block' }} />
              {p.etiqueta}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
