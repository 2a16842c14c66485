// The date range of a listing: quick choices (today, the last seven days,
// this month) and the two dates. A cleared date input leaves its date alone.
import { fechaLocalISO, haceDias, inicioDeMes } from './formato';

export default function SelectorPeriodo({ desde, hasta, onCambio }: { desde: string; hasta: string; onCambio: (desde: string, hasta: string) => void }) {
  const hoy = fechaLocalISO();
  return (
    <>
      <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => onCambio(hoy, hoy)}>
        Hoy
      </button>
      <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => onCambio(haceDias(6), hoy)}>
        7 días
      </button>
      <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => onCambio(inicioDeMes(), hoy)}>
        Este mes
      </button>
      <span className="gs-secundario">|</span>
      <input type="date" className="gs-input" aria-label="Desde" value={desde} onChange={(e) => e.target.value && onCambio(e.target.value, hasta)} />
      <span>a</span>
      <input type="date" className="gs-input" aria-label="Hasta" value={hasta} onChange={(e) => e.target.value && onCambio(desde, e.target.value)} />
    </>
  );
}
