// Catches a failure while drawing and replaces the window with a way out.
import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Estado {
  error: unknown;
  fallo: boolean;
}

export default class ErrorBoundary extends Component<{ children: ReactNode }, Estado> {
  state: Estado = { error: null, fallo: false };

  static getDerivedStateFromError(error: unknown): Estado {
    return { error, fallo: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[ErrorBoundary] Error capturado:', error, info);
  }

  render() {
    if (!this.state.fallo) return this.props.children;
    const e = this.state.error;
    const mensaje = (e instanceof Error ? e.message : e ? String(e) : '') || 'Error desconocido';
    return (
      <div className="pantalla-error" role="alert">
        <div className="pantalla-error-caja">
          <div className="marca">ZARQUENTOVILA</div>
          <h1>Ocurrio un error inesperado</h1>
          <pre className="pantalla-error-detalle">{mensaje}</pre>
          <button type="button" className="btn btn-primario" onClick={() => window.location.reload()}>
            Recargar Aplicación
          </button>
        </div>
      </div>
    );
  }
}
