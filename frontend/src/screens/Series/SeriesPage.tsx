// Serial numbers: find a serial, list a product's serials, return a sold one to stock.
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import '../../components/gestion.css';
import { useDialogos } from '../../components/useDialogos';
import { etiquetaCodigo, fechaDia } from '../../components/formato';

const COLOR: Record<string, string> = { DISPONIBLE: 'verde', VENDIDO: 'azul', DEVUELTO: 'ambar' };

export default function SeriesPage() {
  const { confirmar, dialogo } = useDialogos();
  const [texto, setTexto] = useState('');
  // What the table shows: the serials found for a text, or those of one product.
  const [consulta, setConsulta] = useState<{ serial: string } | { id: number; nombre: string } | null>(null);
  const porSerial = consulta !== null && 'serial' in consulta ? consulta.serial : null;
  const producto = consulta !== null && 'id' in consulta ? consulta : null;
  const encontradas = useComando('buscar_serie', { serial: porSerial ?? '' }, { omitir: porSerial === null, avisoError: 'Error: ' });
  const delProducto = useComando('listar_series_producto', { productoId: producto?.id ?? 0, estado: null }, { omitir: producto === null, avisoError: 'Error: ' });
  const filas = producto
    ? (delProducto.datos ?? []).map((s) => ({ ...s, producto_id: producto.id, producto_nombre: producto.nombre }))
    : (encontradas.datos ?? []);
  const buscando = encontradas.cargando;

  const buscar = () => {
    if (!texto.trim() || buscando) return;
    if (porSerial === texto) encontradas.recargar();
    else setConsulta({ serial: texto });
  };
  const porProducto = (id: number, nombre: string) => setConsulta({ id, nombre });
  const devolver = async (s: (typeof filas)[number]) => {
    if (!(await confirmar({ titulo: 'Devolver serie', mensaje: '¿Devolver esta serie a estado DISPONIBLE?' }))) return;
    const lectura = producto ? delProducto : encontradas;
    await lectura.ejecutar('devolver_serie', { serieId: s.id }, { exito: 'Serie devuelta' });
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
            onKeyDown={(e) => e.key === 'Enter' && buscar()}
          />
          <button type="button" className="btn btn-primario" disabled={buscando || !texto.trim()} onClick={buscar}>
            {buscando ? 'Buscando...' : 'Buscar'}
          </button>
        </div>
        {producto && (
          <div className="gs-aviso info gs-barra" style={{ marginTop: 12 }}>
            Filtrando por producto: <b>{producto.nombre}</b>
            <button
              type="button"
              className="btn btn-secundario gs-chico"
              onClick={() => setConsulta(null)}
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
                  <button type="button" className="btn btn-fantasma gs-chico" onClick={() => s.producto_id && porProducto(s.producto_id, s.producto_nombre ?? '')}>
                    {s.producto_nombre}
                  </button>
                </td>
                <td>
                  <span className={`gs-insignia ${COLOR[s.estado] ?? ''}`}>{etiquetaCodigo(s.estado)}</span>
                </td>
                <td>{s.cliente_nombre || '-'}</td>
                <td>{fechaDia(s.fecha_ingreso)}</td>
                <td>{fechaDia(s.fecha_venta)}</td>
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
