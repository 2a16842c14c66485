// The saved delivery addresses of a customer: list, add, remove.
import { useState } from 'react';
import { useComando } from '../../api/useComando';

export default function DireccionesEntrega({ clienteId }: { clienteId: number }) {
  const lectura = useComando('listar_direcciones_cliente', { clienteId });
  const lista = lectura.error !== null ? [] : (lectura.datos ?? []);
  const [direccion, setDireccion] = useState('');
  const [etiqueta, setEtiqueta] = useState('');

  const agregar = async () => {
    const r = await lectura.ejecutar('guardar_direccion_cliente', { clienteId, direccion, etiqueta: etiqueta.trim() || null }, { exito: 'Dirección guardada' });
    if (!r.ok) return;
    setDireccion('');
    setEtiqueta('');
  };

  return (
    <div className="gs-tarjeta" data-testid="direcciones-entrega">
      <h3>🚚 Direcciones de entrega</h3>
      {lista.length === 0 ? (
        <p className="gs-nota">Sin direcciones guardadas.</p>
      ) : (
        <ul className="cl-direcciones">
          {lista.map((d) => (
            <li key={d.id}>
              <div>
                {d.etiqueta && <span className="gs-insignia azul">{d.etiqueta}</span>} {d.direccion}
              </div>
              <button
                type="button"
                className="btn btn-borde-peligro gs-chico"
                aria-label={`Quitar ${d.direccion}`}
                onClick={() => void lectura.ejecutar('eliminar_direccion_cliente', { id: d.id })}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="gs-rejilla" style={{ marginTop: 10 }}>
        <label className="gs-campo gs-ancho">
          Nueva dirección
          <input className="gs-input" placeholder="Av. Principal 123 y Secundaria" value={direccion} onChange={(e) => setDireccion(e.target.value)} />
        </label>
        <label className="gs-campo">
          Etiqueta (opcional)
          <input className="gs-input" placeholder="Bodega, Casa..." value={etiqueta} onChange={(e) => setEtiqueta(e.target.value)} />
        </label>
        <div className="gs-botones" style={{ alignItems: 'flex-end' }}>
          <button type="button" className="btn btn-secundario" disabled={!direccion.trim()} onClick={() => void agregar()}>
            + Agregar dirección
          </button>
        </div>
      </div>
    </div>
  );
}
