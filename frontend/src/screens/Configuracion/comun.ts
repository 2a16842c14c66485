// What every card of the settings screen shares: the settings, the
// notifications and whether the installation is the demonstration shop.
import { useCallback } from 'react';
import { avisoDeError, mensajeError } from '../../bridge';
import type { ToastValor } from '../../components/Toast';
import type { Ajustes } from './useAjustes';

export interface PropsTarjeta {
  aj: Ajustes;
  avisos: ToastValor;
  demo: boolean;
}

// "Error: " and the back end's text, as every screen reports a failure.
export const textoError = (e: unknown) => avisoDeError('Error: ', mensajeError(e));

// A switch's on state: "1" is on; with `salvoCero` anything but "0" is on
// (an absent key too).
export const encendido = (valor: string, salvoCero = false) => (salvoCero ? valor !== '0' : valor === '1');

// Writes one key at once and tells the person how it went: `mensaje` when it
// is written, `prefijo` and the back end's text when it is not. Answers
// whether it was written. The write goes through the page's settings store
// (which every screen reads), not through a card's own command, so its
// failure is caught here, once for every card. Two switches flipped one
// after the other both write: nothing here waits for the first.
export function useGuardarYa({ aj, avisos }: Pick<PropsTarjeta, 'aj' | 'avisos'>) {
  return useCallback(
    async (clave: string, valor: string, mensaje?: string, prefijo = 'Error: '): Promise<boolean> => {
      try {
        await aj.guardarYa(clave, valor);
      } catch (e) {
        avisos.toastError(`${prefijo}${mensajeError(e)}`);
        return false;
      }
      if (mensaje) avisos.toastExito(mensaje);
      return true;
    },
    [aj, avisos],
  );
}
