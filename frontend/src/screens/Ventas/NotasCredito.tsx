// The credit notes of the sales screen: one note of the side list, and the
// credit-note tab with its filter by state, retries, RIDE and XML. Each note
// offers only the actions the back end's reply says its state allows.
import { useEffect, useRef, useState } from 'react';
import type { NotaCredito, NotaCreditoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { diaMesHora, dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { descargarXmlNc } from './VisorNotaCredito';
import { insigniaEstado } from './PiezasVentas';
import { accionesDeNota, nombreDeNota, sumaTotales } from './reglasVentas';
import { useUltimaRespuesta } from '../../api/useComando';

const SIN_NOTAS: NotaCreditoResumen[] = [];

// One credit note of the side list, with its retry and RIDE.
export function NotaLateral({ n, onCambio }: { n: NotaCredito; onCambio: () => void }) {
  const { toastExito, toastWarning } = useToast();
  // The emission and the RIDE each keep their own busy state.
  const emision = useComando();
  const { ejecutar } = useComando();
  const enviando = emision.ocupada;
  const estado = (n.estado_sri ?? '').toUpperCase();
  const permite = accionesDeNota(n);
  const sri = async () => {
    const r = await emision.ejecutar('emitir_nota_credito_sri', { ncId: n.id }, { avisoError: 'Error SRI NC: ' });
    if (!r.ok) return;
    if (r.datos?.exito) toastExito('NC autorizada por el SRI');
    else toastWarning(`SRI NC: ${r.datos?.mensaje ?? ''}`);
    onCambio();
  };
  const rideNc = () => ejecutar('generar_ride_nc_pdf', { ncId: n.id }, { local: true, exito: 'RIDE NC abierto', avisoError: 'Error RIDE NC: ' });
  return (
    <div className="vd-nc">
      <div className="gs-linea">
        <strong>{nombreDeNota(n)}</strong>
        <span className="gs-peligro">-{dinero(n.total)}</span>
      </div>
      <div className="gs-nota">Ref: {n.factura_numero}</div>
      <div className="gs-acciones">
        {insigniaEstado(estado)}
        <span className="gs-nota">{n.motivo}</span>
        {permite.emitir_sri && (
          <button type="button" className="btn btn-secundario btn-pequeno" disabled={enviando} onClick={() => void sri()}>
            {enviando ? '...' : 'SRI'}
          </button>
        )}
        {permite.ride && seHaceEnEstaCaja('generar_ride_nc_pdf') && (
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => void rideNc()}>
            RIDE
          </button>
        )}
      </div>
    </div>
  );
}

export function PestanaNotasCredito({
  activa,
  desde,
  hasta,
  rango,
  onVerVenta,
  onVer,
  lecturaDelDia,
}: {
  // The day's credit notes as last read: whatever re-read them (an emission
  // from the side list, a new note) changed notes this tab shows too.
  lecturaDelDia: unknown;
  activa: boolean;
  desde: string;
  hasta: string;
  rango: boolean;
  onVerVenta: (id: number) => void;
  onVer: (id: number) => void;
}) {
  const { toastExito, toastWarning } = useToast();
  const [estado, setEstado] = useState('');
  const [enviando, setEnviando] = useState<number | null>(null);

  // A failed read shows no notes; while the next filter is read, the last stays.
  const notas = useComando('listar_notas_credito', { fechaDesde: desde, fechaHasta: hasta, estado: estado || null }, { omitir: !activa });
  const leidas: NotaCreditoResumen[] = useUltimaRespuesta(notas.datos) ?? SIN_NOTAS;
  const lista = !activa || notas.error !== null ? [] : leidas;
  const { recargar, ejecutar } = notas;
  const primera = useRef(true);
  useEffect(() => {
    if (primera.current) primera.current = false;
    else recargar();
  }, [lecturaDelDia, recargar]);

  const sri = async (n: NotaCreditoResumen) => {
    setEnviando(n.id);
    const r = await ejecutar('emitir_nota_credito_sri', { ncId: n.id }, { avisoError: 'Error SRI NC: ' });
    if (r.ok) {
      if (r.datos?.exito) toastExito('NC autorizada por el SRI');
      else toastWarning(`SRI NC: ${r.datos?.mensaje ?? ''}`);
    }
    setEnviando(null);
  };
  const pdf = (n: NotaCreditoResumen) => ejecutar('generar_ride_nc_pdf', { ncId: n.id }, { local: true, releer: false, exito: 'PDF abierto', avisoError: 'Error PDF: ' });
  const cuenta = (e: string) => lista.filter((n) => (n.estado_sri ?? '').toUpperCase() === e).length;

  return (
    <div data-testid="pestana-nc">
      {lista.length > 0 && (
        <div className="gs-barra vd-bloque">
          <span>Total NCs: {lista.length}</span>
          <span>Monto: -{dinero(sumaTotales(lista))}</span>
          {cuenta('AUTORIZADA') > 0 && <span className="gs-exito">{cuenta('AUTORIZADA')} Autoriz.</span>}
          {cuenta('PENDIENTE') > 0 && <span className="gs-advertencia">{cuenta('PENDIENTE')} Pend.</span>}
          {cuenta('RECHAZADA') > 0 && <span className="gs-peligro">{cuenta('RECHAZADA')} Rechaz.</span>}
          <select className="gs-select" aria-label="Estado de las notas" value={estado} onChange={(e) => setEstado(e.target.value)} style={{ marginLeft: 'auto' }}>
            <option value="">Todos</option>
            <option value="AUTORIZADA">Autorizadas</option>
            <option value="PENDIENTE">Pendientes</option>
            <option value="RECHAZADA">Rechazadas</option>
          </select>
        </div>
      )}
      {lista.length === 0 ? (
        <p className="gs-vacio">No hay notas de crédito para {rango ? 'este periodo' : 'esta fecha'}</p>
      ) : (
        <div className="gs-marco-tabla" style={{ maxHeight: 400, overflow: 'auto' }}>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Número</th>
                <th>Fecha</th>
                <th>Venta Original</th>
                <th>Cliente</th>
                <th>Motivo</th>
                <th className="num">Total</th>
                <th>Estado</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {lista.map((n) => {
                const e = (n.estado_sri ?? '').toUpperCase();
                const permite = accionesDeNota(n);
                return (
                  <tr key={n.id}>
                    <td className="gs-negrita">{nombreDeNota(n)}</td>
                    <td>{diaMesHora(n.fecha)}</td>
                    <td>
                      <button type="button" className="btn btn-fantasma btn-pequeno" title="Ver venta original" onClick={() => onVerVenta(n.venta_id)}>
                        {n.venta_numero}
                      </button>
                    </td>
                    <td>{n.cliente_nombre}</td>
                    <td>
                      <span className="vd-motivo" title={n.motivo}>
                        {n.motivo}
                      </span>
                    </td>
                    <td className="num">-{dinero(n.total)}</td>
                    <td>{insigniaEstado(e)}</td>
                    <td className="vd-acciones">
                      <button type="button" className="btn btn-fantasma btn-pequeno" title="Ver detalle: ítems, motivo, reembolso" onClick={() => onVer(n.id)}>
                        👁
                      </button>
                      {permite.emitir_sri && (
                        <button type="button" className="btn btn-secundario btn-pequeno" disabled={enviando === n.id} onClick={() => void sri(n)}>
                          {enviando === n.id ? '...' : 'SRI'}
                        </button>
                      )}
                      {(permite.ride || permite.pdf_interno) && seHaceEnEstaCaja('generar_ride_nc_pdf') && (
                        <button
                          type="button"
                          className="btn btn-fantasma btn-pequeno"
                          title={permite.ride ? 'Imprimir RIDE NC (PDF A4)' : 'Imprimir PDF de devolución interna'}
                          onClick={() => void pdf(n)}
                        >
                          📄
                        </button>
                      )}
                      {permite.xml && seHaceEnEstaCaja('obtener_xml_firmado_nc') && (
                        <button type="button" className="btn btn-fantasma btn-pequeno" title="Descargar XML firmado" onClick={() => void descargarXmlNc(n, ejecutar)}>
                          XML
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
