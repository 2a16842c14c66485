// Accept and cancel at the end of a list row being edited in place.
export default function BotonesEdicion({ onAceptar, onCancelar }: { onAceptar: () => void; onCancelar: () => void }) {
  return (
    <>
      <button type="button" className="btn btn-primario btn-chico" onClick={onAceptar}>
        OK
      </button>
      <button type="button" className="btn-x" aria-label="Cancelar" onClick={onCancelar}>
        x
      </button>
    </>
  );
}
