// Opening the cash register: the counted amount, set beside the cash left at
// the last closing, and the explanation of any difference.
import { useState } from 'react';
import { esMarcaEncolada } from '../../api/comandos';
import { useComando } from '../../api/useComando';
import { errorApertura, hayDiferencia, mensajeDeRechazo, motivoApertura } from './reglasCaja';
import type { SesionCaja } from './useSesionCaja';

// Without the server a client terminal stores the opening or closing for later.
export const EN_COLA = 'Sin conexión con el servidor: la operación quedó en cola y se enviará al reconectar.';

interface Opciones {
  sesion: SesionCaja;
  // The summary of the last closing made here leaves the screen.
  alAbrir: () => void;
  toast: (m: string, tipo: 'info') => void;
  toastExito: (m: string) => void;
  toastError: (m: string) => void;
}

export function useAperturaCaja({ sesion, alAbrir, toast, toastExito, toastError }: Opciones) {
  const [montoInicial, setMontoInicial] = useState('');
  const [motivoApert, setMotivoApert] = useState('');
  const [tipoExcedente, setTipoExcedente] = useState<'INGRESO' | 'SOBRANTE' | null>(null);
  const { anterior } = sesion;
  const { ejecutar, hacer, ocupada } = useComando();

  const monto = Number(montoInicial) || 0;
  const referencia = anterior ? (anterior.monto_disponible ?? anterior.monto_real) : 0;
  const difApertura = anterior ? monto - referencia : 0;
  const yaJustificado = anterior ? hayDiferencia(anterior.diferencia_cierre ?? 0) : false;

  // One opening per press: a second press while it is under way does nothing.
  const abrir = () =>
    hacer(async () => {
      const falta = errorApertura(difApertura, yaJustificado, tipoExcedente, motivoApert, referencia);
      if (falta) {
        toastError(falta);
        return;
      }
      const r = await ejecutar(
        'abrir_caja',
        { montoInicial: monto, motivoDiferencia: motivoApertura(difApertura, tipoExcedente, motivoApert), desglose: null },
        { avisoError: null },
      );
      if (!r.ok) {
        toastError(r.tipo === 'descuadre_apertura' ? mensajeDeRechazo(r) : `Error: ${r.error}`);
        return;
      }
      const c = r.datos;
      if (esMarcaEncolada(c)) {
        toast(EN_COLA, 'info');
        return;
      }
      sesion.setCaja(c);
      // The opening's reply lacks the session's times: read it whole.
      sesion.releer();
      setMontoInicial('');
      setMotivoApert('');
      setTipoExcedente(null);
      alAbrir();
      window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio', { detail: { evento: 'apertura', caja_id: c.id } }));
      toastExito('Caja abierta correctamente');
    });

  return { montoInicial, setMontoInicial, motivoApert, setMotivoApert, tipoExcedente, setTipoExcedente, monto, referencia, difApertura, abrir, abriendo: ocupada };
}

export type AperturaCaja = ReturnType<typeof useAperturaCaja>;
