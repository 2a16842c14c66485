// The order's items and advance payments. Until their commands are installed
// the panel is empty and the charge works on the order's own amount.
import { useEffect } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import type { ContextoServicio } from './ServicioTecnicoPage';

export interface ResumenOrden {
  total: number;
  enHolding: number;
  cantidadItems: number;
}

export function cancelarOrden(_id: number, _observacion: string | null): Promise<{ abonos_devueltos: number; monto_devuelto: number }> {
  return Promise.reject(new Error('La cancelación de órdenes no está disponible todavía'));
}

export default function ItemsAbonos({ orden, onResumen }: { orden: OrdenServicio; ctx: ContextoServicio; onResumen: (r: ResumenOrden) => void }) {
  useEffect(() => {
    onResumen({ total: orden.monto_final ?? 0, enHolding: 0, cantidadItems: 0 });
  }, [orden.monto_final, onResumen]);
  return null;
}
