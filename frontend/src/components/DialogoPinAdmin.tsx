// The administrator's PIN at the till: a dialog that answers the PIN once the
// back end accepts it, and null when the cashier gives up. On a client
// terminal the server checks it, and the sale it approves carries it so that
// the server checks it again. `usePinAdmin` gives the function that opens it
// and the element to render.
import { useCallback, useRef, useState, type ReactNode } from 'react';
import Dialogo from './Dialogo';
import { useComando } from '../api/useComando';
import { enModoCliente } from '../bridge';
import { estaOnline } from '../offline';
import './DialogoPinAdmin.css';

const MIN = 4;
const MAX = 6;

// The dialog says what the PIN approves: `texto` unless the call names its own action.
export function usePinAdmin(texto = 'Ingrese el PIN de administrador para editar el precio.'): [(accion?: string) => Promise<string | null>, ReactNode] {
  const [abierto, setAbierto] = useState(false);
  const [mensaje, setMensaje] = useState(texto);
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const { ejecutar, ocupada: verificando } = useComando();
  const resolver = useRef<((aceptado: string | null) => void) | null>(null);

  const pedir = useCallback((accion?: string) => {
    resolver.current?.(null);
    setMensaje(accion ?? texto);
    setPin('');
    setError('');
    setAbierto(true);
    return new Promise<string | null>((r) => {
      resolver.current = r;
    });
  }, [texto]);

  const terminar = (aceptado: string | null) => {
    setAbierto(false);
    const r = resolver.current;
    resolver.current = null;
    r?.(aceptado);
  };

  const confirmar = async () => {
    if (pin.length < MIN || verificando) return;
    // The refusal is told under the field, not in a notice.
    const r = await ejecutar('verificar_pin_admin', { pin }, { avisoError: null });
    if (r.ok) {
      terminar(pin);
    } else if (enModoCliente() && !estaOnline()) {
      // A client terminal without its server cannot have a PIN checked.
      setError('Sin conexión con el servidor: el PIN no se puede verificar ahora. Revise la red y vuelva a intentar.');
    } else if (r.error !== '') {
      // After several wrong PINs the server makes the till wait, and says how long.
      setError(r.tipo === 'conflicto' ? r.error : 'PIN incorrecto');
    }
  };

  const dialogo = abierto ? (
    <Dialogo
      titulo="PIN de Administrador"
      onCerrar={() => terminar(null)}
      clase="dialogo-pin"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={() => terminar(null)}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={pin.length < MIN || verificando} onClick={() => void confirmar()}>
            Confirmar
          </button>
        </>
      }
    >
      <p className="modal-mensaje">{mensaje}</p>
      <input
        className="dialogo-pin-campo"
        type="password"
        inputMode="numeric"
        autoFocus
        maxLength={MAX}
        placeholder="PIN (4-6 dígitos)"
        aria-label="PIN de administrador"
        value={pin}
        onChange={(e) => {
          setError('');
          setPin(e.target.value.replace(/\D/g, '').slice(0, MAX));
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            void confirmar();
          }
          if (e.key === 'Escape') terminar(null);
        }}
      />
      {error && <div className="dialogo-pin-error">{error}</div>}
    </Dialogo>
  ) : null;

  return [pedir, dialogo];
}
