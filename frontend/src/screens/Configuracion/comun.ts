// What every card of the settings screen shares: the settings, the
// notifications and whether the installation is the demonstration shop.
import { useCallback, useEffect, useState } from 'react';
import { mensajeError } from '../../bridge';
import type { ToastValor } from '../../components/Toast';
import type { Ajustes } from './useAjustes';

export interface PropsTarjeta {
  aj: Ajustes;
  avisos: ToastValor;
  demo: boolean;
}

// "Error: " and the back end's text, as every screen reports a failure.
export const textoError = (e: unknown) => `Error: ${mensajeError(e)}`;

// A switch's on state: "1" is on; with `salvoCero` anything but "0" is on
// (an absent key too).
export const encendido = (valor: string, salvoCero = false) => (salvoCero ? valor !== '0' : valor === '1');

// Writes one key at once and tells the person how it went.
export function useGuardarYa({ aj, avisos }: PropsTarjeta) {
  return useCallback(
    async (clave: string, valor: string, mensaje?: string) => {
      try {
        await aj.guardarYa(clave, valor);
        if (mensaje) avisos.toastExito(mensaje);
      } catch (e) {
        avisos.toastError(textoError(e));
      }
    },
    [aj, avisos],
  );
}

// A card's list as the back end has it (empty when it cannot be read), and
// `accion`, which runs one change, tidies the card with `despues`, reads the
// list again and tells the person. `leer` must keep its identity.
export function useListaTarjeta<T>(leer: () => Promise<T[]>, avisos: ToastValor) {
  const [filas, setFilas] = useState<T[]>([]);
  const recargar = useCallback(() => {
    leer().then(setFilas, () => setFilas([]));
  }, [leer]);
  useEffect(recargar, [recargar]);

  const accion = async (fn: () => Promise<unknown>, mensaje: string, despues?: () => void) => {
    try {
      await fn();
      despues?.();
      recargar();
      avisos.toastExito(mensaje);
    } catch (e) {
      avisos.toastError(textoError(e));
    }
  };
  return { filas, accion };
}
