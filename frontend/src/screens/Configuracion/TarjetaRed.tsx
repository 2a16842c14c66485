// "Red y Multi-Terminal": whether this machine works alone, serves the other
// terminals of the shop, or is a client of another machine's server. These
// are this machine's own settings (read and written here even on a client,
// whose other settings are the server's); they take effect at the next start.
import { Network } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { EscuchaRed } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import Tarjeta from '../../components/Tarjeta';
import type { PropsTarjeta } from './comun';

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
  // All of it is this machine's own, read and written on its own back end.
  const escucha = useComando('obtener_escucha_red', {}, { local: true }).datos ?? null;
  const propia = useComando('obtener_config', {}, { local: true }).datos;
  // Whether tokens are set: the tokens themselves are never read back.
  const tokensGuardados = useComando('estado_tokens_red', {}, { local: true }).datos;
  // Saving and testing the connection share the busy buttons; a new token does not.
  const { ejecutar, ocupada: ocupado } = useComando();
  const tokens = useComando();

  // The form starts from the settings as stored, once: from then on it is
  // the person's, and a later reading (settings saved in another window)
  // takes back no choice not yet saved. Until they are read the choices and
  // "Guardar red" wait, so the first reading overwrites nothing chosen and a
  // save cannot put the defaults over what is stored.
  const [leida, setLeida] = useState(false);
  useEffect(() => {
    if (!propia || leida) return;
    setLeida(true);
    const m = propia.modo_red === 'servidor' || propia.modo_red === 'cliente' ? propia.modo_red : 'local';
    setModo(m);
    setUrl(propia.servidor_url ?? '');
    setToken('');
    setPuerto(propia.servidor_puerto || '8847');
  }, [propia, leida]);
  useEffect(() => {
    if (tokensGuardados) setTieneToken(tokensGuardados.token_de_servidor);
  }, [tokensGuardados]);
  const tokenDeCliente = tokensGuardados?.token_de_cliente ?? false;

  const guardar = async () => {
    const datos: Record<string, string> = { modo_red: modo, servidor_puerto: puerto.trim() || '8847' };
    if (modo === 'cliente') {
      if (!/^https?:\/\/[^\s/]+/.test(url.trim())) {
        avisos.toastError('Escriba la dirección del servidor, por ejemplo http://192.168.1.10:8847');
        return;
      }
      if (!token.trim() && !tokenDeCliente) {
        avisos.toastError('Escriba el token que muestra el equipo servidor');
        return;
      }
      datos.servidor_url = url.trim().replace(/\/+$/, '');
      // An empty field keeps the token already saved.
      if (token.trim()) datos.servidor_token = token.trim();
    }
    await ejecutar('guardar_config', { configs: datos }, { local: true, exito: 'Configuración de red guardada. Reinicie la aplicación para aplicarla.' });
  };

  const generarToken = async () => {
    const r = await tokens.ejecutar('generar_token_servidor', {}, { local: true });
    if (!r.ok) return;
    setTokenNuevo(r.datos);
    setTieneToken(true);
  };

  // The answer is shown under the button, whichever it is.
  const probar = async () => {
    setPrueba(null);
    const r = await ejecutar('probar_conexion_servidor', { url: url.trim().replace(/\/+$/, ''), token: token.trim() }, { local: true, avisoError: null });
    setPrueba(r.ok ? { ok: true, texto: r.datos } : { ok: false, texto: `Error: ${r.error}` });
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
            <input type="radio" name="cfg-modo-red" value={valor} checked={modo === valor} disabled={!leida} onChange={() => setModo(valor)} />{' '}
            {texto}
          </label>
        ))}
      </div>
      {modo === 'servidor' && (
        <div className="cfg-sub">
          <div className="cfg-campo">
            <label htmlFor="cfg-red-puerto">Puerto:</label>
            <input id="cfg-red-puerto" inputMode="numeric" value={puerto} onChange={(e) => setPuerto(e.target.value)} />
          </div>
          {seHaceEnEstaCaja('generar_token_servidor') ? (
            <>
              <p>{tieneToken ? 'Este servidor ya tiene un token. Generar uno nuevo deja fuera a las cajas que usan el anterior.' : 'Genere un token y escríbalo en cada caja cliente.'}</p>
              <button type="button" className="btn" onClick={() => void generarToken()}>
                Generar token
              </button>
            </>
          ) : (
            <p>El token se genera en este equipo una vez guardado y reiniciado como servidor.</p>
          )}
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
            <input
              id="cfg-red-token"
              type="password"
              autoComplete="off"
              placeholder={tokenDeCliente ? 'Token guardado (déjelo vacío para conservarlo)' : ''}
              value={token}
              onChange={(e) => setToken(e.target.value)}
            />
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
      <button type="button" className="btn btn-primary" disabled={ocupado || !leida} onClick={() => void guardar()}>
        Guardar red
      </button>
    </Tarjeta>
  );
}
