// Draws the screen of one path inside the frame.
import { Suspense } from 'react';
import NoDisponible from '../components/NoDisponible';
import { pantallaDe, tituloRuta } from './rutas';

export function Cargando() {
  return (
    <div className="cargando-contenido" role="status">
      <span className="spinner" aria-hidden="true" />
      Cargando…
    </div>
  );
}

export default function Pantalla({ ruta }: { ruta: string }) {
  // A path that is not a screen's shows the home screen.
  const p = pantallaDe(ruta) ?? pantallaDe('/');
  const Componente = p?.componente;
  return (
    <Suspense fallback={<Cargando />}>
      {Componente ? <Componente /> : <NoDisponible titulo={tituloRuta(p?.path ?? '/')} />}
    </Suspense>
  );
}
