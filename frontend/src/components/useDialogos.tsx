// In-page confirmation and text-prompt dialogs as promises, for screens that
// ask a yes/no question or a short answer in the middle of an action:
//   const { confirmar, preguntar, dialogo } = useDialogos();
//   if (await confirmar({ titulo, mensaje })) ...
//   ...and render {dialogo} once.
import { useCallback, useState, type ReactNode } from 'react';
import Dialogo, { Confirmacion } from './Dialogo';

interface OpcionesConfirmar {
  titulo: string;
  mensaje: ReactNode;
  peligro?: boolean;
  textoConfirmar?: string;
  textoCancelar?: string;
}

type Pendiente =
  | { tipo: 'confirmar'; op: OpcionesConfirmar; resolver: (v: boolean) => void }
  | { tipo: 'preguntar'; titulo: string; mensaje: string; resolver: (v: string | null) => void };

function Pregunta({ titulo, mensaje, onFin }: { titulo: string; mensaje: string; onFin: (v: string | null) => void }) {
  const [texto, setTexto] = useState('');
  return (
    <Dialogo
      titulo={titulo}
      onCerrar={() => onFin(null)}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={() => onFin(null)}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={() => onFin(texto)}>
            Aceptar
          </button>
        </>
      }
    >
      <p className="modal-mensaje texto-preformado">{mensaje}</p>
      <label className="campo">
        <input
          autoFocus
          aria-label="Respuesta"
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') onFin(texto);
          }}
        />
      </label>
    </Dialogo>
  );
}

export function useDialogos() {
  const [pendiente, setPendiente] = useState<Pendiente | null>(null);

  const confirmar = useCallback(
    (op: OpcionesConfirmar) => new Promise<boolean>((resolver) => setPendiente({ tipo: 'confirmar', op, resolver })),
    [],
  );
  const preguntar = useCallback(
    (titulo: string, mensaje: string) => new Promise<string | null>((resolver) => setPendiente({ tipo: 'preguntar', titulo, mensaje, resolver })),
    [],
  );

  let dialogo: ReactNode = null;
  if (pendiente?.tipo === 'confirmar') {
    const { op, resolver } = pendiente;
    const fin = (v: boolean) => {
      setPendiente(null);
      resolver(v);
    };
    dialogo = (
      <Confirmacion
        abierto
        titulo={op.titulo}
        mensaje={op.mensaje}
        tipo={op.peligro ? 'peligro' : 'normal'}
        textoConfirmar={op.textoConfirmar ?? 'Aceptar'}
        textoCancelar={op.textoCancelar}
        enfocarConfirmar
        preformado
        onConfirmar={() => fin(true)}
        onCancelar={() => fin(false)}
      />
    );
  } else if (pendiente?.tipo === 'preguntar') {
    const { titulo, mensaje, resolver } = pendiente;
    dialogo = (
      <Pregunta
        titulo={titulo}
        mensaje={mensaje}
        onFin={(v) => {
          setPendiente(null);
          resolver(v);
        }}
      />
    );
  }
  return { confirmar, preguntar, dialogo };
}
