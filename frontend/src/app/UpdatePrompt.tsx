// The update prompt under the header: looks for a new version, offers it,
// walks the user through a short checklist, shows the download and restarts.
import { useCallback, useEffect, useRef, useState } from 'react';
import Dialogo from '../components/Dialogo';
import { updaterDownloadAndInstall } from '../api/ajustes';
import type { ActualizacionDisponible } from '../api/comandos';
import { recargarConfig } from '../api/config';
import { comandoLocal, escucharEvento, mensajeError } from '../bridge';
import { useConfig } from '../store';

type EstadoPrompt = 'idle' | 'buscando' | 'disponible' | 'checklist' | 'descargando' | 'instalado' | 'al-dia' | 'error';
type TipoVerificacion = 'inicio' | 'auto' | 'pedido';

const INICIO_MS = 3_000;
const CADA_HORA_MS = 3_600_000;
const PAGINA_DESCARGA_DEFECTO = 'https://zarquentovila.com/descargas';

const MARCAS_BLOQUEO = [
  'error opening file for writing',
  'the process cannot access the file',
  'access is denied',
  '(os error 5)',
  '(os error 32)',
];

export function esInstalacionBloqueada(mensaje: string): boolean {
  const m = mensaje.toLowerCase();
  return MARCAS_BLOQUEO.some((x) => m.includes(x));
}

const CASILLAS: [string, string][] = [
  [
    'Esta es la única ventana de Zarquentovila abierta',
    'Si tienes Zarquentovila abierto en otra PC de la red o en otra ventana de Windows, ciérralas todas antes de actualizar.',
  ],
  [
    'Pausé temporalmente mi antivirus (10 minutos)',
    'Antivirus como 360 Total Security, Norton, McAfee o AVG bloquean el archivo .exe durante el reemplazo. Pausa la protección o agrega Zarquentovila a la lista blanca.',
  ],
  [
    'No tengo ventas a medio cobrar ni formularios abiertos',
    'La app se reiniciará automáticamente. Cualquier dato no guardado se pierde. Verifica antes de continuar.',
  ],
];

export default function UpdatePrompt() {
  const [estado, setEstado] = useState<EstadoPrompt>('idle');
  const [update, setUpdate] = useState<ActualizacionDisponible | null>(null);
  const [progreso, setProgreso] = useState(0);
  const [mensaje, setMensaje] = useState('');
  const [descartado, setDescartado] = useState(false);
  const [casillas, setCasillas] = useState([false, false, false]);
  const paginaDescarga = useConfig().update_pagina_descarga || PAGINA_DESCARGA_DEFECTO;

  const timers = useRef<number[]>([]);
  const despues = useCallback((ms: number, fn: () => void) => {
    timers.current.push(window.setTimeout(fn, ms));
  }, []);

  const fallar = useCallback((texto: string) => {
    setMensaje(texto);
    setEstado('error');
  }, []);

  const reiniciar = useCallback(async () => {
    try {
      await comandoLocal('process_restart');
      // The new process opens its own window; this one has nothing left to show.
      window.close();
    } catch (e) {
      fallar(mensajeError(e));
    }
  }, [fallar]);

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
        // One command both checks and downloads.
        if (tipo !== 'pedido') {
          setProgreso(0);
          setEstado('descargando');
        }
        const dejar = escucharEvento<number>('update-beta-progress', (p) => {
          setProgreso(typeof p === 'number' ? p : 0);
          setEstado('descargando');
        });
        try {
          const version = await comandoLocal('verificar_update_canal', { canal: 'beta' });
          if (version) {
            setUpdate({ version, body: '' });
            setEstado('instalado');
            despues(1_500, () => void reiniciar());
          } else if (tipo === 'pedido') {
            alDia();
          } else {
            setEstado('idle');
          }
        } catch (e) {
          if (tipo === 'pedido') fallar(`No se pudo verificar (canal beta): ${mensajeError(e)}`);
          else setEstado('idle');
        } finally {
          dejar();
        }
        return;
      }

      try {
        const u = await comandoLocal('updater_check');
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
      } catch (e) {
        if (tipo === 'pedido') fallar(`No se pudo verificar actualizaciones: ${mensajeError(e)}`);
        else if (tipo === 'inicio') setEstado('idle');
      }
    },
    [alDia, despues, fallar, instalar, reiniciar],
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

  if (estado === 'idle' || descartado) return null;
  const version = update?.version ?? '';

  switch (estado) {
    case 'buscando':
      return (
        <div className="upd-barra upd-info" role="status">
          <span className="upd-gira">🔄</span> Buscando actualización...
        </div>
      );
    case 'disponible':
      return (
        <div className="upd-banner" role="region" aria-label="Actualización disponible">
          <div className="upd-banner-texto">
            <div>
              <span className="upd-emoji">🎉</span> <strong>Nueva versión {version} disponible</strong>
            </div>
            <div className="upd-sub">Aplica el cambio cuando termines lo que estás haciendo — se cerrará y reiniciará la app.</div>
            <details className="upd-detalles">
              <summary>Ver detalles de la actualización</summary>
              <div className="upd-notas">
                {update?.body ||
                  'Esta nueva versión incluye correcciones y mejoras. Revise el detalle completo en GitHub.'}
              </div>
            </details>
          </div>
          <div className="upd-banner-botones">
            <button
              type="button"
              className="btn btn-primario"
              onClick={() => {
                setCasillas([false, false, false]);
                setEstado('checklist');
              }}
            >
              ⬆ Actualizar ahora
            </button>
            <button
              type="button"
              className="btn btn-secundario"
              title="Te recordaremos en la próxima verificación (60 min) o al reiniciar la app"
              onClick={() => setDescartado(true)}
            >
              Más tarde
            </button>
          </div>
        </div>
      );
    case 'checklist': {
      const marcadas = casillas.filter(Boolean).length;
      return (
        <Dialogo
          titulo={<>⚠ Antes de actualizar a v{version}</>}
          etiqueta={null}
          onCerrar={() => setEstado('disponible')}
          clase="upd-checklist"
          botones={
            <>
              <button type="button" className="btn btn-secundario" onClick={() => setEstado('disponible')}>
                Cancelar
              </button>
              <button
                type="button"
                className="btn btn-primario"
                disabled={marcadas < 3}
                onClick={() => update && void instalar(update)}
              >
                {marcadas === 3 ? '✓ Comenzar instalación' : `Marca las 3 casillas (${marcadas}/3)`}
              </button>
            </>
          }
        >
          <p className="modal-mensaje">
            Para evitar errores de instalación, confirma estas 3 cosas. Marca cada casilla cuando lo hayas hecho:
          </p>
          {CASILLAS.map(([titulo, detalle], i) => (
            <label key={titulo} className={`upd-casilla${casillas[i] ? ' marcada' : ''}`}>
              <input
                type="checkbox"
                checked={casillas[i]}
                onChange={(e) => setCasillas((c) => c.map((v, k) => (k === i ? e.target.checked : v)))}
              />
              <span>
                <strong>{titulo}</strong>
                <span className="upd-casilla-detalle">{detalle}</span>
              </span>
            </label>
          ))}
        </Dialogo>
      );
    }
    case 'descargando':
      return (
        <div className="upd-barra upd-info" role="status">
          <div>
            ⬆ Descargando v{version}... {progreso}%
          </div>
          <div className="upd-progreso">
            <div className="upd-progreso-relleno" style={{ width: `${progreso}%` }} />
          </div>
        </div>
      );
    case 'instalado':
      return (
        <div className="upd-barra upd-exito" role="status">
          ✓ Actualización instalada. Reiniciando...
        </div>
      );
    case 'al-dia':
      return (
        <div className="upd-barra upd-exito" role="status">
          ✓ Estás en la última versión.
          <button type="button" className="upd-cerrar" title="Cerrar" onClick={() => setEstado('idle')}>
            ×
          </button>
        </div>
      );
    case 'error':
      if (esInstalacionBloqueada(mensaje)) {
        return (
          <Dialogo
            titulo="⚠ La instalación se bloqueó"
            etiqueta={null}
            clase="upd-bloqueo"
            rol="alertdialog"
            botones={
              <>
                <button
                  type="button"
                  className="btn btn-secundario"
                  onClick={() => {
                    setDescartado(true);
                    setEstado('idle');
                    setMensaje('');
                  }}
                >
                  Cerrar y reintentar después
                </button>
                <button
                  type="button"
                  className="btn btn-primario"
                  onClick={() => {
                    setMensaje('');
                    setEstado('idle');
                    setDescartado(false);
                    despues(500, () => void verificar('auto'));
                  }}
                >
                  Reintentar ahora
                </button>
              </>
            }
          >
            <p>Windows no pudo reemplazar el archivo de Zarquentovila. Casi siempre es por una de estas 3 razones:</p>
            <ol className="upd-razones">
              <li>
                <strong>Antivirus bloqueando el .exe.</strong> Si tienes 360 Total Security, Norton, McAfee, AVG o similar:
                <ul>
                  <li>Click derecho en el ícono del antivirus en la bandeja del sistema</li>
                  <li>Buscar "Pausar protección" o "Desactivar temporalmente" → 10 minutos</li>
                  <li>Reintentar la actualización</li>
                </ul>
              </li>
              <li>
                <strong>Otra ventana de Zarquentovila abierta.</strong> Abre el <strong>Administrador de tareas</strong>{' '}
                (<kbd>Ctrl+Shift+Esc</kbd>) y termina todos los procesos <code>zarquentovila-pos.exe</code> antes de
                reintentar.
              </li>
              <li>
                <strong>Permisos insuficientes.</strong> Cierra Zarquentovila, descarga el instalador manualmente desde{' '}
                <a href={paginaDescarga} target="_blank" rel="noreferrer">
                  {paginaDescarga}
                </a>
                , click derecho → "<strong>Ejecutar como administrador</strong>".
              </li>
            </ol>
            <div className="upd-detalle">
              <span>Detalle técnico:</span> <code>{mensaje}</code>
            </div>
          </Dialogo>
        );
      }
      return (
        <div className="upd-barra upd-error" role="alert">
          ⚠ Error al actualizar: {mensaje}
          <button type="button" className="upd-cerrar" title="Cerrar" onClick={() => setDescartado(true)}>
            x
          </button>
        </div>
      );
    default:
      return null;
  }
}
