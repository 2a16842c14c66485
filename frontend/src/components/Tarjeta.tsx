// A card of a long settings-like page: an icon, a title, an optional line of
// introduction, optional actions on the right of the title, and its content.
import './Tarjeta.css';
import type { ReactNode } from 'react';

export interface TarjetaProps {
  id?: string;
  titulo: ReactNode;
  icono?: ReactNode;
  intro?: ReactNode;
  acciones?: ReactNode;
  peligro?: boolean;
  children: ReactNode;
}

export default function Tarjeta({ id, titulo, icono, intro, acciones, peligro, children }: TarjetaProps) {
  return (
    <section id={id} className={`tarjeta${peligro ? ' tarjeta-peligro' : ''}`} aria-labelledby={id ? `${id}-titulo` : undefined}>
      <header className="tarjeta-cabecera">
        {icono && <span className="tarjeta-icono">{icono}</span>}
        <div className="tarjeta-titulos">
          <h2 className="tarjeta-titulo" id={id ? `${id}-titulo` : undefined}>
            {titulo}
          </h2>
          {intro && <p className="tarjeta-intro">{intro}</p>}
        </div>
        {acciones && <div className="tarjeta-acciones">{acciones}</div>}
      </header>
      <div className="tarjeta-cuerpo">{children}</div>
    </section>
  );
}
