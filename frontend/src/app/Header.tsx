// The header: where the user is, who is signed in, theme, keys and sign-out.
import { House, Keyboard, LogOut, Moon, Settings, Sun, Wallet } from 'lucide-react';
import { setTema, useConfig, useEstado, useRuta } from '../store';
import { puedeAbrir, tituloConTecla, tituloRuta, VERSION } from './rutas';
import { useSesion } from './sesion';
import { irA } from './Sidebar';

export default function Header({ onAtajos }: { onAtajos: () => void }) {
  const { sesion, cerrarSesion } = useSesion();
  const ruta = useRuta();
  const tema = useEstado((s) => s.tema);
  const negocio = (useConfig().nombre_negocio ?? '').trim();
  const enPos = ruta === '/pos';

  return (
    <header className="header">
      <a href="/" className="hd-inicio" title="Ir a Inicio" onClick={(e) => irA(e, '/')}>
        <span className="hd-logo" aria-hidden="true">
          Z
        </span>
        {negocio && (
          <>
            <span className="hd-negocio">{negocio}</span>
            <span className="hd-punto">·</span>
          </>
        )}
        <span className="hd-titulo" data-testid="titulo-pantalla">
          {tituloRuta(ruta)}
        </span>
      </a>

      <div className="hd-derecha">
        {enPos && (
          <a href="/" className="hd-boton" title="Inicio" aria-label="Inicio" onClick={(e) => irA(e, '/')}>
            <House size={18} />
          </a>
        )}
        <a
          href="/caja"
          className={`hd-boton hd-caja${ruta === '/caja' ? ' actual' : ''}`}
          title={tituloConTecla('/caja')}
          onClick={(e) => irA(e, '/caja')}
        >
          <Wallet size={18} />
          <span>Caja</span>
        </a>
        {puedeAbrir(sesion, '/config') && (
          <a
            href="/config"
            className={`hd-boton${ruta === '/config' ? ' actual' : ''}`}
            title={tituloConTecla('/config')}
            aria-label="Configuración"
            onClick={(e) => irA(e, '/config')}
          >
            <Settings size={18} />
          </a>
        )}
        <div className="hd-usuario">
          <span className="hd-nombre" data-testid="usuario-nombre">
            {sesion?.nombre}
          </span>
          <span className={`hd-rol${sesion?.rol === 'ADMIN' ? ' admin' : ''}`}>{sesion?.rol}</span>
        </div>
        <button
          type="button"
          className="hd-boton"
          title={tema === 'dark' ? 'Cambiar a tema claro' : 'Cambiar a tema oscuro'}
          aria-label={tema === 'dark' ? 'Cambiar a tema claro' : 'Cambiar a tema oscuro'}
          onClick={() => setTema(tema === 'dark' ? 'light' : 'dark')}
        >
          {tema === 'dark' ? <Sun size={18} /> : <Moon size={18} />}
        </button>
        <button type="button" className="hd-boton" title="Atajos de Teclado" aria-label="Atajos de Teclado" onClick={onAtajos}>
          <Keyboard size={18} />
        </button>
        {!enPos && (
          <button type="button" className="hd-boton hd-salir" onClick={() => void cerrarSesion()}>
            <LogOut size={16} />
            <span>Salir</span>
          </button>
        )}
        <span className="hd-version">v{VERSION}</span>
      </div>
    </header>
  );
}
