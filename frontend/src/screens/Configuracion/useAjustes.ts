// The settings as the screen shows and writes them. Values come from the
// page's shared store (refreshed after every save), with two layers on top:
// values being written right now by a switch or selector, and deferred edits
// the person has typed but not saved yet. Saving sends only the keys the
// person changed, so a value written meanwhile elsewhere (a certificate
// loaded, a server token, the session) is never put back to an older one.
import { useCallback, useRef, useState } from 'react';
import { guardarConfig, type Config } from '../../api';
import { useConfig } from '../../store';

// The deferred edits that differ from the stored values.
export function cambiosPendientes(guardado: Config, editado: Config): Config {
  const out: Config = {};
  for (const [k, v] of Object.entries(editado)) {
    if ((guardado[k] ?? '') !== v) out[k] = v;
  }
  return out;
}

// Drops from `editado` the keys saved with the value now held (a key typed
// again while the save ran keeps its newer value).
export function sinGuardados(editado: Config, enviados: Config): Config {
  const out: Config = {};
  for (const [k, v] of Object.entries(editado)) if (enviados[k] !== v) out[k] = v;
  return out;
}

export interface Ajustes {
  // The value shown for `clave`, or `porDefecto` when it has none.
  valor: (clave: string, porDefecto?: string) => string;
  // Whether the key holds a value of its own (absent keys read as their default).
  tiene: (clave: string) => boolean;
  // Writes one key at once. A failure leaves the
  // stored value on view and rejects with the back end's text.
  guardarYa: (clave: string, valor: string) => Promise<void>;
  // Changes a key on screen only, for the next explicit save.
  editar: (clave: string, valor: string) => void;
  // The keys the person changed and has not saved.
  pendientes: Config;
  // Saves the pending keys, and only them.
  guardarPendientes: () => Promise<void>;
}

export function useAjustes(): Ajustes {
  const guardado = useConfig();
  const [enVuelo, setEnVuelo] = useState<Config>({});
  const [editado, setEditado] = useState<Config>({});
  const editadoRef = useRef(editado);
  editadoRef.current = editado;

  const valor = useCallback(
    (clave: string, porDefecto = '') => editado[clave] ?? enVuelo[clave] ?? guardado[clave] ?? porDefecto,
    [editado, enVuelo, guardado],
  );
  const tiene = useCallback(
    (clave: string) => clave in editado || clave in enVuelo || clave in guardado,
    [editado, enVuelo, guardado],
  );

  const guardarYa = useCallback(async (clave: string, v: string) => {
    setEnVuelo((e) => ({ ...e, [clave]: v }));
    try {
      await guardarConfig({ [clave]: v });
    } finally {
      setEnVuelo((e) => {
        if (e[clave] !== v) return e;
        const { [clave]: _, ...resto } = e;
        return resto;
      });
    }
  }, []);

  const editar = useCallback((clave: string, v: string) => setEditado((e) => ({ ...e, [clave]: v })), []);

  const pendientes = cambiosPendientes(guardado, editado);

  const guardarPendientes = useCallback(async () => {
    const enviados = cambiosPendientes(guardado, editadoRef.current);
    if (Object.keys(enviados).length > 0) await guardarConfig(enviados);
    setEditado((e) => sinGuardados(e, enviados));
  }, [guardado]);

  return { valor, tiene, guardarYa, editar, pendientes, guardarPendientes };
}
