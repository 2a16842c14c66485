// The scanner types into whatever holds the focus. Once an action on the sale
// screen ends (a document saved, a dialog closed, the last dialog of a chain
// answered), the focus goes back to the search field, so that the next scan
// is never lost on a button or on the page itself.
import { useEffect, type RefObject } from 'react';
import type { BusquedaHandle } from './BusquedaProductos';

// The dialogs of a screen in view (screens kept in hidden tabs do not count).
export function dialogosAbiertos(): number {
  return Array.from(document.querySelectorAll('.modal-fondo, .pv-recientes-fondo')).filter((el) => !el.closest('[hidden]')).length;
}

// A field the person is typing in keeps the focus; anything else gives it up.
function escribiendo(): boolean {
  const a = document.activeElement;
  return a instanceof HTMLInputElement || a instanceof HTMLTextAreaElement || a instanceof HTMLSelectElement;
}

// While `activo`, the search field takes the focus whenever the last open
// dialog closes and no text field holds it.
export function useFocoBusqueda(activo: boolean, busqueda: RefObject<BusquedaHandle | null>): void {
  useEffect(() => {
    if (!activo) return;
    let antes = dialogosAbiertos();
    const observador = new MutationObserver(() => {
      const ahora = dialogosAbiertos();
      const cerrado = antes > 0 && ahora === 0;
      antes = ahora;
      if (cerrado && !escribiendo()) busqueda.current?.enfocar();
    });
    observador.observe(document.body, { childList: true, subtree: true });
    return () => observador.disconnect();
  }, [activo, busqueda]);
}
