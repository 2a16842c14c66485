// Draws the screen of one path inside the frame.
import { Suspense } from 'react';
import NoDisponible from '../components/NoDisponible';
import { PANTALLAS } from '../screens';
import { RUTAS, tituloRuta } from './rutas';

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
  const path = RUTAS[ruta] === undefined ? '/' : ruta;
  const Componente = PANTALLAS[path];
  return (
    <Suspense fallback={<Cargando />}>{Componente ? <Componente /> : <NoDisponible titulo={tituloRuta(path)} />}</Suspense>
  );
}
