// The product categories: add, rename, and delete (moving or deleting the
// products of a category that still has some).
import { useState } from 'react';
import type { Categoria } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import ListaEnTarjeta, { AccionesFila } from './ListaEnTarjeta';

export default function Categorias({ categorias, puedeEliminar, onCambio }: { categorias: Categoria[]; puedeEliminar: boolean; onCambio: () => void }) {
  const { toastExito } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [nueva, setNueva] = useState('');
  const [editando, setEditando] = useState<{ id: number; nombre: string } | null>(null);

  // The back end's refusal is told as it comes, without a prefix.
  const { ejecutar, hacer } = useComando();

  const agregar = async () => {
    const n = nueva.trim();
    if (!n) return;
    const r = await ejecutar('crear_categoria', { categoria: { nombre: n, activo: true } }, { exito: 'Categoría creada', avisoError: '' });
    if (!r.ok) return;
    setNueva('');
    onCambio();
  };
  const guardar = async () => {
    if (!editando) return;
    const r = await ejecutar('actualizar_categoria', { id: editando.id, nombre: editando.nombre }, { exito: 'Actualizada', avisoError: '' });
    if (!r.ok) return;
    setEditando(null);
    onCambio();
  };
  // A category that still has products asks what to do with them first.
  const eliminar = (c: Categoria) =>
    hacer(
      async () => {
        const r = await ejecutar('eliminar_categoria', { id: c.id!, accion: null, moverA: null }, { avisoError: '' });
        if (!r.ok) return;
        if (r.datos?.requiere_accion) {
          const n = r.datos.productos ?? 0;
          const resp = await preguntar(
            'Eliminar categoría',
            `Esta categoría tiene ${n} producto(s).\n\nEscriba:\n• "mover" para mover productos a General\n• "eliminar" para eliminar los productos\n• Cancele para no hacer nada`,
          );
          const a = (resp ?? '').trim().toLowerCase();
          if (a === 'mover') {
            const m = await ejecutar('eliminar_categoria', { id: c.id!, accion: 'mover', moverA: null }, { exito: 'Productos movidos a General, categoría eliminada', avisoError: '' });
            if (!m.ok) return;
          } else if (a === 'eliminar') {
            const si = await confirmar({
              titulo: 'Eliminar productos',
              mensaje: `¿Está seguro de ELIMINAR ${n} producto(s)? Esta acción no se puede deshacer.`,
              peligro: true,
              textoConfirmar: 'Eliminar',
            });
            if (!si) return;
            const e = await ejecutar('eliminar_categoria', { id: c.id!, accion: 'eliminar_productos', moverA: null }, { exito: 'Productos y categoría eliminados', avisoError: '' });
            if (!e.ok) return;
          } else return;
        } else toastExito('Categoría eliminada');
        onCambio();
      },
      { avisoError: '' },
    );

  return (
    <ListaEnTarjeta
      titulo={<>Categorías ({categorias.length})</>}
      alta={
        <>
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
        </>
      }
      columnas={['Nombre']}
      pie={dialogo}
    >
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
            <AccionesFila
              edicion={editando?.id === c.id ? { onGuardar: () => void guardar(), onCancelar: () => setEditando(null) } : null}
              onEditar={() => setEditando({ id: c.id!, nombre: c.nombre })}
              onEliminar={puedeEliminar ? () => void eliminar(c) : undefined}
            />
          </td>
        </tr>
      ))}
    </ListaEnTarjeta>
  );
}
