// Updates and the process: always this machine's.
import { escucharEvento, comandoLocal } from '../bridge';
import type { EventoDescarga } from './comandos';

export const verificarUpdateCanal = (canal: string) => comandoLocal('verificar_update_canal', { canal });
export const updaterCheck = () => comandoLocal('updater_check');
export const processRestart = () => comandoLocal('process_restart');

// Downloads and installs the update found by the last check, reporting the
// download through `onEvento`.
export async function updaterDownloadAndInstall(onEvento: (e: EventoDescarga) => void): Promise<void> {
  const dejar = escucharEvento<EventoDescarga>('updater://download-progress', onEvento);
  try {
    await comandoLocal('updater_download_and_install');
  } finally {
    dejar();
  }
}
