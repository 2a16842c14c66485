// Number fields, for the whole page: focusing one selects its content, and the
// mouse wheel over the focused one scrolls the page instead of changing it.
function esCampoNumerico(el: EventTarget | null): el is HTMLInputElement {
  return el instanceof HTMLInputElement && el.type === 'number';
}

export function instalarReglasCamposNumericos(): void {
  document.addEventListener('focusin', (e) => {
    if (esCampoNumerico(e.target)) e.target.select();
  });
  document.addEventListener(
    'wheel',
    (e) => {
      if (esCampoNumerico(e.target) && document.activeElement === e.target) e.target.blur();
    },
    { passive: true },
  );
}
