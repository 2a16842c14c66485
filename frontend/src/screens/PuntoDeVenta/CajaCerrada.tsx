// The sale screen while no cash session is open: nothing can be sold until
// the drawer is opened. On a till whose server is away and that knows no
// drawer of its own, it says the server cannot be reached instead; when the
// drawer could not be read for another reason, it says so with the reason
// and offers to read it again (whether the drawer is open is not known).
import { navegar } from '../../store';

interface Props {
  sinServidor?: boolean;
  // The text of the drawer's reading that failed, if it did.
  errorLectura?: string | null;
  onReintentar?: () => void;
}

export default function CajaCerrada({ sinServidor = false, errorLectura = null, onReintentar }: Props) {
  if (errorLectura !== null)
    return (
      <div className="pv-pantalla">
        <header className="pv-cabecera">
          <h1>Punto de Venta</h1>
        </header>
        <div className="pv-caja-cerrada" data-testid="caja-sin-leer" role="alert">
          <div className="pv-caja-cerrada-icono">!</div>
          <h2>No se pudo leer la caja</h2>
          <p>No se sabe si la caja de este terminal está abierta: {errorLectura}</p>
          {onReintentar && (
            <button type="button" className="btn btn-primario" onClick={onReintentar}>
              Volver a leer la caja
            </button>
          )}
        </div>
      </div>
    );
  if (sinServidor)
    return (
      <div className="pv-pantalla">
        <header className="pv-cabecera">
          <h1>Punto de Venta</h1>
        </header>
        <div className="pv-caja-cerrada" data-testid="caja-sin-servidor" role="alert">
          <div className="pv-caja-cerrada-icono">!</div>
          <h2>Sin conexión al servidor</h2>
          <p>
            No se pudo saber si la caja de este terminal está abierta: el equipo servidor no responde. Revise la red y que
            el servidor esté encendido; la pantalla vuelve a leer la caja cuando el servidor responda.
          </p>
        </div>
      </div>
    );
  return (
    <div className="pv-pantalla">
      <header className="pv-cabecera">
        <h1>Punto de Venta</h1>
      </header>
      <div className="pv-caja-cerrada" data-testid="caja-cerrada">
        <div className="pv-caja-cerrada-icono">$</div>
        <h2>Caja Cerrada</h2>
        <p>Debe abrir la caja antes de comenzar a vender.</p>
        <button type="button" className="btn btn-primario" onClick={() => navegar('/caja')}>
          Abrir Caja <kbd>F5</kbd>
        </button>
      </div>
    </div>
  );
}
