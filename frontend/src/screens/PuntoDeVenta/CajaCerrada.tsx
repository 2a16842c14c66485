// The sale screen while no cash session is open: nothing can be sold until
// the drawer is opened.
import { navegar } from '../../store';

export default function CajaCerrada() {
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
