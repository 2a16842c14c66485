// The settings store. The page keeps the settings in its shared store: every
// reading goes through `recargarConfig`, and saving refreshes them, so no
// screen shows a value older than the last save made from this page.
import { comando, type Opciones } from '../bridge';
import { setEstado } from '../store';
import type { Ajustes } from './ajustes.gen';

let pedidas = 0;
let escrita = 0;

// Reads the settings (the server's on a client terminal) into the store and
// answers them. A reply that arrives after a newer one is not stored. A
// failure rejects and leaves the store as it was.
export async function recargarConfig(opciones: Opciones = {}): Promise<Ajustes> {
  const n = ++pedidas;
  const config = (await comando('obtener_config', {}, opciones)) ?? {};
  if (n > escrita) {
    escrita = n;
    setEstado({ config });
  }
  return config;
}

// The settings as they are now, without touching the store: at start, the
// terminal's own settings are read before the link to a server is set.
export const obtenerConfig = (opciones?: Opciones) => comando('obtener_config', {}, opciones);

// Saves settings (known keys or the page's own), then refreshes the store; a
// failed refresh does not undo or fail the save.
export async function guardarConfig(configs: Ajustes): Promise<null> {
  await comando('guardar_config', { configs });
  await recargarConfig().catch(() => {});
  return null;
}
