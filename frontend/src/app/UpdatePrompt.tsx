// The update prompt under the header: looks for a new version, offers it,
// walks the user through a short checklist, shows the download and restarts.
// Its course is in useActualizacion; here is what each step shows.
import BloqueoActualizacion, { esInstalacionBloqueada } from './BloqueoActualizacion';
import ChecklistActualizacion from './ChecklistActualizacion';
import { useActualizacion } from './useActualizacion';

export default function UpdatePrompt() {
  const a = useActualizacion();
  const { estado, update, progreso, mensaje } = a;

  if (estado === 'idle' || a.descartado) return null;
  const version = update?.version ?? '';

  switch (estado) {
    case 'buscando':
      return (
        <div className="upd-barra upd-info" role="status">
          <span className="upd-gira">🔄</span> Buscando actualización...
        </div>
      );
    case 'disponible':
      return (
        <div className="upd-banner" role="region" aria-label="Actualización disponible">
          <div className="upd-banner-texto">
            <div>
              <span className="upd-emoji">🎉</span> <strong>Nueva versión {version} disponible</strong>
            </div>
            <div className="upd-sub">Aplique el cambio cuando termine lo que está haciendo — se cerrará y reiniciará la app.</div>
            <details className="upd-detalles">
              <summary>Ver detalles de la actualización</summary>
              <div className="upd-notas">
                {update?.body ||
                  'Esta nueva versión incluye correcciones y mejoras. Revise el detalle completo en GitHub.'}
              </div>
            </details>
          </div>
          <div className="upd-banner-botones">
            <button type="button" className="btn btn-primario" onClick={a.verChecklist}>
              ⬆ Actualizar ahora
            </button>
            <button
              type="button"
              className="btn btn-secundario"
              title="Se lo recordaremos en la próxima verificación (60 min) o al reiniciar la app"
              onClick={a.descartar}
            >
              Más tarde
            </button>
          </div>
        </div>
      );
    case 'checklist':
      return (
        <ChecklistActualizacion version={version} onCancelar={a.volverAOferta} onComenzar={() => update && void a.instalar(update)} />
      );
    case 'descargando':
      return (
        <div className="upd-barra upd-info" role="status">
          <div>
            ⬆ Descargando v{version}... {progreso}%
          </div>
          <div className="upd-progreso">
            <div className="upd-progreso-relleno" style={{ width: `${progreso}%` }} />
          </div>
        </div>
      );
    case 'instalado':
      return (
        <div className="upd-barra upd-exito" role="status">
          ✓ Actualización instalada. Reiniciando...
        </div>
      );
    case 'al-dia':
      return (
        <div className="upd-barra upd-exito" role="status">
          ✓ Tiene la última versión.
          <button type="button" className="upd-cerrar" title="Cerrar" onClick={a.cerrar}>
            ×
          </button>
        </div>
      );
    case 'error':
      if (esInstalacionBloqueada(mensaje)) {
        return <BloqueoActualizacion mensaje={mensaje} onCerrar={a.cerrarBloqueo} onReintentar={a.reintentar} />;
      }
      return (
        <div className="upd-barra upd-error" role="alert">
          ⚠ Error al actualizar: {mensaje}
          <button type="button" className="upd-cerrar" title="Cerrar" onClick={a.descartar}>
            x
          </button>
        </div>
      );
    default:
      return null;
  }
}
