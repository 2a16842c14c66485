// The button under a list read a page at a time that adds the next page.
export default function BotonVerMas({ leyendo, onVerMas, clase = '' }: { leyendo: boolean; onVerMas: () => void; clase?: string }) {
  return (
    <div className={`gs-barra${clase ? ` ${clase}` : ''}`}>
      <button type="button" className="btn btn-secundario gs-chico" disabled={leyendo} onClick={onVerMas}>
        {leyendo ? 'Cargando…' : 'Ver más'}
      </button>
    </div>
  );
}
