// The progress of a long export with the button that stops it.
import { textoAvance, type AvanceExportacion } from '../api/exportacion';

export default function BarraAvanceExportacion({ avance, onCancelar }: { avance: AvanceExportacion | null; onCancelar: () => void }) {
  if (avance === null) return null;
  const parte = avance.total > 0 ? Math.min(1, avance.escritas / avance.total) : 0;
  return (
    <div className="gs-barra" role="status" data-testid="avance-exportacion">
      <span>{textoAvance(avance)}</span>
      <progress max={1} value={parte} aria-label="Avance de la exportación" />
      <button type="button" className="btn btn-secundario gs-chico" onClick={onCancelar}>
        Cancelar
      </button>
    </div>
  );
}
