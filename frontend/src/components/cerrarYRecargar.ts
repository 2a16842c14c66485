// What a dialog calls once its work is done: it closes, and the list behind it
// is read again.
export const cerrarYRecargar = (cerrar: () => void, recargar: () => unknown) => () => {
  cerrar();
  void recargar();
};
