// The business's own Gmail accounts for sending invoices. "Conectar mi
// Gmail" opens the relay's authorisation page with a state the back end
// made; the page comes back by a deep link (or a code to paste) that carries
// that state, and only then is the account saved.
import { Mail } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { OauthEmailCuenta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { escucharEvento, mensajeError } from '../../bridge';
import Tarjeta from '../../components/Tarjeta';
import { useDialogos } from '../../components/useDialogos';
import type { PropsTarjeta } from './comun';
import { fechaDia } from '../../components/formato';

const PREFIJO = 'zarquentovila://oauth-email-callback';

export interface CuentaRecibida {
  email: string;
  refresh_token: string;
  from_name?: string;
  state?: string;
}

// The account a deep link carries; null when the link is for something else.
export function cuentaDeEnlace(url: string): CuentaRecibida | 'incompleta' | null {
  if (!url.startsWith(PREFIJO)) return null;
  // The link's query, read as the page reads one (the link is never opened).
  const i = url.indexOf('?');
  const q = new URLSearchParams(i < 0 ? '' : url.slice(i + 1).split('#')[0]);
  const email = q.get('email') ?? '';
  const refresh = q.get('refresh_token') ?? '';
  if (!email || !refresh) return 'incompleta';
  return { email, refresh_token: refresh, from_name: q.get('from_name') ?? undefined, state: q.get('state') ?? undefined };
}

// The pasted code: Base64 of a JSON object with the same members.
export function cuentaDeCodigo(codigo: string): CuentaRecibida {
  const texto = new TextDecoder().decode(Uint8Array.from(atob(codigo.trim()), (c) => c.charCodeAt(0)));
  const o = JSON.parse(texto) as Record<string, unknown>;
  const email = typeof o.email === 'string' ? o.email : '';
  const refresh = typeof o.refresh_token === 'string' ? o.refresh_token : '';
  if (!email || !refresh) throw new Error('faltan email o refresh_token');
  return {
    email,
    refresh_token: refresh,
    from_name: typeof o.from_name === 'string' ? o.from_name : undefined,
    state: typeof o.state === 'string' ? o.state : undefined,
  };
}

export default function TarjetaGmail({ avisos }: PropsTarjeta) {
  // The accounts are this terminal's own; a failed reading leaves the list as it was.
  const lectura = useComando('listar_oauth_email_cuentas', {}, { local: true });
  const cuentas = lectura.datos ?? [];
  const { ejecutar, recargar } = lectura;
  const [esperando, setEsperando] = useState(false);
  const [manual, setManual] = useState(false);
  const [codigo, setCodigo] = useState('');
  const { confirmar, dialogo } = useDialogos();

  // `avisoError` is what the failure notice starts with, by where the account came from.
  const guardar = useCallback(
    async (c: CuentaRecibida, avisoError: string) => {
      const r = await ejecutar(
        'guardar_oauth_email_cuenta',
        { cuenta: { proveedor: 'gmail', email: c.email, refresh_token: c.refresh_token, from_name: c.from_name, state: c.state } },
        { local: true, exito: `Gmail conectado: ${c.email}`, avisoError },
      );
      if (r.ok) setEsperando(false);
      return r.ok;
    },
    [ejecutar],
  );
  const guardarRef = useRef(guardar);
  guardarRef.current = guardar;

  useEffect(
    () =>
      escucharEvento<string[] | string>('deep-link://new-url', (lista) => {
        for (const url of Array.isArray(lista) ? lista : [lista]) {
          const c = cuentaDeEnlace(String(url));
          if (c === null) continue;
          if (c === 'incompleta') {
            avisos.toastError('Deep link sin email o refresh_token');
            continue;
          }
          void guardarRef.current(c, 'Error procesando deep link: ');
        }
      }),
    [avisos],
  );

  const conectar = async () => {
    setEsperando(true);
    const r = await ejecutar('iniciar_oauth_email_gmail', {}, { local: true, releer: false });
    if (r.ok) avisos.toast('Se abrió el navegador. Autorice su Gmail y volverá automáticamente.');
    else setEsperando(false);
  };

  const guardarCodigo = async () => {
    if (!codigo.trim()) return;
    let c: CuentaRecibida;
    try {
      c = cuentaDeCodigo(codigo);
    } catch (e) {
      avisos.toastError(
        e instanceof Error && e.message === 'faltan email o refresh_token'
          ? 'Código inválido: faltan email o refresh_token'
          : `Código inválido: ${mensajeError(e)}`,
      );
      return;
    }
    if (await guardar(c, 'Código inválido: ')) {
      setCodigo('');
      setManual(false);
    }
  };

  // The list is read again whatever the answer: a refusal may come from an
  // account that changed meanwhile.
  const releerSiFalla = (r: { ok: boolean }) => {
    if (!r.ok) recargar();
  };

  const desconectar = async (c: OauthEmailCuenta) => {
    const si = await confirmar({
      titulo: 'Desconectar Gmail',
      mensaje: `¿Desconectar Gmail ${c.email}?\nLas facturas volverán a enviarse desde la cuenta central de Zarquentovila.`,
      peligro: true,
      textoConfirmar: 'Desconectar',
    });
    if (si) releerSiFalla(await ejecutar('eliminar_oauth_email_cuenta', { id: c.id }, { local: true, exito: 'Cuenta desconectada' }));
  };

  return (
    <Tarjeta
      id="cfg-gmail"
      icono={<Mail size={18} />}
      titulo="📧 Mi Gmail para enviar facturas"
      acciones={
        cuentas.length === 0 && (
          <button type="button" className="btn btn-primario btn-chico" disabled={esperando} onClick={() => void conectar()}>
            {esperando ? 'Conectando...' : '🔐 Conectar mi Gmail'}
          </button>
        )
      }
    >
      {cuentas.length === 0 && (
        <p className="cfg-ayuda">No hay cuenta Gmail conectada. Mientras tanto las facturas usan las cuentas centralizadas de Zarquentovila.</p>
      )}
      {esperando && (
        <div className="cfg-caja">
          <p>⏳ Esperando autorización en el navegador... cuando termine, el POS recibirá la cuenta automáticamente.</p>
          <button type="button" className="btn btn-secundario btn-chico" onClick={() => setManual((m) => !m)}>
            ¿No se abrió el POS? Pegar código manual
          </button>
        </div>
      )}
      {manual && (
        <div className="cfg-caja">
          <label className="cfg-campo">
            <span>Pegue el código que le dio la página de Google:</span>
            <textarea aria-label="Código de Gmail" value={codigo} onChange={(e) => setCodigo(e.target.value)} />
          </label>
          <button type="button" className="btn btn-primario btn-chico" onClick={() => void guardarCodigo()}>
            Guardar cuenta
          </button>
        </div>
      )}
      {cuentas.length > 0 && (
        <ul className="cfg-lista" aria-label="Cuentas de Gmail">
          {cuentas.map((c) => (
            <li key={c.id} data-testid={`gmail-${c.email}`}>
              <div className="cfg-item">
                <div className="cfg-item-textos">
                  <strong>
                    {c.activa ? '✅' : '⏸'} {c.email}
                  </strong>
                  <span className="cfg-item-detalle">
                    {c.from_name ? `Remitente: ${c.from_name} · ` : ''}Conectada: {fechaDia(c.created_at)}
                  </span>
                </div>
                <button
                  type="button"
                  className="btn btn-secundario btn-chico"
                  onClick={() => void ejecutar('toggle_oauth_email_cuenta', { id: c.id, activa: !c.activa }, { local: true }).then(releerSiFalla)}
                >
                  {c.activa ? 'Desactivar' : 'Activar'}
                </button>
                <button type="button" className="btn btn-peligro btn-chico" onClick={() => void desconectar(c)}>
                  Desconectar
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {dialogo}
    </Tarjeta>
  );
}
