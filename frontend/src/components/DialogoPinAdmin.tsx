// The administrator's PIN at the till: a dialog that answers true once the
// back end accepts a PIN, and false when the cashier gives up.
// `usePinAdmin` gives the function that opens it and the element to render.
import { useCallback, useRef, useState, type ReactNode } from 'react';
import Dialogo from './Dialogo';
import { comando } from '../bridge';
import './DialogoPinAdmin.css';

const MIN = 4;
const MAX = 6;

export function usePinAdmin(texto = 'Ingrese el PIN de administrador para editar el precio.'): [() => Promise<boolean>, ReactNode] {
  const [abierto, setAbierto] = useState(false);
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const [verificando, setVerificando] = useState(false);
  const resolver = useRef<((ok: boolean) => void) | null>(null);

  const pedir = useCallback(() => {
    resolver.current?.(false);
    setPin('');
    setError('');
    setAbierto(true);
    return new Promise<boolean>((r) => {
      resolver.current = r;
    });
  }, []);

  const terminar = (ok: boolean) => {
    setAbierto(false);
    const r = resolver.current;
    resolver.current = null;
    r?.(ok);
  };

  const confirmar = async () => {
    if (pin.length < MIN || verificando) return;
    setVerificando(true);
    try {
      await comando('verificar_pin_admin', { pin });
      terminar(true);
    } catch {
      setError('PIN incorrecto');
    } finally {
      setVerificando(false);
    }
  };

  const dialogo = abierto ? (
    <Dialogo
      titulo="PIN de Administrador"
      onCerrar={() => terminar(false)}
      clase="dialogo-pin"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={() => terminar(false)}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={pin.length < MIN || verificando} onClick={() => void confirmar()}>
            Confirmar
          </button>
        </>
      }
    >
      <p className="modal-mensaje">{texto}</p>
      <input
        className="dialogo-pin-campo"
        type="password"
        inputMode="numeric"
        autoFocus
        maxLength={MAX}
        placeholder="PIN (4-6 digitos)"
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
          if (e.key === 'Escape') terminar(false);
        }}
      />
      {error && <div className="dialogo-pin-error">{error}</div>}
    </Dialogo>
  ) : null;

  return [pedir, dialogo];
}
