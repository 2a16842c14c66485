// The settings area: the calls that do more than forward a command. Every
// other settings command is called as `comando('nombre', args)`.
import { comandoLocal, escucharEvento } from '../bridge';
import type { EventoDescarga } from './comandos';

// Downloads and installs the update found by the last check (always on this
// machine), reporting the download through `onEvento`.
export async function updaterDownloadAndInstall(onEvento: (e: EventoDescarga) => void): Promise<void> {
  const dejar = escucharEvento<EventoDescarga>('updater://download-progress', onEvento);
  try {
    await comandoLocal('updater_download_and_install');
  } finally {
    dejar();
  }
}
