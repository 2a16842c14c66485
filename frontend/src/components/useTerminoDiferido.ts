// What a search field asks for once the typing pauses: the trimmed text `ms`
// after the last key, from two characters on. Fewer characters (or a search
// that is off) ask for nothing at once, so the results empty without waiting.
import { useEffect, useState } from 'react';

export function useTerminoDiferido(texto: string, ms: number, activo = true): string {
  const termino = activo ? texto.trim() : '';
  const [diferido, setDiferido] = useState('');
  useEffect(() => {
    if (termino.length < 2) {
      setDiferido('');
      return;
    }
    const h = window.setTimeout(() => setDiferido(termino), ms);
    return () => window.clearTimeout(h);
  }, [termino, ms]);
  return termino.length < 2 ? '' : diferido;
}
