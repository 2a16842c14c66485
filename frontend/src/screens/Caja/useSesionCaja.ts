// The cash session as the screen shows it: the open session (or the last
// closing, when none is open), its movements and summary, the bank accounts,
// and the money held for other areas. Read on entry, when the screen comes
// back, after a sale and when the window regains the focus.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listarCuentasBanco, type CuentaBancoGuardada } from '../../api/bancos';
import type { Caja, MovimientoCaja, ResumenCierreCaja, UltimoCierre } from '../../api/comandos.gen';
import { estaConstruido, invocarSinDeclarar } from '../../api/sinDeclarar';
import { useRefrescarAlActivar } from '../../app/tabs';
import { comando, mensajeError } from '../../bridge';
import { EVENTO_COLA_REENVIADA } from '../../offline';
import { leerAbonosMesa, type AbonoMesa, type Holding } from './reglasCaja';

// A session's movements; a failed read shows none.
export const leerMovimientos = (cajaId: number): Promise<MovimientoCaja[]> => comando('listar_retiros_caja', { cajaId }).catch(() => []);

async function filasSinDeclarar<T>(leer: (v: unknown) => T[], p: Promise<unknown>): Promise<T[]> {
  try {
    return leer(await p);
  } catch {
    return [];
  }
}

interface Opciones {
  servicioTecnico: boolean;
  // The last closing, read while no session is open (its counted cash proposes the next opening).
  alLeerCierreAnterior: (u: UltimoCierre) => void;
  toastError: (m: string) => void;
}

export function useSesionCaja({ servicioTecnico, alLeerCierreAnterior, toastError }: Opciones) {
  const [cargando, setCargando] = useState(true);
  const [caja, setCaja] = useState<Caja | null>(null);
  const [anterior, setAnterior] = useState<UltimoCierre | null>(null);
  const [resumen, setResumen] = useState<ResumenCierreCaja | null>(null);
  const [movimientos, setMovimientos] = useState<MovimientoCaja[]>([]);
  const [bancos, setBancos] = useState<CuentaBancoGuardada[]>([]);
  const [holdings, setHoldings] = useState<Holding[]>([]);
  const [abonosMesa, setAbonosMesa] = useState<AbonoMesa[]>([]);
  const alLeerAnterior = useRef(alLeerCierreAnterior);
  alLeerAnterior.current = alLeerCierreAnterior;

  // The session's movements and summary: read again on every load, since a
  // sale made on another screen changes the figures but not the session.
  const leerSesion = useCallback(async (id: number | null | undefined) => {
    if (!id) {
      setResumen(null);
      return;
    }
    setMovimientos(await leerMovimientos(id));
    listarCuentasBanco().then(setBancos, () => {});
    comando('obtener_resumen_caja', { cajaId: id }).then(setResumen, () => setResumen(null));
  }, []);

  const cargar = useCallback(async () => {
    setCargando(true);
    try {
      let abierta: Caja | null = null;
      try {
        abierta = (await comando('obtener_caja_abierta')) ?? null;
      } catch {
        abierta = null;
      }
      setCaja(abierta);
      void leerSesion(abierta?.id);
      if (abierta?.id) {
        // The held advances of service orders, when the module is on; a failed read shows none.
        setHoldings(servicioTecnico ? await comando('st_listar_holdings_caja', { cajaId: abierta.id }).catch(() => []) : []);
        // Holdings of areas this version does not build are never asked for.
        setAbonosMesa(
          estaConstruido('rest_listar_abonos_holding_caja')
            ? await filasSinDeclarar(leerAbonosMesa, invocarSinDeclarar('rest_listar_abonos_holding_caja', { cajaId: abierta.id }))
            : [],
        );
      } else {
        try {
          const u = await comando('obtener_ultimo_cierre');
          setAnterior(u ?? null);
          if (u) alLeerAnterior.current(u);
        } catch {
          // No previous closing to compare with.
        }
        setHoldings([]);
        setAbonosMesa([]);
      }
    } catch (e) {
      console.error(e);
      toastError(`Error cargando caja: ${mensajeError(e)}`);
    } finally {
      setCargando(false);
    }
  }, [servicioTecnico, toastError, leerSesion]);

  useEffect(() => void cargar(), [cargar]);
  useRefrescarAlActivar('/caja', () => void cargar());
  useEffect(() => {
    const alVender = () => void cargar();
    const alVolver = async () => {
      if (document.visibilityState === 'hidden') return;
      try {
        const c = await comando('obtener_caja_abierta');
        if (c?.id) {
          setCaja(c);
          void leerSesion(c.id);
        }
      } catch {
        // Silent: the screen keeps what it shows.
      }
    };
    window.addEventListener('zarquentovila:venta-completada', alVender);
    // A drawer opened (or a sale made) without the server is there once the queue is replayed.
    window.addEventListener(EVENTO_COLA_REENVIADA, alVender);
    window.addEventListener('focus', alVolver);
    document.addEventListener('visibilitychange', alVolver);
    return () => {
      window.removeEventListener('zarquentovila:venta-completada', alVender);
      window.removeEventListener(EVENTO_COLA_REENVIADA, alVender);
      window.removeEventListener('focus', alVolver);
      document.removeEventListener('visibilitychange', alVolver);
    };
  }, [cargar, leerSesion]);

  // Reads the open session again after a change made here; null when none is open.
  const releer = async () => {
    try {
      const c = await comando('obtener_caja_abierta');
      setCaja(c ?? null);
      if (c?.id) await leerSesion(c.id);
      return c;
    } catch {
      return null;
    }
  };

  return { cargando, caja, setCaja, anterior, setAnterior, resumen, setResumen, movimientos, setMovimientos, bancos, holdings, abonosMesa, releer };
}

export type SesionCaja = ReturnType<typeof useSesionCaja>;
