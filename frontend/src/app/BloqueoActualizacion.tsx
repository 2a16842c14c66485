// The installation Windows would not let replace the program's file: the
// usual reasons, what to do about each, and the technical detail.
import Dialogo from '../components/Dialogo';
import { useConfig } from '../store';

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

interface Props {
  mensaje: string;
  onCerrar: () => void;
  onReintentar: () => void;
}

export default function BloqueoActualizacion({ mensaje, onCerrar, onReintentar }: Props) {
  const paginaDescarga = useConfig().update_pagina_descarga || PAGINA_DESCARGA_DEFECTO;
  return (
    <Dialogo
      titulo="⚠ La instalación se bloqueó"
      etiqueta={null}
      clase="upd-bloqueo"
      rol="alertdialog"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cerrar y reintentar después
          </button>
          <button type="button" className="btn btn-primario" onClick={onReintentar}>
            Reintentar ahora
          </button>
        </>
      }
    >
      <p>Windows no pudo reemplazar el archivo de Zarquentovila. Casi siempre es por una de estas 3 razones:</p>
      <ol className="upd-razones">
        <li>
          <strong>Antivirus bloqueando el .exe.</strong> Si tiene 360 Total Security, Norton, McAfee, AVG o similar:
          <ul>
            <li>Clic derecho en el ícono del antivirus en la bandeja del sistema</li>
            <li>Buscar "Pausar protección" o "Desactivar temporalmente" → 10 minutos</li>
            <li>Reintentar la actualización</li>
          </ul>
        </li>
        <li>
          <strong>Otra ventana de Zarquentovila abierta.</strong> Abra el <strong>Administrador de tareas</strong>{' '}
          (<kbd>Ctrl+Shift+Esc</kbd>) y termina todos los procesos <code>zarquentovila-pos.exe</code> antes de
          reintentar.
        </li>
        <li>
          <strong>Permisos insuficientes.</strong> Cierre Zarquentovila, descargue el instalador manualmente desde{' '}
          <a href={paginaDescarga} target="_blank" rel="noreferrer">
            {paginaDescarga}
          </a>
          , clic derecho → "<strong>Ejecutar como administrador</strong>".
        </li>
      </ol>
      <div className="upd-detalle">
        <span>Detalle técnico:</span> <code>{mensaje}</code>
      </div>
    </Dialogo>
  );
}
