// The in-page save-file dialog: the person names the file, which the back end
// writes among the window's generated files and the browser then downloads:
//   const { guardarComo, dialogoGuardar } = useGuardarComo();
//   const nombre = await guardarComo({ nombre: 'inventario.csv', filtros: [{ nombre: 'CSV', extensiones: ['csv'] }] });
//   if (nombre) ...send it as the command's path, then descargarRuta(nombre)
//   ...and render {dialogoGuardar} once.
import { useCallback, useState, type ReactNode } from 'react';
import Dialogo from './Dialogo';

export interface FiltroArchivo {
  nombre: string;
  extensiones: string[];
}

interface OpcionesGuardar {
  nombre: string;
  filtros: FiltroArchivo[];
}

// The name as a plain file name: no folders, and the filter's extension when
// it has none of the filter's.
export function nombreArchivoGuardado(escrito: string, filtros: FiltroArchivo[]): string {
  let n = escrito.trim().replace(/[/\\]/g, '_');
  if (n === '' || n === '.' || n === '..') return '';
  const ext = filtros.flatMap((f) => f.extensiones);
  if (ext.length > 0 && !ext.some((e) => n.toLowerCase().endsWith(`.${e.toLowerCase()}`))) n += `.${ext[0]}`;
  return n;
}

function DialogoGuardar({ op, onFin }: { op: OpcionesGuardar; onFin: (v: string | null) => void }) {
  const [nombre, setNombre] = useState(op.nombre);
  const final = nombreArchivoGuardado(nombre, op.filtros);
  const aceptar = () => {
    if (final) onFin(final);
  };
  return (
    <Dialogo
      titulo="Guardar archivo"
      onCerrar={() => onFin(null)}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={() => onFin(null)}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={!final} onClick={aceptar}>
            Guardar
          </button>
        </>
      }
    >
      <label className="campo">
        Nombre del archivo
        <input
          autoFocus
          value={nombre}
          onChange={(e) => setNombre(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') aceptar();
          }}
        />
      </label>
      <p className="modal-mensaje">
        Tipo: {op.filtros.map((f) => `${f.nombre} (${f.extensiones.map((e) => `*.${e}`).join(', ')})`).join(', ')}
      </p>
    </Dialogo>
  );
}

export function useGuardarComo() {
  const [pendiente, setPendiente] = useState<{ op: OpcionesGuardar; resolver: (v: string | null) => void } | null>(null);
  const guardarComo = useCallback(
    (op: OpcionesGuardar) => new Promise<string | null>((resolver) => setPendiente({ op, resolver })),
    [],
  );
  let dialogoGuardar: ReactNode = null;
  if (pendiente) {
    const { op, resolver } = pendiente;
    dialogoGuardar = (
      <DialogoGuardar
        op={op}
        onFin={(v) => {
          setPendiente(null);
          resolver(v);
        }}
      />
    );
  }
  return { guardarComo, dialogoGuardar };
}
