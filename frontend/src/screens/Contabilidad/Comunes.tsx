// Pieces the accounting dialogs share: a search that waits for the typing to
// pause, the SRI state badge and the download of a RIDE.
import { useEffect, useState, type ReactNode } from 'react';
import type { Resultado } from '../../api/useComando';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { insigniaSri } from './reglasContabilidad';

// How a search asks the back end: a failure tells nothing (the results on
// view stay) and reads nothing again.
export const CONSULTA = { avisoError: null, releer: false } as const;

// Results of `buscar` for what is typed: it runs 300 ms after the last key and
// only with at least 2 characters after trimming (fewer empty the results);
// a failure is ignored.
export function useBusquedaDiferida<T>(texto: string, buscar: (termino: string) => Promise<Resultado<T[]>>): T[] {
  const [resultados, setResultados] = useState<T[]>([]);
  const termino = useTerminoDiferido(texto, 300);
  const corto = texto.trim().length < 2;
  useEffect(() => {
    if (termino === '') return;
    let vivo = true;
    void buscar(termino).then((r) => {
      if (vivo && r.ok) setResultados(r.datos);
    });
    return () => {
      vivo = false;
    };
    // `buscar` is a fresh closure on each render; the term decides the call.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [termino]);
  useEffect(() => {
    if (corto) setResultados([]);
  }, [corto]);
  return resultados;
}

// A search field with its results below; choosing one calls `elegir`.
export function Buscador<T>({
  placeholder,
  buscar,
  mostrar,
  elegir,
  clave,
}: {
  placeholder: string;
  buscar: (termino: string) => Promise<Resultado<T[]>>;
  mostrar: (r: T) => ReactNode;
  elegir: (r: T) => void;
  clave: (r: T) => string | number;
}) {
  const [texto, setTexto] = useState('');
  const resultados = useBusquedaDiferida(texto, buscar);
  return (
    <div className="gs-campo">
      <input placeholder={placeholder} aria-label={placeholder} value={texto} onChange={(e) => setTexto(e.target.value)} />
      {resultados.length > 0 && (
        <ul className="ct-resultados" role="listbox">
          {resultados.map((r) => (
            <li key={clave(r)}>
              <button
                type="button"
                role="option"
                aria-selected={false}
                className="ct-resultado"
                onClick={() => {
                  elegir(r);
                  setTexto('');
                }}
              >
                {mostrar(r)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function InsigniaSri({ estado, anulada = false }: { estado: string | null | undefined; anulada?: boolean }) {
  const { texto, color } = insigniaSri(estado, anulada);
  return <span className={`gs-insignia ${color}`}>{texto}</span>;
}
