// Fields an order shares between its intake, its panel and its charge: the
// technician assigned and the warranty's days with quick choices.
import type { ContextoServicio } from './useServicioTecnico';
import { DIAS_GARANTIA, diasGarantia, etiquetaDias } from './reglasServicio';

export function TecnicoSelector({ ctx, valor, onCambio }: { ctx: ContextoServicio; valor: number | null | undefined; onCambio: (id: number | null, nombre: string | null) => void }) {
  return (
    <select
      aria-label="Técnico asignado"
      value={valor ?? ''}
      onChange={(e) => {
        const id = e.target.value === '' ? null : Number(e.target.value);
        onCambio(id, ctx.tecnicos.find((t) => t.id === id)?.nombre ?? null);
      }}
    >
      <option value="">Sin asignar</option>
      {ctx.tecnicos.map((t) => (
        <option key={t.id} value={t.id}>
          {t.nombre}
        </option>
      ))}
    </select>
  );
}

export function GarantiaRapida({ valor, onCambio }: { valor: number; onCambio: (d: number) => void }) {
  return (
    <div className="st-garantia">
      <input type="number" min={0} max={365} aria-label="Garantía (días)" value={valor} onChange={(e) => onCambio(diasGarantia(e.target.value))} />
      <span>días</span>
      {DIAS_GARANTIA.map((d) => (
        <button key={d} type="button" className={`btn-fantasma${valor === d ? ' st-activo' : ''}`} onClick={() => onCambio(d)}>
          {etiquetaDias(d)}
        </button>
      ))}
    </div>
  );
}
