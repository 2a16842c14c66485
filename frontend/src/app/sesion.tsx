// The signed-in user, the permission questions every screen asks, sign-out
// and the idle timer.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { NombreComando, SesionActiva } from '../api/comandos';
import { recargarConfig } from '../api/config';
import { useComando } from '../api/useComando';
import { enModoCliente, esCancelacion } from '../bridge';
import { prepararSinServidor } from '../clienteRed';
import { setEstado } from '../store';
import { esAdmin as esAdminDe, puedeLlamar, tienePermiso as tienePermisoDe } from './permisos';

export interface SesionValor {
  sesion: SesionActiva | null;
  setSesion: (s: SesionActiva | null) => void;
  cerrarSesion: () => Promise<void>;
  esAdmin: boolean;
  tienePermiso: (clave: string) => boolean;
  // Whether the signed-in user may run `comando` (what its declaration needs).
  puede: (comando: NombreComando) => boolean;
}

const SesionContext = createContext<SesionValor | null>(null);

export function useSesion(): SesionValor {
  const v = useContext(SesionContext);
  if (!v) throw new Error('useSesion debe usarse dentro de SesionProvider');
  return v;
}

const INTERVALO_INACTIVIDAD_MS = 30_000;
const EVENTOS_ACTIVIDAD = ['mousemove', 'keydown', 'click', 'touchstart', 'scroll'] as const;

// Minutes of the idle limit from the setting's text: "" means 15; a text that
// is not a number gives NaN, which never signs out.
export function limiteInactividad(texto: string | undefined): number {
  const t = (texto ?? '').trim();
  if (t === '') return 15;
  return /^[+-]?\d+$/.test(t) ? Number.parseInt(t, 10) : Number.NaN;
}

export function SesionProvider({ inicial, children }: { inicial: SesionActiva | null; children: ReactNode }) {
  const [sesion, setSesion] = useState<SesionActiva | null>(inicial);
  const { ejecutar } = useComando();

  // The page signs out whatever the back end answered.
  const cerrarSesion = useCallback(async () => {
    await ejecutar('cerrar_sesion', {}, { avisoError: null });
    // A client till's back end learns from its server that nobody is signed in.
    if (enModoCliente()) await ejecutar('obtener_sesion_de_la_caja', {}, { local: true, avisoError: null, releer: false });
    setSesion(null);
  }, [ejecutar]);

  // Each sign-in reads the settings afresh for the whole frame. The idle
  // limit read then stays in force until the next sign-in; the sign-in
  // itself counts as activity. A failed reading leaves every setting at its
  // default (the limit at 15 minutes).
  const ultimaActividad = useRef(Date.now());
  const limite = useRef(15);
  useEffect(() => {
    if (!sesion) return;
    if (enModoCliente()) void prepararSinServidor();
    ultimaActividad.current = Date.now();
    limite.current = 15;
    const lectura = new AbortController();
    recargarConfig({ signal: lectura.signal }).then(
      (c) => {
        if (!lectura.signal.aborted) limite.current = limiteInactividad(c.timeout_inactividad);
      },
      (e: unknown) => {
        // A client till without its server keeps the settings it works with.
        if (!lectura.signal.aborted && !esCancelacion(e) && !enModoCliente()) setEstado({ config: {} });
      },
    );
    const marcar = () => {
      ultimaActividad.current = Date.now();
    };
    for (const ev of EVENTOS_ACTIVIDAD) window.addEventListener(ev, marcar, { capture: true, passive: true });
    const timer = window.setInterval(() => {
      const min = limite.current;
      if (!(min > 0)) return;
      if ((Date.now() - ultimaActividad.current) / 60_000 >= min) void cerrarSesion();
    }, INTERVALO_INACTIVIDAD_MS);
    return () => {
      lectura.abort();
      for (const ev of EVENTOS_ACTIVIDAD) window.removeEventListener(ev, marcar, { capture: true });
      window.clearInterval(timer);
    };
  }, [sesion, cerrarSesion]);

  const valor = useMemo<SesionValor>(
    () => ({
      sesion,
      setSesion,
      cerrarSesion,
      esAdmin: esAdminDe(sesion),
      tienePermiso: (clave: string) => tienePermisoDe(sesion, clave),
      puede: (comando: NombreComando) => puedeLlamar(sesion, comando),
    }),
    [sesion, cerrarSesion],
  );
  return <SesionContext.Provider value={valor}>{children}</SesionContext.Provider>;
}
