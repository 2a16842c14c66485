// The settings store. The page keeps the settings in its shared store: every
// reading goes through `recargarConfig`, and saving refreshes them, so no
// screen shows a value older than the last save made from this page.
import { smartInvoke, type Opciones } from '../bridge';
import { setEstado } from '../store';
import type { Config } from './comandos';

let pedidas = 0;
let escrita = 0;

// Reads the settings (the server's on a client terminal) into the store and
// answers them. A reply that arrives after a newer one is not stored. A
// failure rejects and leaves the store as it was.
export async function recargarConfig(opciones: Opciones = {}): Promise<Config> {
  const n = ++pedidas;
  const config = (await smartInvoke('obtener_config', {}, opciones)) ?? {};
  if (n > escrita) {
    escrita = n;
    setEstado({ config });
  }
  return config;
}

// The settings as they are now, without touching the store: at start, the
// terminal's own settings are read before the link to a server is set.
export const obtenerConfig = (opciones?: Opciones) => smartInvoke('obtener_config', {}, opciones);

// Saves settings, then refreshes the store; a failed refresh does not undo
// or fail the save.
export async function guardarConfig(configs: Config): Promise<null> {
  await smartInvoke('guardar_config', { configs });
  await recargarConfig().catch(() => {});
  return null;
}
