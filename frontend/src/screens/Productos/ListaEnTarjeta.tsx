// A catalogue list edited in place (categories, unit types): a card with its
// title, an optional note, the row that adds one, and the table whose last
// column holds each row's actions; `pie` goes under the table.
import type { ReactNode } from 'react';

export default function ListaEnTarjeta({
  titulo,
  nota,
  alta,
  columnas,
  pie,
  children,
}: {
  titulo: ReactNode;
  nota?: ReactNode;
  alta: ReactNode;
  columnas: readonly string[];
  pie?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="gs-tarjeta">
      <h3>{titulo}</h3>
      {nota}
      <div className="gs-barra" style={{ marginBottom: 14 }}>
        {alta}
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              {columnas.map((c) => (
                <th key={c}>{c}</th>
              ))}
              <th className="num">Acciones</th>
            </tr>
          </thead>
          <tbody>{children}</tbody>
        </table>
      </div>
      {pie}
    </div>
  );
}

// A row's actions: save and cancel while it is edited (`edicion`), otherwise
// edit; then delete, each when its handler is given.
export function AccionesFila({
  edicion,
  onEditar,
  onEliminar,
}: {
  edicion?: { onGuardar: () => void; onCancelar: () => void } | null;
  onEditar?: () => void;
  onEliminar?: () => void;
}) {
  return (
    <span className="pr-acciones">
      {edicion ? (
        <>
          <button type="button" className="btn btn-primario gs-chico" onClick={edicion.onGuardar}>
            Guardar
          </button>
          <button type="button" className="btn btn-secundario gs-chico" onClick={edicion.onCancelar}>
            Cancelar
          </button>
        </>
      ) : (
        onEditar && (
          <button type="button" className="btn btn-secundario gs-chico" onClick={onEditar}>
            Editar
          </button>
        )
      )}
      {onEliminar && (
        <button type="button" className="btn btn-borde-peligro gs-chico" onClick={onEliminar}>
          Eliminar
        </button>
      )}
    </span>
  );
}
