// The one dialog frame of the page: a dimmed background, the framed box with
// its title, the content and, optionally, a row of buttons. A click on the
// background closes it (when it may be closed); Escape does the same (see
// app/Atajos). `Confirmacion` is the yes/no question drawn in this frame.
import type { CSSProperties, ReactNode } from 'react';

export interface PropsDialogo {
  // The heading; also the dialog's accessible name when it is a text.
  titulo: ReactNode;
  // The accessible name when it differs from the heading; null for none.
  etiqueta?: string | null;
  // Closes the dialog: a click on the background and the × button. Without
  // it the dialog stays until one of its own buttons ends it.
  onCerrar?: () => void;
  // Shows the × button beside the title (needs `onCerrar`).
  botonCerrar?: boolean;
  // Classes of the box besides "modal" (each screen's own look).
  clase?: string;
  // The width in pixels, never wider than the window.
  ancho?: number;
  estilo?: CSSProperties;
  // "alertdialog" for a dialog that only tells something that blocks.
  rol?: 'dialog' | 'alertdialog';
  // Whether the rest of the page is inert while it is open (aria-modal).
  modal?: boolean;
  // In place of the plain title: a heading row with its own controls.
  cabecera?: ReactNode;
  // The buttons at the foot, in the frame's button row.
  botones?: ReactNode;
  // When given, the content sits in a box of this class between the title
  // and the buttons (a screen whose dialogs scroll their body on their own).
  claseCuerpo?: string;
  children?: ReactNode;
}

export default function Dialogo({
  titulo,
  etiqueta,
  onCerrar,
  botonCerrar = false,
  clase = '',
  ancho,
  estilo,
  rol = 'dialog',
  modal = true,
  cabecera,
  botones,
  claseCuerpo,
  children,
}: PropsDialogo) {
  const nombre = etiqueta === undefined ? (typeof titulo === 'string' ? titulo : undefined) : (etiqueta ?? undefined);
  const estiloCaja = ancho === undefined ? estilo : { width: `min(${ancho}px, 100%)`, ...estilo };
  const encabezado =
    cabecera ??
    (botonCerrar && onCerrar ? (
      <div className="modal-cabecera">
        <h2 className="modal-titulo">{titulo}</h2>
        <button type="button" className="btn-x" aria-label="Cerrar" onClick={onCerrar}>
          ×
        </button>
      </div>
    ) : (
      <h2 className="modal-titulo">{titulo}</h2>
    ));
  return (
    <div className="modal-fondo" onClick={onCerrar}>
      <div
        className={clase ? `modal ${clase}` : 'modal'}
        role={rol}
        aria-modal={modal ? true : undefined}
        aria-label={nombre}
        style={estiloCaja}
        onClick={(e) => e.stopPropagation()}
      >
        {encabezado}
        {claseCuerpo === undefined ? children : <div className={claseCuerpo}>{children}</div>}
        {botones !== undefined && <div className="modal-botones">{botones}</div>}
      </div>
    </div>
  );
}

export interface PropsConfirmacion {
  abierto: boolean;
  titulo: string;
  mensaje: ReactNode;
  tipo?: 'normal' | 'peligro';
  textoConfirmar?: string;
  textoCancelar?: string;
  // The confirm button takes the focus, so Enter confirms.
  enfocarConfirmar?: boolean;
  // The message keeps its line breaks.
  preformado?: boolean;
  onConfirmar: () => void;
  onCancelar: () => void;
}

// A question with cancel then confirm; a click outside counts as cancel.
export function Confirmacion({
  abierto,
  titulo,
  mensaje,
  tipo = 'normal',
  textoConfirmar = 'Confirmar',
  textoCancelar = 'Cancelar',
  enfocarConfirmar = false,
  preformado = false,
  onConfirmar,
  onCancelar,
}: PropsConfirmacion) {
  if (!abierto) return null;
  return (
    <Dialogo
      titulo={titulo}
      onCerrar={onCancelar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCancelar}>
            {textoCancelar}
          </button>
          <button type="button" autoFocus={enfocarConfirmar} className={`btn ${tipo === 'peligro' ? 'btn-peligro' : 'btn-primario'}`} onClick={onConfirmar}>
            {textoConfirmar}
          </button>
        </>
      }
    >
      <div className={preformado ? 'modal-mensaje texto-preformado' : 'modal-mensaje'}>{mensaje}</div>
    </Dialogo>
  );
}
