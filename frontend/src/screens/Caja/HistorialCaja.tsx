// The history of cash sessions and of closings with a difference, in a panel
// that slides in from the right, with each session's audit log and the
// reprints its state allows, as the back end lists them.
import { useEffect, useState } from 'react';
import { useComando } from '../../api/useComando';
import { ahoraNegocio, cantidad, fechaLocalISO } from '../../components/formato';
import DescuadresCaja from './DescuadresCaja';
import SesionesCaja from './SesionesCaja';

export default function HistorialCaja({ onCerrar, onReimprimir }: { onCerrar: () => void; onReimprimir: (id: number) => void }) {
  const hoy = ahoraNegocio();
  const [desde, setDesde] = useState(fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), hoy.getDate() - 30)));
  const [hasta, setHasta] = useState(fechaLocalISO(hoy));
  // The lists load when the panel opens and on "Filtrar" only, not as the dates are typed.
  const [periodo, setPeriodo] = useState({ fechaDesde: desde, fechaHasta: hasta });
  const [tab, setTab] = useState<'sesiones' | 'descuadres'>('sesiones');
  const [abierta, setAbierta] = useState<number | null>(null);
  const lista = useComando('listar_sesiones_caja', { ...periodo, usuario: null, soloDescuadradas: null }, { avisoError: 'Error: ' });
  const historial = useComando('historial_descuadres_caja', periodo, { avisoError: 'Error: ' });
  const sesiones = lista.datos ?? [];
  const descuadres = historial.datos ?? null;
  const { ejecutar } = useComando();

  const filtrar = () => {
    if (periodo.fechaDesde !== desde || periodo.fechaHasta !== hasta) return setPeriodo({ fechaDesde: desde, fechaHasta: hasta });
    lista.recargar();
    historial.recargar();
  };
  useEffect(() => {
    const esc = (e: KeyboardEvent) => e.key === 'Escape' && onCerrar();
    window.addEventListener('keydown', esc);
    return () => window.removeEventListener('keydown', esc);
  }, [onCerrar]);

  const expandir = (id: number) => setAbierta(abierta === id ? null : id);
  // The PDF opens on this machine's viewer.
  const pdf = (id: number) => void ejecutar('imprimir_reporte_caja_pdf', { cajaId: id }, { local: true, exito: 'PDF generado' });

  return (
    <div className="cj-cajon-fondo" onClick={onCerrar}>
      <aside className="cj-cajon" role="dialog" aria-label="Historial de caja" onClick={(e) => e.stopPropagation()}>
        <div className="cj-cajon-cabecera">
          <h2>📊 Historial de caja</h2>
          <button type="button" className="btn-x" title="Cerrar (Esc)" onClick={onCerrar}>
            ×
          </button>
        </div>
        <div className="gs-barra" style={{ padding: '0 20px 12px' }}>
          <label className="gs-marca">
            Desde <input className="gs-input" type="date" value={desde} onChange={(e) => setDesde(e.target.value)} />
          </label>
          <label className="gs-marca">
            Hasta <input className="gs-input" type="date" value={hasta} onChange={(e) => setHasta(e.target.value)} />
          </label>
          <button type="button" className="btn btn-primario gs-chico" onClick={filtrar}>
            Filtrar
          </button>
          <span style={{ flex: 1 }} />
          <div className="gs-pestanas">
            <button type="button" className={`gs-pestana${tab === 'sesiones' ? ' activa' : ''}`} onClick={() => setTab('sesiones')}>
              📋 Todas las sesiones ({sesiones.length})
            </button>
            <button type="button" className={`gs-pestana${tab === 'descuadres' ? ' activa' : ''}`} onClick={() => setTab('descuadres')}>
              ⚠ Descuadres ({cantidad(descuadres?.total_descuadrados)})
            </button>
          </div>
        </div>
        <div className="cj-cajon-cuerpo">
          {tab === 'sesiones' &&
            (sesiones.length === 0 ? (
              <p className="gs-vacio">Sin sesiones en este período</p>
            ) : (
              <SesionesCaja sesiones={sesiones} abierta={abierta} onExpandir={expandir} onReimprimir={onReimprimir} onPdf={pdf} />
            ))}
          {tab === 'descuadres' &&
            (!descuadres ? <p className="gs-nota">Cargando...</p> : <DescuadresCaja descuadres={descuadres} onReimprimir={onReimprimir} onPdf={pdf} />)}
        </div>
        <div className="cj-cajon-pie">
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cerrar (Esc)
          </button>
        </div>
      </aside>
    </div>
  );
}
