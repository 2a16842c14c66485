// Updates and the process: always this machine's.
import { escucharEvento, invokeLocal } from '../bridge';
import type { EventoDescarga } from './comandos';

export const verificarUpdateCanal = (canal: string) => invokeLocal('verificar_update_canal', { canal });
export const updaterCheck = () => invokeLocal('updater_check');
export const processRestart = () => invokeLocal('process_restart');

// Downloads and installs the update found by the last check, reporting the
// download through `onEvento`.
export async function updaterDownloadAndInstall(onEvento: (e: EventoDescarga) => void): Promise<void> {
  const dejar = escucharEvento<EventoDescarga>('updater://download-progress', onEvento);
  try {
    await invokeLocal('updater_download_and_install');
  } finally {
    dejar();
  }
}
