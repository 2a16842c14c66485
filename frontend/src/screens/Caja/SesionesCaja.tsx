// The sessions of a period, one row each; a row opens to the reasons given
// at its opening and closing, the reprints its state allows, and its audit log.
import type { SesionCajaHistorial } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { dinero, etiquetaCodigo, fechaHora } from '../../components/formato';
import { hayDiferencia } from './reglasCaja';

export const corto = (t?: string | null) => fechaHora(t);

interface Props {
  sesiones: SesionCajaHistorial[];
  // The row opened, or null.
  abierta: number | null;
  onExpandir: (id: number) => void;
  onReimprimir: (id: number) => void;
  onPdf: (id: number) => void;
}

export default function SesionesCaja({ sesiones, abierta, onExpandir, onReimprimir, onPdf }: Props) {
  return (
    <table className="gs-tabla" data-testid="historial-sesiones">
      <thead>
        <tr>
          <th />
          <th>Apertura</th>
          <th>Cierre</th>
          <th>Cajero apertura</th>
          <th>Cajero cierre</th>
          <th className="num">Inicial</th>
          <th className="num">Ventas</th>
          <th className="num">Esperado</th>
          <th className="num">Contado</th>
          <th className="num">Dif.</th>
          <th>Estado</th>
        </tr>
      </thead>
      <tbody>
        {sesiones.map((s) => {
          // A session has a difference only once it was counted at its closing.
          const conDif = hayDiferencia(s.diferencia ?? 0);
          return (
            <FilaSesion key={s.id}>
              <tr className={conDif ? 'cj-descuadrada' : ''} style={{ cursor: 'pointer' }} onClick={() => onExpandir(s.id)}>
                <td>{abierta === s.id ? '▼' : '▶'}</td>
                <td>{corto(s.fecha_apertura)}</td>
                <td>{corto(s.fecha_cierre)}</td>
                <td>{s.usuario_apertura}</td>
                <td>{s.usuario_cierre || '-'}</td>
                <td className="num">{dinero(s.monto_inicial)}</td>
                <td className="num">{dinero(s.monto_ventas)}</td>
                <td className="num">{dinero(s.monto_esperado)}</td>
                <td className="num">{s.monto_real == null ? '-' : dinero(s.monto_real)}</td>
                <td className={`num ${conDif ? 'gs-negrita' : ''} ${(s.diferencia ?? 0) < 0 ? 'gs-peligro' : (s.diferencia ?? 0) > 0 ? 'gs-advertencia' : ''}`}>
                  {s.diferencia == null ? '-' : dinero(s.diferencia)}
                </td>
                <td>
                  <span className={`gs-insignia ${s.estado === 'ABIERTA' ? 'verde' : ''}`}>
                    {etiquetaCodigo(s.estado)}
                    {conDif ? ' ⚠' : ''}
                  </span>
                </td>
              </tr>
              {abierta === s.id && (
                <tr>
                  <td colSpan={11} className="cj-expandida">
                    {s.acciones?.reporte_cierre && (
                      <div className="gs-acciones" style={{ marginBottom: 8 }}>
                        <button
                          type="button"
                          className="btn btn-secundario gs-chico"
                          title="Reimprimir reporte de cierre en impresora térmica (se le preguntará si lo quiere resumido o detallado)"
                          onClick={() => onReimprimir(s.id)}
                        >
                          🖨 Reimprimir ticket
                        </button>
                        <button type="button" className="btn btn-secundario gs-chico" title="Generar PDF A4 del reporte" onClick={() => onPdf(s.id)}>
                          📄 Reporte PDF A4
                        </button>
                      </div>
                    )}
                    {s.caja_anterior_id != null && <div>Cierre anterior: #{s.caja_anterior_id}</div>}
                    {s.motivo_diferencia_apertura && <div>📋 Motivo dif. apertura: {s.motivo_diferencia_apertura}</div>}
                    {s.motivo_descuadre && <div>⚠ Motivo descuadre: {s.motivo_descuadre}</div>}
                    {s.observacion && <div>Observación: {s.observacion}</div>}
                    <EventosSesion cajaId={s.id} />
                  </td>
                </tr>
              )}
            </FilaSesion>
          );
        })}
      </tbody>
    </table>
  );
}

// A session's audit log, read when its row opens; a failed read shows none.
function EventosSesion({ cajaId }: { cajaId: number }) {
  const eventos = useComando('listar_eventos_caja', { cajaId }, { avisoError: 'Error eventos: ' });
  const ev = eventos.datos ?? (eventos.error !== null ? [] : undefined);
  return (
    <div style={{ marginTop: 8 }}>
      <b>🔍 Audit log</b>
      {ev === undefined ? (
        <p className="gs-nota">Cargando...</p>
      ) : ev.length === 0 ? (
        <p className="gs-nota">Sin eventos registrados (sesión anterior a la auditoría)</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Fecha/hora</th>
              <th>Evento</th>
              <th>Usuario</th>
              <th>Motivo</th>
            </tr>
          </thead>
          <tbody>
            {ev.map((x) => (
              <tr key={x.id}>
                <td>{corto(x.timestamp)}</td>
                <td
                  className="gs-negrita"
                  style={{
                    color:
                      x.evento === 'DESCUADRE_GRAVE'
                        ? 'var(--danger)'
                        : x.evento === 'DEPOSITO'
                          ? 'var(--primary)'
                          : x.evento === 'CIERRE'
                            ? 'var(--warning)'
                            : undefined,
                  }}
                >
                  {x.evento}
                </td>
                <td>{x.usuario || '-'}</td>
                <td>{x.motivo || '-'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function FilaSesion({ children }: { children: React.ReactNode }) {
  return <>{children}</>;
}
