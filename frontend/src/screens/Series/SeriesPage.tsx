// Serial numbers: find a serial, list a product's serials, return a sold one to stock.
import { useState } from 'react';
import type { SerieEncontrada } from '../../api/comandos.gen';
import { useAccion } from '../../api/useComando';
import { comando, mensajeError } from '../../bridge';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';

const COLOR: Record<string, string> = { DISPONIBLE: 'verde', VENDIDO: 'azul', DEVUELTO: 'ambar' };

export default function SeriesPage() {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [texto, setTexto] = useState('');
  const [filas, setFilas] = useState<SerieEncontrada[]>([]);
  const [producto, setProducto] = useState<{ id: number; nombre: string } | null>(null);

  const accBuscar = useAccion(async () => {
    if (!texto.trim()) return;
    setFilas(await comando('buscar_serie', { serial: texto }));
    setProducto(null);
  });
  const buscar = accBuscar.ejecutar;
  const porProducto = async (id: number, nombre: string) => {
    try {
      const l = await comando('listar_series_producto', { productoId: id, estado: null });
      setFilas(l.map((s) => ({ ...s, producto_id: id, producto_nombre: nombre })));
      setProducto({ id, nombre });
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  const devolver = async (s: SerieEncontrada) => {
    if (!(await confirmar({ titulo: 'Devolver serie', mensaje: '¿Devolver esta serie a estado DISPONIBLE?' }))) return;
    try {
      await comando('devolver_serie', { serieId: s.id });
      toastExito('Serie devuelta');
      if (producto) await porProducto(producto.id, producto.nombre);
      else if (texto.trim()) await buscar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Números de Serie</h1>
      </div>
      <div className="gs-tarjeta">
        <div className="gs-barra">
          <input
            className="gs-input gs-buscar"
            placeholder="Buscar por número de serie..."
            value={texto}
            onChange={(e) => setTexto(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && void buscar()}
          />
          <button type="button" className="btn btn-primario" disabled={accBuscar.ocupada || !texto.trim()} onClick={() => void buscar()}>
            {accBuscar.ocupada ? 'Buscando...' : 'Buscar'}
          </button>
        </div>
        {producto && (
          <div className="gs-aviso info gs-barra" style={{ marginTop: 12 }}>
            Filtrando por producto: <b>{producto.nombre}</b>
            <button
              type="button"
              className="btn btn-secundario gs-chico"
              onClick={() => {
                setProducto(null);
                setFilas([]);
              }}
            >
              Quitar filtro
            </button>
          </div>
        )}
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Serial</th>
              <th>Producto</th>
              <th>Estado</th>
              <th>Cliente</th>
              <th>F. Ingreso</th>
              <th>F. Venta</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {filas.length === 0 && (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  {texto.trim() || producto ? 'No se encontraron resultados' : 'Busque un número de serie para ver resultados'}
                </td>
              </tr>
            )}
            {filas.map((s) => (
              <tr key={s.id}>
                <td style={{ fontFamily: 'monospace', fontWeight: 700 }}>{s.serial}</td>
                <td>
                  <button type="button" className="btn btn-fantasma gs-chico" onClick={() => s.producto_id && void porProducto(s.producto_id, s.producto_nombre ?? '')}>
                    {s.producto_nombre}
                  </button>
                </td>
                <td>
                  <span className={`gs-insignia ${COLOR[s.estado] ?? ''}`}>{s.estado}</span>
                </td>
                <td>{s.cliente_nombre || '-'}</td>
                <td>{s.fecha_ingreso?.slice(0, 10) || '-'}</td>
                <td>{s.fecha_venta?.slice(0, 10) || '-'}</td>
                <td className="num">
                  {s.acciones?.devolver && (
                    <button type="button" className="btn btn-secundario gs-chico" onClick={() => void devolver(s)}>
                      Devolver
                    </button>
                  )}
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
