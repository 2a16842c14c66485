// A card holding one record's form: a title, the fields on the grid, and
// cancel and save at the bottom. Enter in a field saves, as the save button does.
import type { ReactNode } from 'react';

export default function FormularioEnTarjeta({
  titulo,
  testId,
  textoCancelar = 'Cancelar',
  textoGuardar,
  onCancelar,
  onGuardar,
  children,
}: {
  titulo: ReactNode;
  testId?: string;
  textoCancelar?: string;
  textoGuardar: string;
  onCancelar: () => void;
  onGuardar: () => void;
  children: ReactNode;
}) {
  return (
    <div className="gs-tarjeta" data-testid={testId}>
      <h3>{titulo}</h3>
      <form
        className="gs-rejilla"
        onSubmit={(e) => {
          e.preventDefault();
          onGuardar();
        }}
      >
        {children}
        <div className="gs-botones gs-ancho">
          <button type="button" className="btn btn-secundario" onClick={onCancelar}>
            {textoCancelar}
          </button>
          <button type="submit" className="btn btn-primario">
            {textoGuardar}
          </button>
        </div>
      </form>
    </div>
  );
}
