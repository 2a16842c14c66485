// A long export under way: how far the back end has written it (its progress
// events, the channel the updater's download reports on) and the way to stop
// it. A stopped export leaves no file.
import { useCallback, useEffect, useRef, useState } from 'react';
import { escucharEvento } from '../bridge';
import { useComando } from './useComando';
import { cantidad } from '../components/formato';

// The rows written of the rows to write (total 0 while not known).
export interface AvanceExportacion {
  ruta: string;
  escritas: number;
  total: number;
}

// What the person reads while the export runs.
export function textoAvance(a: AvanceExportacion): string {
  const n = cantidad;
  return a.total > 0 ? `Exportando… ${n(a.escritas)} de ${n(a.total)} filas` : `Exportando… ${n(a.escritas)} filas`;
}

// Runs `exportar` for the file `ruta` and follows its progress meanwhile:
// `avance` is null when no export of this screen runs; `cancelar` stops it.
export function useExportacionConAvance() {
  const [avance, setAvance] = useState<AvanceExportacion | null>(null);
  const ruta = useRef<string | null>(null);
  const { ejecutar } = useComando();
  useEffect(
    () =>
      escucharEvento<AvanceExportacion>('exportacion://progreso', (p) => {
        if (p.ruta === ruta.current) setAvance(p);
      }),
    [],
  );
  const seguir = useCallback(async <T,>(nombre: string, exportar: () => Promise<T>): Promise<T> => {
    ruta.current = nombre;
    setAvance({ ruta: nombre, escritas: 0, total: 0 });
    try {
      return await exportar();
    } finally {
      ruta.current = null;
      setAvance(null);
    }
  }, []);
  const cancelar = useCallback(async () => {
    const r = ruta.current;
    if (r !== null) await ejecutar('cancelar_exportacion', { ruta: r }, { local: true, releer: false, avisoError: null });
  }, [ejecutar]);
  return { avance, seguir, cancelar };
}
