// The release channel and a check for a new version now.
import { RefreshCw, Sparkles } from 'lucide-react';
import { VERSION } from '../../app/rutas';
import Tarjeta from '../../components/Tarjeta';
import { useGuardarYa, type PropsTarjeta } from './comun';

export default function TarjetaActualizaciones(props: PropsTarjeta) {
  const { aj, avisos } = props;
  const guardarYa = useGuardarYa(props);
  const beta = aj.valor('update_canal') === 'beta';
  return (
    <Tarjeta
      id="cfg-actualizaciones"
      icono={<Sparkles size={18} />}
      titulo="Actualizaciones"
      intro="Elija el canal de actualizaciones que recibirá esta instalación."
    >
      <div className="cfg-canales">
        <label className={`cfg-canal${beta ? '' : ' elegido'}`}>
          <input type="radio" name="update_canal" checked={!beta} onChange={() => void guardarYa('update_canal', 'stable', 'Canal: estable')} />
          <span>
            <strong>🟢 Estable (recomendado)</strong>
            <small>Versiones oficiales, probadas.</small>
          </span>
        </label>
        <label className={`cfg-canal${beta ? ' elegido' : ''}`}>
          <input
            type="radio"
            name="update_canal"
            checked={beta}
            onChange={() => void guardarYa('update_canal', 'beta', 'Canal: beta (versiones de prueba)')}
          />
          <span>
            <strong>🟡 Beta (testers)</strong>
            <small>Versiones anticipadas que pueden contener errores. Solo para testers autorizados.</small>
          </span>
        </label>
      </div>
      <p className="cfg-nota">
        💡 Los cambios se aplican en el próximo chequeo (al iniciar la app o cada 60 min mientras esté abierta). Versión actual: v{VERSION}
      </p>
      <div className="cfg-botones">
        <button
          type="button"
          className="btn btn-secundario"
          onClick={() => {
            window.dispatchEvent(new CustomEvent('zarquentovila:verificar-update'));
            avisos.toast('Buscando actualizaciones...');
          }}
        >
          <RefreshCw size={15} /> Buscar actualización ahora
        </button>
        <small className="cfg-ayuda">Si hay nueva versión aparecerá un banner azul arriba en unos segundos.</small>
      </div>
    </Tarjeta>
  );
}
