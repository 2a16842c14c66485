// The supervisor's authorisation: a message from the back end, a PIN field
// (at least four characters) and the action that is repeated with the PIN.
// The dialog stays open with the typed PIN when the action fails again.
import { useEffect, useRef, useState } from 'react';
import Dialogo from './Dialogo';

interface Props {
  abierto: boolean;
  mensaje: string;
  // Warning colours for a cash difference, information colours for a permission.
  tono?: 'advertencia' | 'informacion';
  textoAutorizar?: string;
  // Runs the action with the PIN; resolves true when it went through.
  onAutorizar: (pin: string) => Promise<boolean>;
  onCancelar: () => void;
}

export default function DialogoPinSupervisor({ abierto, mensaje, tono = 'informacion', textoAutorizar = 'Autorizar', onAutorizar, onCancelar }: Props) {
  const [pin, setPin] = useState('');
  const [ocupado, setOcupado] = useState(false);
  const campo = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (abierto) campo.current?.focus();
    else setPin('');
  }, [abierto]);

  if (!abierto) return null;

  const autorizar = async () => {
    if (pin.length < 4 || ocupado) return;
    setOcupado(true);
    try {
      if (await onAutorizar(pin)) setPin('');
    } finally {
      setOcupado(false);
    }
  };
  const cancelar = () => {
    setPin('');
    onCancelar();
  };

  return (
    <Dialogo
      titulo="🔐 Autorización requerida"
      etiqueta="Autorización requerida"
      onCerrar={cancelar}
      clase="dps"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={cancelar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={pin.length < 4 || ocupado} onClick={() => void autorizar()}>
            {textoAutorizar}
          </button>
        </>
      }
    >
      <div className={`dps-mensaje dps-${tono}`} data-testid="pin-mensaje">
        {mensaje}
      </div>
      <label className="campo">
        PIN de supervisor (administrador)
        <input
          ref={campo}
          type="password"
          inputMode="numeric"
          autoComplete="off"
          placeholder="••••"
          value={pin}
          onChange={(e) => setPin(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void autorizar();
            }
          }}
        />
      </label>
    </Dialogo>
  );
}
