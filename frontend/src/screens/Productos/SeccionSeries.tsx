// The serial numbers of a stored product: counts and registration of new ones.
import { useCallback, useEffect, useState } from 'react';
import type { SerieProducto } from '../../api/comandos.gen';
import { comando, mensajeError } from '../../bridge';
import { useToast } from '../../components/Toast';

export default function SeccionSeries({ productoId }: { productoId: number }) {
  const { toast, toastError } = useToast();
  const [series, setSeries] = useState<SerieProducto[]>([]);
  const [abierto, setAbierto] = useState(false);
  const [texto, setTexto] = useState('');
  const cargar = useCallback(() => comando('listar_series_producto', { productoId, estado: null }).then(setSeries, () => setSeries([])), [productoId]);
  useEffect(() => void cargar(), [cargar]);

  const lineas = texto
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  const registrar = async () => {
    if (lineas.length === 0) return;
    try {
      const r = await comando('registrar_series', { productoId, seriales: lineas, compraId: null });
      toast(`${r.insertados} registrados, ${r.duplicados} duplicados`, r.duplicados > 0 ? 'warning' : 'success');
      setTexto('');
      setAbierto(false);
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  return (
    <div className="gs-tarjeta" data-testid="seccion-series">
      <h3>Números de serie</h3>
      <div className="pf-contadores">
        <span className="gs-exito">Disponibles: {series.filter((s) => s.estado === 'DISPONIBLE').length}</span>
        <span style={{ color: 'var(--primary-text)' }}>Vendidos: {series.filter((s) => s.estado === 'VENDIDO').length}</span>
        <span>Total: {series.length}</span>
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setAbierto(!abierto)}>
          {abierto ? 'Cerrar' : '+ Registrar series'}
        </button>
      </div>
      {abierto && (
        <div style={{ marginTop: 10, display: 'flex', flexDirection: 'column', gap: 8 }}>
          <textarea
            className="gs-textarea"
            rows={4}
            style={{ fontFamily: 'monospace' }}
            placeholder="Ingrese numeros de serie, uno por linea..."
            value={texto}
            onChange={(e) => setTexto(e.target.value)}
          />
          <div className="gs-barra">
            <span className="gs-secundario">{lineas.length} serie(s) a registrar</span>
            <button type="button" className="btn btn-primario gs-chico" onClick={() => void registrar()}>
              Registrar
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
