// A scanner types its code and an Enter into whatever holds the focus. On the
// sale screen no scan is lost: keys typed while no text field holds the focus
// (the page itself after a sale, a button just clicked, a dialog's option)
// are gathered here, and their Enter hands the code to the screen instead of
// pressing the button in focus. A text field keeps what is typed into it.
import { useEffect, useRef } from 'react';

function esCampo(el: EventTarget | null): boolean {
  return (
    el instanceof HTMLInputElement ||
    el instanceof HTMLTextAreaElement ||
    el instanceof HTMLSelectElement ||
    (el instanceof HTMLElement && el.isContentEditable)
  );
}

// While `activo`, calls `alEscanear` with each code typed and entered outside
// a text field.
export function useEscaner(activo: boolean, alEscanear: (codigo: string) => void): void {
  const destino = useRef(alEscanear);
  destino.current = alEscanear;
  useEffect(() => {
    if (!activo) return;
    let codigo = '';
    const tecla = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (esCampo(e.target)) {
        codigo = '';
        return;
      }
      if (e.key === 'Enter') {
        if (codigo === '') return;
        // The code's Enter is no press of the button in focus.
        e.preventDefault();
        e.stopPropagation();
        const c = codigo;
        codigo = '';
        destino.current(c);
      } else if (e.key.length === 1 && (e.key !== ' ' || codigo !== '')) {
        codigo += e.key;
        e.preventDefault();
      } else if (e.key === 'Escape' || e.key === 'Tab' || e.key === 'Backspace') {
        codigo = '';
      }
    };
    // A click starts over: what was typed before it was no scan.
    const soltar = () => {
      codigo = '';
    };
    window.addEventListener('keydown', tecla, true);
    window.addEventListener('pointerdown', soltar, true);
    return () => {
      window.removeEventListener('keydown', tecla, true);
      window.removeEventListener('pointerdown', soltar, true);
    };
  }, [activo]);
}
