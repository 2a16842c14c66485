// How the cashier's keys and scans reach the sale: the search field takes the
// focus whenever the screen comes into view (its tab activated again, the
// next sale begun, the cash session read) and when the last dialog closes,
// so that the next scan lands in it; a scan typed outside the field lands in
// the sale all the same.
import { useEffect, useRef, type RefObject } from 'react';
import type { BusquedaHandle } from './BusquedaProductos';
import { useEscaner } from './useEscaner';
import { dialogosAbiertos, useFocoBusqueda } from './useFocoBusqueda';

interface Opciones {
  visible: boolean;
  // The completed sale is on view instead of the cart.
  completada: boolean;
  conCaja: boolean;
  busqueda: RefObject<BusquedaHandle | null>;
  nuevaVenta: () => void;
  toastError: (m: string) => void;
}

export function useEntradaVenta({ visible, completada, conCaja, busqueda, nuevaVenta, toastError }: Opciones): void {
  useEffect(() => {
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    return () => window.clearTimeout(t);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (!visible || completada) return;
    busqueda.current?.enfocar();
    const t = window.setTimeout(() => busqueda.current?.enfocar(), 100);
    return () => window.clearTimeout(t);
  }, [visible, completada, conCaja, busqueda]);

  useFocoBusqueda(visible && !completada, busqueda);

  // On the completed sale a scan begins the next one; over an open dialog it
  // is refused aloud, never added behind it.
  const escaneoPendiente = useRef<string | null>(null);
  useEscaner(visible, (codigo) => {
    if (dialogosAbiertos() > 0) {
      toastError(`No se agregó el código ${codigo}: termine o cierre primero el diálogo abierto.`);
    } else if (completada) {
      escaneoPendiente.current = codigo;
      nuevaVenta();
    } else if (busqueda.current) {
      busqueda.current.escanear(codigo);
    } else {
      toastError(`No se agregó el código ${codigo}: debe abrir la caja antes de vender.`);
    }
  });
  useEffect(() => {
    const codigo = escaneoPendiente.current;
    if (completada || codigo === null || !busqueda.current) return;
    escaneoPendiente.current = null;
    busqueda.current.escanear(codigo);
  });
}
