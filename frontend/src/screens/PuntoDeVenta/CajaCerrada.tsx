// The sale screen while no cash session is open: nothing can be sold until
// the drawer is opened. On a till whose server is away and that knows no
// drawer of its own, it says the server cannot be reached instead.
import { navegar } from '../../store';

export default function CajaCerrada({ sinServidor = false }: { sinServidor?: boolean }) {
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
