// The sales area: the calls that do more than forward a command. Every other
// sales command is called as `comando('nombre', args)`.
import { estaConstruido, invocarSinDeclarar } from './sinDeclarar';

// One instalment paid on a sale held by the technical service.
export interface Abono {
  fecha: string;
  forma_pago: string;
  banco_nombre?: string | null;
  monto: number;
}

function esAbono(v: unknown): v is Abono {
  if (v === null || typeof v !== 'object') return false;
  const a = v as Record<string, unknown>;
  return typeof a.fecha === 'string' && typeof a.forma_pago === 'string' && typeof a.monto === 'number';
}

// The instalments of a sale, from an area that may not be built in this
// version (then none); a failure is the caller's.
export async function abonosPorVenta(ventaId: number): Promise<Abono[]> {
  if (!estaConstruido('st_abonos_por_venta')) return [];
  const r = await invocarSinDeclarar('st_abonos_por_venta', { ventaId });
  return Array.isArray(r) ? r.filter(esAbono) : [];
}
