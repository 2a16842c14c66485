// Small pieces of the sales screens: a figure card of the summary, the badge
// of an electronic document's state, and a date as day/month and time.
import { horaDe } from '../../components/formato';

export function diaMes(fecha: string | null | undefined): string {
  if (!fecha) return '-';
  return `${fecha.slice(8, 10)}/${fecha.slice(5, 7)} ${horaDe(fecha)}`;
}

export function insigniaEstado(estado: string | null | undefined) {
  const e = (estado ?? '').toUpperCase();
  return <span className={`gs-insignia ${e === 'AUTORIZADA' ? 'verde' : e === 'PENDIENTE' ? 'ambar' : 'roja'}`}>{e || '-'}</span>;
}

export function Cifra({ etiqueta, valor, clase = '' }: { etiqueta: string; valor: string; clase?: string }) {
  return (
    <div className="vd-tarjeta" data-testid={`cifra-${etiqueta}`}>
      <div className="gs-nota">{etiqueta}</div>
      <div className={`vd-valor ${clase}`}>{valor}</div>
    </div>
  );
}
