// The update prompt's course: looking for a new version at start, every hour
// and when asked, the download with its progress, and the restart. Every
// check and the restart run on this machine's own back end.
import { useCallback, useEffect, useRef, useState } from 'react';
import { updaterDownloadAndInstall } from '../api/ajustes';
import type { ActualizacionDisponible } from '../api/comandos';
import { recargarConfig } from '../api/config';
import { useComando } from '../api/useComando';
import { escucharEvento, mensajeError } from '../bridge';

export type EstadoPrompt = 'idle' | 'buscando' | 'disponible' | 'checklist' | 'descargando' | 'instalado' | 'al-dia' | 'error';
type TipoVerificacion = 'inicio' | 'auto' | 'pedido';

const INICIO_MS = 3_000;
const CADA_HORA_MS = 3_600_000;

export function useActualizacion() {
  const [estado, setEstado] = useState<EstadoPrompt>('idle');
  const [update, setUpdate] = useState<ActualizacionDisponible | null>(null);
  const [progreso, setProgreso] = useState(0);
  const [mensaje, setMensaje] = useState('');
  const [descartado, setDescartado] = useState(false);
  // A check the person asks for is its own call, even while a timed one is
  // still under way: its answer is the one told.
  const pedidos = useComando();
  const automaticos = useComando();
  const ejecutarPedido = pedidos.ejecutar;
  const ejecutar = automaticos.ejecutar;

  const timers = useRef<number[]>([]);
  const despues = useCallback((ms: number, fn: () => void) => {
    timers.current.push(window.setTimeout(fn, ms));
  }, []);

  const fallar = useCallback((texto: string) => {
    setMensaje(texto);
    setEstado('error');
  }, []);

  const reiniciar = useCallback(async () => {
    const r = await ejecutar('process_restart', {}, { local: true, avisoError: null });
    // The new process opens its own window; this one has nothing left to show.
    if (r.ok) window.close();
    else fallar(r.error);
  }, [ejecutar, fallar]);

  const alDia = useCallback(() => {
    setEstado('al-dia');
    despues(4_000, () => setEstado((s) => (s === 'al-dia' ? 'idle' : s)));
  }, [despues]);

  const instalar = useCallback(
    async (u: ActualizacionDisponible) => {
      setUpdate(u);
      setProgreso(0);
      setEstado('descargando');
      let total = 0;
      let recibido = 0;
      try {
        await updaterDownloadAndInstall((ev) => {
          if (ev.event === 'Started') total = ev.data.contentLength ?? 0;
          else if (ev.event === 'Progress') {
            recibido += ev.data.chunkLength;
            if (total > 0) setProgreso(Math.min(100, Math.round((recibido / total) * 100)));
          } else setProgreso(100);
        });
      } catch (e) {
        fallar(mensajeError(e));
        return;
      }
      setEstado('instalado');
      despues(4_000, () => void reiniciar());
    },
    [despues, fallar, reiniciar],
  );

  // The beta channel: one command both checks and downloads.
  const verificarBeta = useCallback(
    async (tipo: TipoVerificacion) => {
      if (tipo !== 'pedido') {
        setProgreso(0);
        setEstado('descargando');
      }
      const dejar = escucharEvento<number>('update-beta-progress', (p) => {
        setProgreso(typeof p === 'number' ? p : 0);
        setEstado('descargando');
      });
      const llamar = tipo === 'pedido' ? ejecutarPedido : ejecutar;
      const r = await llamar('verificar_update_canal', { canal: 'beta' }, { local: true, avisoError: null });
      dejar();
      if (!r.ok) {
        if (tipo === 'pedido') fallar(`No se pudo verificar (canal beta): ${r.error}`);
        else setEstado('idle');
      } else if (r.datos) {
        setUpdate({ version: r.datos, body: '' });
        setEstado('instalado');
        despues(1_500, () => void reiniciar());
      } else if (tipo === 'pedido') {
        alDia();
      } else {
        setEstado('idle');
      }
    },
    [alDia, despues, ejecutar, ejecutarPedido, fallar, reiniciar],
  );

  const verificar = useCallback(
    async (tipo: TipoVerificacion) => {
      if (tipo === 'inicio') {
        setEstado('buscando');
        setDescartado(false);
      }
      let beta = false;
      try {
        beta = (await recargarConfig()).update_canal === 'beta';
      } catch {
        beta = false;
      }
      if (beta) {
        await verificarBeta(tipo);
        return;
      }

      const llamar = tipo === 'pedido' ? ejecutarPedido : ejecutar;
      const r = await llamar('updater_check', {}, { local: true, avisoError: null });
      if (!r.ok) {
        if (tipo === 'pedido') fallar(`No se pudo verificar actualizaciones: ${r.error}`);
        else if (tipo === 'inicio') setEstado('idle');
        return;
      }
      const u = r.datos;
      if (u) {
        setUpdate(u);
        if (tipo === 'inicio') {
          await instalar(u);
        } else {
          setEstado('disponible');
          setDescartado(false);
        }
      } else if (tipo === 'pedido') {
        alDia();
      } else if (tipo === 'inicio') {
        setEstado('idle');
      }
    },
    [alDia, ejecutar, ejecutarPedido, fallar, instalar, verificarBeta],
  );

  useEffect(() => {
    const t = window.setTimeout(() => void verificar('inicio'), INICIO_MS);
    const h = window.setInterval(() => void verificar('auto'), CADA_HORA_MS);
    const pedido = () => void verificar('pedido');
    window.addEventListener('zarquentovila:verificar-update', pedido);
    const pendientes = timers.current;
    return () => {
      window.clearTimeout(t);
      window.clearInterval(h);
      window.removeEventListener('zarquentovila:verificar-update', pedido);
      for (const x of pendientes) window.clearTimeout(x);
    };
  }, [verificar]);

  // "Más tarde" and closing a failure: hidden until the next check.
  const descartar = () => setDescartado(true);
  const verChecklist = () => setEstado('checklist');
  const volverAOferta = () => setEstado('disponible');
  const cerrar = () => setEstado('idle');
  // The blocked installation's two ways out: later, or another check now.
  const cerrarBloqueo = () => {
    setDescartado(true);
    setEstado('idle');
    setMensaje('');
  };
  const reintentar = () => {
    setMensaje('');
    setEstado('idle');
    setDescartado(false);
    despues(500, () => void verificar('auto'));
  };

  return { estado, update, progreso, mensaje, descartado, instalar, descartar, verChecklist, volverAOferta, cerrar, cerrarBloqueo, reintentar };
}
