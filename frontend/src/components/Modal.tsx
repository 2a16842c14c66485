// The shared confirmation dialog: title, message, cancel then confirm. A click
// outside counts as cancel.
import type { ReactNode } from 'react';

export interface ModalProps {
  abierto: boolean;
  titulo: string;
  mensaje: ReactNode;
  tipo?: 'normal' | 'peligro';
  textoConfirmar?: string;
  textoCancelar?: string;
  onConfirmar: () => void;
  onCancelar: () => void;
}

export default function Modal({
  abierto,
  titulo,
  mensaje,
  tipo = 'normal',
  textoConfirmar = 'Confirmar',
  textoCancelar = 'Cancelar',
  onConfirmar,
  onCancelar,
}: ModalProps) {
  if (!abierto) return null;
  return (
    <div className="modal-fondo" onClick={onCancelar}>
      <div className="modal" role="dialog" aria-modal="true" aria-label={titulo} onClick={(e) => e.stopPropagation()}>
        <h2 className="modal-titulo">{titulo}</h2>
        <div className="modal-mensaje">{mensaje}</div>
        <div className="modal-botones">
          <button type="button" className="btn btn-secundario" onClick={onCancelar}>
            {textoCancelar}
          </button>
          <button type="button" className={`btn ${tipo === 'peligro' ? 'btn-peligro' : 'btn-primario'}`} onClick={onConfirmar}>
            {textoConfirmar}
          </button>
        </div>
      </div>
    </div>
  );
}
