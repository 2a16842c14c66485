// The cash session as the screen shows it: the open session (or the last
// closing, when none is open), its movements and summary, the bank accounts,
// and the money held for other areas. Read on entry, when the screen comes
// back, after a sale and when the window regains the focus.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { CajaAbierta, UltimoCierre } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useRefrescarAlActivar } from '../../app/tabs';
import { EVENTO_COLA_REENVIADA, estaOnline } from '../../offline';

interface Opciones {
  servicioTecnico: boolean;
  // The last closing, read while no session is open (its counted cash proposes the next opening).
  alLeerCierreAnterior: (u: UltimoCierre) => void;
}

export function useSesionCaja({ servicioTecnico, alLeerCierreAnterior }: Opciones) {
  const abierta = useComando('obtener_caja_abierta', {});
  // What this screen just did to the session (opened it from the reply,
  // closed it) holds until the back end's next answer about it comes: the
  // screen changes at once instead of waiting for a second read.
  const [propia, setPropia] = useState<{ caja: CajaAbierta | null; sobre: unknown } | null>(null);
  const caja = propia !== null && propia.sobre === abierta.datos ? propia.caja : (abierta.datos ?? null);
  const leida = useRef(abierta.datos);
  leida.current = abierta.datos;
  const setCaja = useCallback((c: CajaAbierta | null) => setPropia({ caja: c, sobre: leida.current }), []);
  const id = caja?.id ?? 0;
  const sinSesion = id === 0;

  // The last closing matters only while the back end says no session is open.
  const ultimo = useComando('obtener_ultimo_cierre', {}, { omitir: abierta.datos !== null });
  const alLeerAnterior = useRef(alLeerCierreAnterior);
  alLeerAnterior.current = alLeerCierreAnterior;
  useEffect(() => {
    if (ultimo.datos) alLeerAnterior.current(ultimo.datos);
  }, [ultimo.datos]);

  // The session's movements and summary: read again on every load, since a
  // sale made on another screen changes the figures but not the session. A
  // failed read shows none.
  const movimientos = useComando('listar_retiros_caja', { cajaId: id }, { omitir: sinSesion });
  const resumen = useComando('obtener_resumen_caja', { cajaId: id }, { omitir: sinSesion });
  const bancos = useCuentasBanco({ omitir: sinSesion });
  // The held advances of service orders, when the module is on, and the
  // part payments of restaurant tables still open.
  const holdings = useComando('st_listar_holdings_caja', { cajaId: id }, { omitir: sinSesion || !servicioTecnico });
  const abonosMesa = useComando('rest_listar_abonos_holding_caja', { cajaId: id }, { omitir: sinSesion });

  const lecturas = useRef({ abierta, ultimo, movimientos, resumen, holdings, abonosMesa });
  lecturas.current = { abierta, ultimo, movimientos, resumen, holdings, abonosMesa };

  // Reads the open session again and, while one is open, its figures.
  const releer = useCallback(() => {
    const l = lecturas.current;
    l.abierta.recargar();
    l.movimientos.recargar();
    l.resumen.recargar();
  }, []);
  const recargar = useCallback(() => {
    const l = lecturas.current;
    releer();
    l.ultimo.recargar();
    l.holdings.recargar();
    l.abonosMesa.recargar();
  }, [releer]);

  useRefrescarAlActivar('/caja', recargar);
  useEffect(() => {
    const alVolver = () => {
      if (document.visibilityState !== 'hidden') releer();
    };
    window.addEventListener('zarquentovila:venta-completada', recargar);
    // A drawer opened (or a sale made) without the server is there once the queue is replayed.
    window.addEventListener(EVENTO_COLA_REENVIADA, recargar);
    window.addEventListener('focus', alVolver);
    document.addEventListener('visibilitychange', alVolver);
    return () => {
      window.removeEventListener('zarquentovila:venta-completada', recargar);
      window.removeEventListener(EVENTO_COLA_REENVIADA, recargar);
      window.removeEventListener('focus', alVolver);
      document.removeEventListener('visibilitychange', alVolver);
    };
  }, [recargar, releer]);

  // The open session could not be read (and none was read before): whether
  // a drawer is open is not known, so the screen says so and offers to read
  // it again instead of offering to open one. A till whose server is away
  // opens its drawer offline instead, as before.
  const errorLectura = abierta.error !== null && abierta.datos === undefined && estaOnline() ? abierta.error : null;

  return {
    cargando: abierta.cargando || ultimo.cargando,
    errorLectura,
    caja,
    setCaja,
    anterior: ultimo.datos ?? null,
    resumen: resumen.datos ?? null,
    movimientos: movimientos.datos ?? [],
    bancos,
    holdings: holdings.datos ?? [],
    abonosMesa: abonosMesa.datos ?? [],
    releer,
  };
}

export type SesionCaja = ReturnType<typeof useSesionCaja>;
