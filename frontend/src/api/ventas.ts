// The sales area: the calls that do more than forward a command. Every other
// sales command is called as `comando('nombre', args)`.
import { comando } from '../bridge';

// One advance payment of a service order applied to a sale.
export interface Abono {
  fecha: string;
  forma_pago: string;
  banco_nombre?: string | null;
  monto: number;
}

// The advances the charge of a service order applied to a sale, oldest
// first; a failure is the caller's.
export async function abonosPorVenta(ventaId: number): Promise<Abono[]> {
  const r = await comando('st_abonos_por_venta', { ventaId });
  return r.map((a) => ({ fecha: a.fecha ?? '', forma_pago: a.forma_pago, banco_nombre: a.banco_nombre, monto: a.monto }));
}
