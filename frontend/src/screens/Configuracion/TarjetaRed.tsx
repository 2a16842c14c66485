// "Red y Multi-Terminal": whether this machine works alone, serves the other
// terminals of the shop, or is a client of another machine's server. These
// are this machine's own settings (read and written here even on a client,
// whose other settings are the server's); they take effect at the next start.
import { Network } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { EscuchaRed } from '../../api/comandos.gen';
import { comandoLocal } from '../../bridge';
import Tarjeta from '../../components/Tarjeta';
import { textoError, type PropsTarjeta } from './comun';

type Modo = 'local' | 'servidor' | 'cliente';

// What this machine lets in now: the address and port its server listens on.
export function textoEscucha(e: EscuchaRed): string {
  if (!e.activo) return 'El servidor de red no está activo en esta sesión: ninguna caja ni teléfono puede conectarse.';
  const donde = `${e.direccion}:${e.puerto}`;
  if (e.abierta_a_la_red)
    return `Abierto a la red del local en ${donde}: las cajas y teléfonos del local pueden conectarse a este equipo.`;
  return `Solo este equipo: escuchando en ${donde}. Las otras cajas y la app móvil no pueden conectarse hasta que active el modo Servidor o la app móvil y reinicie.`;
}

export default function TarjetaRed({ avisos }: Pick<PropsTarjeta, 'avisos'>) {
  const [modo, setModo] = useState<Modo>('local');
  const [url, setUrl] = useState('');
  const [token, setToken] = useState('');
  const [puerto, setPuerto] = useState('8847');
  const [tokenNuevo, setTokenNuevo] = useState<string | null>(null);
  const [tieneToken, setTieneToken] = useState(false);
  const [prueba, setPrueba] = useState<{ ok: boolean; texto: string } | null>(null);
  const [ocupado, setOcupado] = useState(false);
  const [escucha, setEscucha] = useState<EscuchaRed | null>(null);

  useEffect(() => {
    comandoLocal('obtener_escucha_red').then(setEscucha, () => setEscucha(null));
  }, []);

  useEffect(() => {
    comandoLocal('obtener_config').then(
      (c) => {
        const m = c.modo_red === 'servidor' || c.modo_red === 'cliente' ? c.modo_red : 'local';
        setModo(m);
        setUrl(c.servidor_url ?? '');
        setToken(m === 'cliente' ? (c.servidor_token ?? '') : '');
        setPuerto(c.servidor_puerto || '8847');
        setTieneToken(Boolean(c.servidor_token_hash));
      },
      () => {},
    );
  }, []);

  const guardar = async () => {
    const datos: Record<string, string> = { modo_red: modo, servidor_puerto: puerto.trim() || '8847' };
    if (modo === 'cliente') {
      if (!/^https?:\/\/[^\s/]+/.test(url.trim())) {
        avisos.toastError('Escriba la dirección del servidor, por ejemplo http://192.168.1.10:8847');
        return;
      }
      if (!token.trim()) {
        avisos.toastError('Escriba el token que muestra el equipo servidor');
        return;
      }
      datos.servidor_url = url.trim().replace(/\/+$/, '');
      datos.servidor_token = token.trim();
    }
    setOcupado(true);
    try {
      await comandoLocal('guardar_config', { configs: datos });
      avisos.toastExito('Configuración de red guardada. Reinicie la aplicación para aplicarla.');
    } catch (e) {
      avisos.toastError(textoError(e));
    } finally {
      setOcupado(false);
    }
  };

  const generarToken = async () => {
    try {
      setTokenNuevo(await comandoLocal('generar_token_servidor'));
      setTieneToken(true);
    } catch (e) {
      avisos.toastError(textoError(e));
    }
  };

  const probar = async () => {
    setPrueba(null);
    setOcupado(true);
    try {
      setPrueba({ ok: true, texto: await comandoLocal('probar_conexion_servidor', { url: url.trim().replace(/\/+$/, ''), token: token.trim() }) });
    } catch (e) {
      setPrueba({ ok: false, texto: textoError(e) });
    } finally {
      setOcupado(false);
    }
  };

  return (
    <Tarjeta id="cfg-red" icono={<Network size={18} />} titulo="Red y Multi-Terminal" intro="Varias cajas del local trabajando sobre los mismos datos. Los cambios se aplican al reiniciar la aplicación.">
      {escucha && (
        <p className="cfg-nota" data-testid="escucha-red">
          {textoEscucha(escucha)}
        </p>
      )}
      <div className="cfg-campo" role="radiogroup" aria-label="Modo de red">
        {(
          [
            ['local', 'Solo este equipo'],
            ['servidor', 'Servidor (las otras cajas se conectan a este equipo)'],
            ['cliente', 'Cliente (esta caja trabaja con los datos de otro equipo)'],
          ] as const
        ).map(([valor, texto]) => (
          <label key={valor} className="cfg-opcion">
            <input type="radio" name="cfg-modo-red" value={valor} checked={modo === valor} onChange={() => setModo(valor)} /> {texto}
          </label>
        ))}
      </div>
      {modo === 'servidor' && (
        <div className="cfg-sub">
          <div className="cfg-campo">
            <label htmlFor="cfg-red-puerto">Puerto:</label>
            <input id="cfg-red-puerto" inputMode="numeric" value={puerto} onChange={(e) => setPuerto(e.target.value)} />
          </div>
          <p>{tieneToken ? 'Este servidor ya tiene un token. Generar uno nuevo deja fuera a las cajas que usan el anterior.' : 'Genere un token y escríbalo en cada caja cliente.'}</p>
          <button type="button" className="btn" onClick={() => void generarToken()}>
            Generar token
          </button>
          {tokenNuevo && (
            <p data-testid="token-nuevo">
              Token (anótelo: no se vuelve a mostrar): <code>{tokenNuevo}</code>
            </p>
          )}
        </div>
      )}
      {modo === 'cliente' && (
        <div className="cfg-sub">
          <div className="cfg-campo">
            <label htmlFor="cfg-red-url">Dirección del servidor:</label>
            <input id="cfg-red-url" placeholder="http://192.168.1.10:8847" value={url} onChange={(e) => setUrl(e.target.value)} />
          </div>
          <div className="cfg-campo">
            <label htmlFor="cfg-red-token">Token del servidor:</label>
            <input id="cfg-red-token" type="password" autoComplete="off" value={token} onChange={(e) => setToken(e.target.value)} />
          </div>
          <button type="button" className="btn" disabled={ocupado} onClick={() => void probar()}>
            Probar conexión
          </button>
          {prueba && (
            <p role="status" data-testid="prueba-red" className={prueba.ok ? 'texto-ok' : 'texto-error'}>
              {prueba.texto}
            </p>
          )}
        </div>
      )}
      <button type="button" className="btn btn-primary" disabled={ocupado} onClick={() => void guardar()}>
        Guardar red
      </button>
    </Tarjeta>
  );
}
