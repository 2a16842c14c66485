// Price lists (retail, wholesale...) that customers can be given.
import { Tags } from 'lucide-react';
import { useState } from 'react';
import type { ListaPrecio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Tarjeta from '../../components/Tarjeta';
import BotonesEdicion from './BotonesEdicion';
import type { PropsTarjeta } from './comun';

export default function TarjetaListasPrecios(_props: PropsTarjeta) {
  // Each change is read back from the back end (the hook reads the list again).
  const lectura = useComando('listar_listas_precios');
  const listas = lectura.datos ?? [];
  const { ejecutar } = lectura;
  const [nombre, setNombre] = useState('');
  const [editando, setEditando] = useState<{ lista: ListaPrecio; nombre: string; descripcion: string } | null>(null);

  const agregar = () => {
    const n = nombre.trim();
    if (n === '') return;
    void ejecutar('crear_lista_precio', { lista: { nombre: n, descripcion: null, es_default: false, activo: true } }, { exito: 'Lista creada' }).then(
      (r) => r.ok && setNombre(''),
    );
  };

  const actualizar = async (l: ListaPrecio, e: { nombre: string; descripcion: string }) => {
    const lista = { id: l.id, nombre: e.nombre.trim(), descripcion: e.descripcion, es_default: l.es_default, activo: l.activo };
    const r = await ejecutar('actualizar_lista_precio', { lista }, { exito: 'Lista actualizada' });
    if (r.ok) setEditando(null);
  };

  return (
    <Tarjeta
      id="cfg-listas"
      icono={<Tags size={18} />}
      titulo="Listas de Precios"
      intro="Defina tarifas diferentes (Público, Mayorista, etc.) y asígnelas a clientes."
    >
      <div className="cfg-con-boton">
        <input
          className="cfg-input"
          placeholder="Nombre de lista..."
          value={nombre}
          onChange={(e) => setNombre(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') agregar();
          }}
        />
        <button type="button" className="btn btn-primario" onClick={agregar}>
          Agregar
        </button>
      </div>
      {listas.length === 0 ? (
        <p className="cfg-vacio">No hay listas de precios</p>
      ) : (
        <ul className="cfg-lista">
          {listas.map((l) =>
            editando && editando.lista.id === l.id ? (
              <li key={l.id} className="cfg-fila-cuenta">
                <input aria-label="Nombre" value={editando.nombre} onChange={(e) => setEditando({ ...editando, nombre: e.target.value })} />
                <input
                  aria-label="Descripción"
                  placeholder="Descripción"
                  value={editando.descripcion}
                  onChange={(e) => setEditando({ ...editando, descripcion: e.target.value })}
                />
                <BotonesEdicion
                  onAceptar={() => void actualizar(l, editando)}
                  onCancelar={() => setEditando(null)}
                />
              </li>
            ) : (
              <li key={l.id} className="cfg-item">
                <div className="cfg-item-textos">
                  <strong>
                    {l.nombre} {l.es_default && <span className="cfg-insignia cfg-insignia-primaria">Por defecto</span>}
                  </strong>
                  {l.descripcion && <span className="cfg-item-detalle">{l.descripcion}</span>}
                </div>
                {!l.es_default && (
                  <button
                    type="button"
                    className="btn btn-secundario btn-chico"
                    onClick={() => void ejecutar('establecer_lista_default', { id: l.id ?? 0 }, { exito: `"${l.nombre}" es ahora la lista por defecto` })}
                  >
                    Defecto
                  </button>
                )}
                <button
                  type="button"
                  className="btn btn-secundario btn-chico"
                  onClick={() => setEditando({ lista: l, nombre: l.nombre, descripcion: l.descripcion ?? '' })}
                >
                  Editar
                </button>
              </li>
            ),
          )}
        </ul>
      )}
    </Tarjeta>
  );
}
