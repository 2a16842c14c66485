// Pieces the delivery notes' list and dialogs share: the state badge, the
// colour of a reading, the products table of a note and the note's reading.
import { useEffect, useRef } from 'react';
import type { VentaCompleta, VentaDetalle } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import TablaProductosVenta from '../../components/TablaProductosVenta';

export function insignia(estado: string) {
  const e = estado.toUpperCase();
  if (e === 'PENDIENTE') return <span className="gs-insignia ambar">EN TRÁNSITO</span>;
  if (e === 'ENTREGADA') return <span className="gs-insignia verde">ENTREGADA</span>;
  if (e === 'FACTURADA') return <span className="gs-insignia azul">FACTURADA</span>;
  if (e === 'RECHAZADA') return <span className="gs-insignia roja">RECHAZADA</span>;
  if (e === 'ANULADA') return <span className="gs-insignia roja">ANULADA</span>;
  return <span className="gs-insignia azul">CERRADA</span>;
}

export const COLOR: Record<string, string> = { peligro: 'roja', exito: 'verde', primario: 'azul', advertencia: 'ambar', neutro: '' };

// A line the customer did not receive (quantity 0 after a partial delivery).
const noRecibido = (d: VentaDetalle) => Number(d.cantidad ?? 0) <= 0;

export function TablaProductos({ datos, marcarNoRecibido }: { datos: VentaCompleta; marcarNoRecibido?: boolean }) {
  return (
    <TablaProductosVenta
      detalles={datos.detalles}
      resaltar={marcarNoRecibido ? noRecibido : undefined}
      producto={(d) => (
        <>
          {d.nombre_producto || `#${d.producto_id}`} {marcarNoRecibido && noRecibido(d) && <span className="gs-insignia roja">NO RECIBIDO</span>}
        </>
      )}
    />
  );
}

// The note with its lines, for a dialog; `onFallo` runs when it cannot be read
// (after the notice `prefijo` + the back end's text).
export function useGuia(id: number, prefijo: string, onFallo: () => void) {
  const { datos, error } = useComando('obtener_venta', { id }, { avisoError: prefijo });
  const fallar = useRef(onFallo);
  fallar.current = onFallo;
  useEffect(() => {
    if (error !== null) fallar.current();
  }, [error]);
  return datos ?? null;
}
