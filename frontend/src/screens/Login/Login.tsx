// The sign-in screen: PIN keypad or user and password, as `modo_login` says.
import { useCallback, useEffect, useRef, useState } from 'react';
import { recargarConfig } from '../../api/config';
import { conPermisos } from '../../api/usuarios';
import { useComando } from '../../api/useComando';
import { pinesDemo } from '../../app/Demo';
import { useSesion } from '../../app/sesion';
import { useConfig } from '../../store';
import './Login.css';

type ModoLogin = 'pin' | 'password' | 'ambos';
type Forma = 'pin' | 'password';

const MAX_DIGITOS = 6;
const MIN_DIGITOS = 4;
const SACUDIDA_MS = 500;

function modoDe(texto: string | undefined): ModoLogin {
  return texto === 'password' || texto === 'ambos' ? texto : 'pin';
}

export default function Login() {
  const { setSesion } = useSesion();
  const config = useConfig();
  const modo = modoDe(config.modo_login);
  const pines = pinesDemo(config);
  // Until the user switches, the form is the mode's first one.
  const [formaElegida, setForma] = useState<Forma | null>(null);
  const forma: Forma = formaElegida ?? (modo === 'password' ? 'password' : 'pin');
  const usuarios = useComando('listar_usuarios_login').datos ?? [];
  const demo = useComando('es_demo').datos === true;
  const { ejecutar } = useComando();
  // The first user is chosen until the user picks one.
  const [usuarioElegido, setUsuarioId] = useState<number | null>(null);
  const usuarioId = usuarioElegido ?? usuarios[0]?.[0] ?? null;
  const [pin, setPin] = useState('');
  const [password, setPassword] = useState('');
  const [mensaje, setMensaje] = useState('');
  const [cargando, setCargando] = useState(false);
  const [sacudir, setSacudir] = useState(false);

  // The login mode is read afresh each time the screen is shown.
  useEffect(() => {
    recargarConfig().catch(() => {});
  }, []);

  const temporizadorSacudida = useRef<number | undefined>(undefined);
  const sacudida = useCallback(() => {
    setSacudir(true);
    window.clearTimeout(temporizadorSacudida.current);
    temporizadorSacudida.current = window.setTimeout(() => setSacudir(false), SACUDIDA_MS);
  }, []);
  useEffect(() => () => window.clearTimeout(temporizadorSacudida.current), []);

  const agregarDigito = useCallback((d: string) => {
    setMensaje('');
    setPin((p) => (p.length >= MAX_DIGITOS ? p : p + d));
  }, []);
  const borrarDigito = useCallback(() => setPin((p) => p.slice(0, -1)), []);

  const entrarConPin = useCallback(async () => {
    if (cargando) return;
    if (pin.length < MIN_DIGITOS) {
      setMensaje('Ingrese al menos 4 dígitos');
      return;
    }
    setCargando(true);
    const r = await ejecutar('iniciar_sesion', { pin, password: null, usuarioId: null }, { avisoError: null, releer: false });
    if (r.ok) {
      setSesion(conPermisos(r.datos));
    } else {
      // The back end says why (a wrong PIN, a locked account, a database it
      // cannot read); the person needs that reason, not a guess.
      setMensaje(r.error || 'PIN incorrecto');
      sacudida();
      setPin('');
      setCargando(false);
    }
  }, [cargando, pin, setSesion, sacudida, ejecutar]);

  const entrarConPassword = useCallback(async () => {
    if (cargando) return;
    if (password.length < 6) {
      setMensaje('Ingrese una contraseña valida (min 6 caracteres)');
      return;
    }
    if (usuarioId === null) {
      setMensaje('Seleccione un usuario');
      return;
    }
    setCargando(true);
    const r = await ejecutar('iniciar_sesion', { pin: '', password, usuarioId }, { avisoError: null, releer: false });
    if (r.ok) {
      setSesion(conPermisos(r.datos));
    } else {
      setMensaje(r.error || 'Contraseña incorrecta');
      sacudida();
      setPassword('');
      setCargando(false);
    }
  }, [cargando, password, usuarioId, setSesion, sacudida, ejecutar]);

  // The physical keys act like the keypad while the PIN form is shown.
  const teclado = useRef({ agregarDigito, borrarDigito, entrarConPin });
  teclado.current = { agregarDigito, borrarDigito, entrarConPin };
  useEffect(() => {
    if (forma !== 'pin') return;
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      if (/^[0-9]$/.test(e.key)) {
        e.preventDefault();
        teclado.current.agregarDigito(e.key);
      } else if (e.key === 'Backspace') {
        e.preventDefault();
        teclado.current.borrarDigito();
      } else if (e.key === 'Enter') {
        e.preventDefault();
        void teclado.current.entrarConPin();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [forma]);

  const aPin = () => {
    setMensaje('');
    setPassword('');
    setForma('pin');
  };
  const aPassword = () => {
    setMensaje('');
    setPin('');
    setForma('password');
  };

  return (
    <div className="login">
      <div className="login-tarjeta" data-testid="login">
        <div className="login-marca">
          <div className="login-logo" aria-hidden="true">
            Z
          </div>
          <h1>ZARQUENTOVILA</h1>
          <p>Punto de Venta</p>
        </div>

        {modo === 'ambos' && (
          <div className="login-switch" role="tablist">
            <button type="button" role="tab" aria-selected={forma === 'pin'} className={forma === 'pin' ? 'activo' : ''} onClick={aPin}>
              PIN
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={forma === 'password'}
              className={forma === 'password' ? 'activo' : ''}
              onClick={aPassword}
            >
              Contraseña
            </button>
          </div>
        )}

        <div className="login-mensaje" role="alert" data-testid="login-mensaje">
          {mensaje}
        </div>

        {forma === 'pin' ? (
          <div className="login-pin">
            <div className={`pin-puntos${sacudir ? ' sacudir' : ''}`} aria-label={`${pin.length} dígitos`} data-testid="pin-puntos">
              {Array.from({ length: MAX_DIGITOS }, (_, i) => (
                <span key={i} className={`pin-punto${i < pin.length ? ' lleno' : ''}`} />
              ))}
            </div>
            <div className="teclado">
              {['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((d) => (
                <button key={d} type="button" className="tecla" onClick={() => agregarDigito(d)}>
                  {d}
                </button>
              ))}
              <button type="button" className="tecla tecla-borrar" onClick={borrarDigito}>
                ←
              </button>
              <button type="button" className="tecla" onClick={() => agregarDigito('0')}>
                0
              </button>
              <button
                type="button"
                className="tecla tecla-ok"
                disabled={cargando || pin.length < MIN_DIGITOS}
                onClick={() => void entrarConPin()}
              >
                {cargando ? '...' : 'OK'}
              </button>
            </div>
            <p className="login-pista">Ingrese su PIN para iniciar sesión</p>
            {modo === 'pin' && (
              <button type="button" className="login-enlace" onClick={aPassword}>
                Iniciar con usuario y contraseña
              </button>
            )}
          </div>
        ) : (
          <form
            className={`login-password${sacudir ? ' sacudir' : ''}`}
            onSubmit={(e) => {
              e.preventDefault();
              void entrarConPassword();
            }}
          >
            <label className="campo">
              <span>Usuario</span>
              <select value={usuarioId ?? ''} onChange={(e) => setUsuarioId(e.target.value === '' ? null : Number(e.target.value))}>
                {usuarios.map(([id, nombre]) => (
                  <option key={id} value={id}>
                    {nombre}
                  </option>
                ))}
              </select>
            </label>
            <label className="campo">
              <span>Contraseña</span>
              <input
                type="password"
                value={password}
                placeholder="Ingrese su contraseña"
                autoFocus
                onChange={(e) => setPassword(e.target.value)}
              />
            </label>
            <button type="submit" className="btn btn-primario btn-bloque" disabled={password === '' || cargando}>
              {cargando ? '...' : 'Iniciar Sesión'}
            </button>
            {modo === 'pin' && (
              <button type="button" className="login-enlace" onClick={aPin}>
                Volver a PIN
              </button>
            )}
          </form>
        )}

        {demo && (
          <div className="login-demo" data-testid="login-demo">
            Demo: <span>Admin PIN</span> <strong>{pines.admin}</strong> | <span>Cajero PIN</span> <strong>{pines.cajero}</strong>
          </div>
        )}
      </div>
    </div>
  );
}
