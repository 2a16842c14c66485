// An on/off switch with its label and an optional line of description. The
// whole row is the control: a click anywhere on it toggles.
import './Interruptor.css';
import type { ReactNode } from 'react';

export interface InterruptorProps {
  activo: boolean;
  onCambio: (activo: boolean) => void;
  etiqueta: ReactNode;
  descripcion?: ReactNode;
  deshabilitado?: boolean;
  // Text after the switch (for example "Sí" / "No").
  estado?: ReactNode;
}

export default function Interruptor({ activo, onCambio, etiqueta, descripcion, deshabilitado, estado }: InterruptorProps) {
  return (
    <label className={`interruptor${deshabilitado ? ' deshabilitado' : ''}`}>
      <span className="interruptor-textos">
        <span className="interruptor-etiqueta">{etiqueta}</span>
        {descripcion && <span className="interruptor-descripcion">{descripcion}</span>}
      </span>
      <span className="interruptor-lado">
        {estado && <span className="interruptor-estado">{estado}</span>}
        <span className="interruptor-control">
          <input
            type="checkbox"
            role="switch"
            className="interruptor-input"
            checked={activo}
            disabled={deshabilitado}
            onChange={(e) => onCambio(e.target.checked)}
          />
          <span className="interruptor-pista" aria-hidden="true">
            <span className="interruptor-perilla" />
          </span>
        </span>
      </span>
    </label>
  );
}
