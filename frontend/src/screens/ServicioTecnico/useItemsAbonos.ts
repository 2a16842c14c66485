// An order's items, totals and advances as its panel reads and changes them:
// each change is told as the back end answers it and then all three are read
// again. The items are held here as well, for their quantity and price fields
// to change as they are typed; what a failed save leaves stays as typed.
import { useEffect, useState } from 'react';
import type { ItemOrdenServicio, OrdenServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { saldoACobrar } from './reglasServicio';

export interface ResumenOrden {
  total: number;
  enHolding: number;
  cantidadItems: number;
}

const AVISO_CARGA = 'Error cargando ítems: ';

export function useItemsAbonos(orden: OrdenServicio, onResumen: (r: ResumenOrden) => void) {
  const ordenId = orden.id ?? 0;
  const itemsLeidos = useComando('st_listar_items_orden', { ordenId }, { avisoError: AVISO_CARGA });
  const totalesLeidos = useComando('st_total_orden', { ordenId }, { avisoError: AVISO_CARGA });
  const abonosLeidos = useComando('st_listar_abonos', { ordenId }, { avisoError: AVISO_CARGA });
  const [items, setItems] = useState<ItemOrdenServicio[]>([]);
  useEffect(() => {
    if (itemsLeidos.datos) setItems(itemsLeidos.datos);
  }, [itemsLeidos.datos]);
  const totales = totalesLeidos.datos ?? null;
  const abonos = abonosLeidos.datos ?? [];

  const enHolding = abonos.filter((a) => a.estado === 'HOLDING').reduce((s, a) => s + a.monto, 0);
  const total = totales?.total ?? 0;
  const saldo = saldoACobrar(total, enHolding);

  // The charge dialog starts from these figures once all of them are read.
  const leido = itemsLeidos.datos !== undefined && totales !== null && abonosLeidos.datos !== undefined;
  const cantidadItems = totales?.cantidad_items ?? 0;
  useEffect(() => {
    if (leido) onResumen({ total, enHolding, cantidadItems });
  }, [leido, total, enHolding, cantidadItems, onResumen]);

  const { ejecutar } = useComando();
  // Runs a change of the items or advances (its failure told as its call
  // says) and, when it went through, reads all three again.
  const cambiar = async (paso: (e: typeof ejecutar) => Promise<{ ok: boolean }>) => {
    const r = await paso(ejecutar);
    if (r.ok) {
      itemsLeidos.recargar();
      totalesLeidos.recargar();
      abonosLeidos.recargar();
    }
    return r.ok;
  };

  const cambiarItem = (id: number, p: Partial<ItemOrdenServicio>) => setItems((l) => l.map((x) => (x.id === id ? { ...x, ...p } : x)));

  return { items, cambiarItem, totales, abonos, enHolding, total, saldo, cambiar };
}

export type ItemsAbonosOrden = ReturnType<typeof useItemsAbonos>;
