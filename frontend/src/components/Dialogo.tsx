// A framed dialog of the management screens: title, close button and any
// content; a click outside closes it.
import type { ReactNode } from 'react';

export default function Dialogo({ titulo, ancho, onCerrar, children }: { titulo: string; ancho: number; onCerrar: () => void; children: ReactNode }) {
  return (
    <div className="modal-fondo" onClick={onCerrar}>
      <div className="modal vd-modal" role="dialog" aria-modal="true" aria-label={titulo} style={{ width: `min(${ancho}px, 100%)` }} onClick={(e) => e.stopPropagation()}>
        <div className="modal-cabecera">
          <h2 className="modal-titulo">{titulo}</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={onCerrar}>
            ×
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
