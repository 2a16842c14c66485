// Small pieces of the sales screens: a figure card of the summary and the
// badge of an electronic document's state.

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
