// The serial numbers of a stored product: counts and registration of new ones.
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';

export default function SeccionSeries({ productoId }: { productoId: number }) {
  const { toast } = useToast();
  const lectura = useComando('listar_series_producto', { productoId, estado: null });
  const series = lectura.error !== null ? [] : (lectura.datos ?? []);
  const [abierto, setAbierto] = useState(false);
  const [texto, setTexto] = useState('');

  const lineas = texto
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  const registrar = async () => {
    if (lineas.length === 0) return;
    const r = await lectura.ejecutar('registrar_series', { productoId, seriales: lineas, compraId: null });
    if (!r.ok) return;
    // Duplicates are a warning, not a failure: the new ones are stored.
    toast(`${r.datos.insertados} registrados, ${r.datos.duplicados} duplicados`, r.datos.duplicados > 0 ? 'warning' : 'success');
    setTexto('');
    setAbierto(false);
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
            placeholder="Ingrese números de serie, uno por línea..."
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
