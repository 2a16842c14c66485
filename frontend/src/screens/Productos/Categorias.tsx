// The product categories: add, rename, and delete (moving or deleting the
// products of a category that still has some).
import { useState } from 'react';
import { actualizarCategoria, crearCategoria, eliminarCategoria, type Categoria } from '../../api/productos';
import { mensajeError } from '../../bridge';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';

export default function Categorias({ categorias, puedeEliminar, onCambio }: { categorias: Categoria[]; puedeEliminar: boolean; onCambio: () => void }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [nueva, setNueva] = useState('');
  const [editando, setEditando] = useState<{ id: number; nombre: string } | null>(null);

  const agregar = async () => {
    const n = nueva.trim();
    if (!n) return;
    try {
      await crearCategoria(n);
      toastExito('Categoría creada');
      setNueva('');
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };
  const guardar = async () => {
    if (!editando) return;
    try {
      await actualizarCategoria(editando.id, editando.nombre);
      toastExito('Actualizada');
      setEditando(null);
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };
  const eliminar = async (c: Categoria) => {
    try {
      const r = await eliminarCategoria(c.id!);
      if (r?.requiere_accion) {
        const n = r.productos ?? 0;
        const resp = await preguntar(
          'Eliminar categoría',
          `Esta categoría tiene ${n} producto(s).\n\nEscriba:\n• "mover" para mover productos a General\n• "eliminar" para eliminar los productos\n• Cancele para no hacer nada`,
        );
        const a = (resp ?? '').trim().toLowerCase();
        if (a === 'mover') {
          await eliminarCategoria(c.id!, 'mover');
          toastExito('Productos movidos a General, categoría eliminada');
        } else if (a === 'eliminar') {
          const si = await confirmar({
            titulo: 'Eliminar productos',
            mensaje: `¿Está seguro de ELIMINAR ${n} producto(s)? Esta acción no se puede deshacer.`,
            peligro: true,
            textoConfirmar: 'Eliminar',
          });
          if (!si) return;
          await eliminarCategoria(c.id!, 'eliminar_productos');
          toastExito('Productos y categoría eliminados');
        } else return;
      } else toastExito('Categoría eliminada');
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };

  return (
    <div className="gs-tarjeta">
      <h3>Categorías ({categorias.length})</h3>
      <div className="gs-barra" style={{ marginBottom: 14 }}>
        <input
          className="gs-input gs-buscar"
          placeholder="Nueva categoría..."
          value={nueva}
          onChange={(e) => setNueva(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && void agregar()}
        />
        <button type="button" className="btn btn-primario" disabled={!nueva.trim()} onClick={() => void agregar()}>
          + Agregar
        </button>
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Nombre</th>
              <th className="num">Acciones</th>
            </tr>
          </thead>
          <tbody>
            {categorias.map((c) => (
              <tr key={c.id ?? c.nombre}>
                <td>
                  {editando?.id === c.id ? (
                    <input
                      className="gs-input"
                      autoFocus
                      value={editando?.nombre ?? ''}
                      onChange={(e) => setEditando({ id: c.id!, nombre: e.target.value })}
                      onKeyDown={(e) => e.key === 'Enter' && void guardar()}
                    />
                  ) : (
                    <b>{c.nombre}</b>
                  )}
                </td>
                <td className="num">
                  <span className="pr-acciones">
                    {editando?.id === c.id ? (
                      <>
                        <button type="button" className="btn btn-primario gs-chico" onClick={() => void guardar()}>
                          Guardar
                        </button>
                        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setEditando(null)}>
                          Cancelar
                        </button>
                      </>
                    ) : (
                      <button type="button" className="btn btn-secundario gs-chico" onClick={() => setEditando({ id: c.id!, nombre: c.nombre })}>
                        Editar
                      </button>
                    )}
                    {puedeEliminar && (
                      <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void eliminar(c)}>
                        Eliminar
                      </button>
                    )}
                  </span>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {dialogo}
    </div>
  );
}
