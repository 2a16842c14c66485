// Closing the cash register: the counted cash set beside the expected, the
// explanation of a difference (and a supervisor's PIN when the back end asks
// for one), the administrator's adjustment to zero, and the closing's summary
// with its movements afterwards.
import { useRef, useState } from 'react';
import type { ResumenCaja } from '../../api/comandos.gen';
import { esMarcaEncolada } from '../../api/comandos';
import { useComando } from '../../api/useComando';
import { dinero } from '../../components/formato';
import type { useDialogos } from '../../components/useDialogos';
import { EN_COLA } from './useAperturaCaja';
import { errorRazonCierre, leerErrorCierre, razonDeCierre, sumaMontos } from './reglasCaja';
import type { SesionCaja } from './useSesionCaja';

const FALTA_CONTEO = 'Digite el valor real contado en caja para cerrarla. Si la caja está en $0, escriba 0.';

interface Opciones {
  sesion: SesionCaja;
  razonObligatoria: boolean;
  ciego: boolean;
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
  toast: (m: string, tipo: 'info') => void;
  toastExito: (m: string) => void;
  toastError: (m: string) => void;
}

export function useCierreCaja({ sesion, razonObligatoria, ciego, confirmar, toast, toastExito, toastError }: Opciones) {
  const [montoReal, setMontoReal] = useState('');
  const [motivoDesc, setMotivoDesc] = useState('');
  const [observacion, setObservacion] = useState('');
  const [pin, setPin] = useState<{ clase: 'permiso' | 'descuadre'; mensaje: string } | null>(null);
  // The summary of the closing just made, its movements and when it was counted.
  const [cierre, setCierre] = useState<ResumenCaja | null>(null);
  const cerradaId = cierre?.caja.id ?? 0;
  const movCerrada = useComando('listar_retiros_caja', { cajaId: cerradaId }, { omitir: cerradaId === 0 });
  // The cash still in the drawer after the deposits made since the count, as
  // the back end reckons it for the next opening; null until it answers.
  const ultimo = useComando('obtener_ultimo_cierre', {}, { omitir: cerradaId === 0 });
  const disponible = ultimo.datos && ultimo.datos.caja_id === cerradaId ? ultimo.datos.monto_disponible : null;
  const { ejecutar, hacer, ocupada } = useComando();
  const campoReal = useRef<HTMLInputElement>(null);

  // Counted blind, the back end does not tell what the drawer should hold.
  const esperado = sesion.caja?.monto_esperado ?? null;
  const contado = Number(montoReal) || 0;
  const difCierre = esperado === null ? 0 : contado - esperado;
  const datos = { diferencia: esperado === null ? null : difCierre, razonObligatoria, ciego, observacion, motivo: motivoDesc };

  const faltaConteo = () => {
    if (montoReal.trim() !== '') return false;
    toastError(FALTA_CONTEO);
    campoReal.current?.focus();
    return true;
  };

  const enviarCierre = async (pinSupervisor: string | null): Promise<boolean> => {
    if (faltaConteo()) return false;
    const falta = errorRazonCierre(datos);
    if (falta) {
      toastError(falta);
      return false;
    }
    const r = await ejecutar(
      'cerrar_caja',
      { montoReal: contado, observacion: observacion === '' ? null : observacion, motivoDescuadre: razonDeCierre(datos), pinSupervisor, desglose: null },
      { avisoError: null },
    );
    if (!r.ok) {
      const a = leerErrorCierre(r);
      if (a.tipo === 'pin') setPin({ clase: a.clase, mensaje: a.mensaje });
      else toastError(a.mensaje);
      return false;
    }
    if (esMarcaEncolada(r.datos)) {
      toast(EN_COLA, 'info');
      setPin(null);
      return true;
    }
    setCierre(r.datos);
    sesion.setCaja(null);
    setMontoReal('');
    setObservacion('');
    setMotivoDesc('');
    setPin(null);
    window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio', { detail: { evento: 'cierre' } }));
    toastExito('Caja cerrada correctamente');
    return true;
  };

  // One closing per press, with or without the supervisor's PIN: a second
  // press while it is under way does nothing. Answers whether it closed.
  const cerrar = async (pinSupervisor: string | null): Promise<boolean> => {
    let cerrada = false;
    await hacer(async () => {
      cerrada = await enviarCierre(pinSupervisor);
    });
    return cerrada;
  };

  // Money held for service orders must stay in the drawer: the confirmation says so.
  const pedirCierre = () =>
    hacer(async () => {
      if (faltaConteo()) return;
      const { holdings } = sesion;
      const ok = await confirmar({
        titulo: 'Cerrar Caja',
        mensaje:
          holdings.length > 0
            ? `⚠ Hay ${holdings.length} anticipo(s) en holding por ${dinero(sumaMontos(holdings))} (órdenes de servicio aún no entregadas). Ese dinero debe permanecer en la caja para devolverlo o aplicarlo cuando se entregue. ¿Confirma que desea cerrar la caja?`
            : '¿Está seguro de que desea cerrar la caja?',
        peligro: true,
        textoConfirmar: 'Sí, cerrar caja',
        textoCancelar: 'Cancelar',
      });
      if (ok) await enviarCierre(null);
    });

  // An administrator who cannot find a shortage's origin records a withdrawal
  // tagged as an adjustment that brings the expected cash to zero.
  const ajustarACero = () =>
    hacer(async () => {
      const m = Math.abs(difCierre);
      const razon = motivoDesc.trim();
      if (!razon) {
        toastError('Debe escribir un motivo del descuadre antes de ajustar.');
        return;
      }
      const ok = await confirmar({
        titulo: 'Ajustar caja a $0',
        mensaje: `Va a crear un retiro de ajuste por ${dinero(m)} para llevar la caja a $0.\n\nMotivo: ${razon}\n\nEsto queda registrado en el historial como retiro tipo [AJUSTE]. ¿Confirmar?`,
        textoConfirmar: 'Sí',
        textoCancelar: 'No',
      });
      if (!ok) return;
      const r = await ejecutar('registrar_retiro', { monto: m, motivo: `[AJUSTE] ${razon}`, bancoId: null, referencia: null }, { exito: 'Retiro de ajuste creado.' });
      if (!r.ok) return;
      sesion.releer();
      // The count proposed is zero once the back end says nothing is expected.
      const c = await ejecutar('obtener_caja_abierta', {}, { avisoError: null });
      if (c.ok && c.datos && c.datos.monto_esperado != null && Math.abs(c.datos.monto_esperado) < 0.01) setMontoReal('0');
    });

  // The closing's movements and the cash left, read again after a deposit or a confirmation.
  const releerMovCerrada = () => {
    movCerrada.recargar();
    ultimo.recargar();
  };

  // Leaving the closing's summary (before signing out).
  const limpiarCierre = () => setCierre(null);

  return {
    montoReal,
    setMontoReal,
    motivoDesc,
    setMotivoDesc,
    observacion,
    setObservacion,
    pin,
    setPin,
    campoReal,
    difCierre,
    cerrar,
    pedirCierre,
    ajustarACero,
    cierre,
    movCerrada: movCerrada.datos ?? [],
    disponible,
    ocupada,
    releerMovCerrada,
    limpiarCierre,
  };
}

export type CierreCaja = ReturnType<typeof useCierreCaja>;
