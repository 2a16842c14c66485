// The history of cash sessions and of closings with a difference, in a panel
// that slides in from the right, with each session's audit log and the
// reprints its state allows, as the back end lists them.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { EventoCaja, HistorialDescuadres, SesionCajaHistorial } from '../../api/comandos.gen';
import { comando, comandoLocal, mensajeError } from '../../bridge';
import { ahoraNegocio, dinero, fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { hayDiferencia } from './reglasCaja';

const corto = (t?: string | null) => (t ? t.slice(0, 16).replace('T', ' ') : '-');

export default function HistorialCaja({ onCerrar, onReimprimir }: { onCerrar: () => void; onReimprimir: (id: number) => void }) {
  const { toastExito, toastError } = useToast();
  const hoy = ahoraNegocio();
  const [desde, setDesde] = useState(fechaLocalISO(new Date(hoy.getFullYear(), hoy.getMonth(), hoy.getDate() - 30)));
  const [hasta, setHasta] = useState(fechaLocalISO(hoy));
  const [tab, setTab] = useState<'sesiones' | 'descuadres'>('sesiones');
  const [sesiones, setSesiones] = useState<SesionCajaHistorial[]>([]);
  const [descuadres, setDescuadres] = useState<HistorialDescuadres | null>(null);
  const [abierta, setAbierta] = useState<number | null>(null);
  const [eventos, setEventos] = useState<Record<number, EventoCaja[] | 'cargando'>>({});

  const cargar = useCallback(async () => {
    try {
      const [s, d] = await Promise.all([
        comando('listar_sesiones_caja', { fechaDesde: desde, fechaHasta: hasta, usuario: null, soloDescuadradas: null }),
        comando('historial_descuadres_caja', { fechaDesde: desde, fechaHasta: hasta }),
      ]);
      setSesiones(s);
      setDescuadres(d);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  }, [desde, hasta, toastError]);
  // The lists load when the panel opens and on "Filtrar" only, not as the dates are typed.
  const primera = useRef(cargar);
  useEffect(() => void primera.current(), []);
  useEffect(() => {
    const esc = (e: KeyboardEvent) => e.key === 'Escape' && onCerrar();
    window.addEventListener('keydown', esc);
    return () => window.removeEventListener('keydown', esc);
  }, [onCerrar]);

  const expandir = (id: number) => {
    setAbierta(abierta === id ? null : id);
    if (eventos[id] === undefined) {
      setEventos((e) => ({ ...e, [id]: 'cargando' }));
      comando('listar_eventos_caja', { cajaId: id }).then(
        (l) => setEventos((e) => ({ ...e, [id]: l })),
        (err) => {
          setEventos((e) => ({ ...e, [id]: [] }));
          toastError(`Error eventos: ${mensajeError(err)}`);
        },
      );
    }
  };
  const pdf = async (id: number) => {
    try {
      await comandoLocal('imprimir_reporte_caja_pdf', { cajaId: id });
      toastExito('PDF generado');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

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
          <button type="button" className="btn btn-primario gs-chico" onClick={() => void cargar()}>
            Filtrar
          </button>
          <span style={{ flex: 1 }} />
          <div className="gs-pestanas">
            <button type="button" className={`gs-pestana${tab === 'sesiones' ? ' activa' : ''}`} onClick={() => setTab('sesiones')}>
              📋 Todas las sesiones ({sesiones.length})
            </button>
            <button type="button" className={`gs-pestana${tab === 'descuadres' ? ' activa' : ''}`} onClick={() => setTab('descuadres')}>
              ⚠ Descuadres ({descuadres?.total_descuadrados ?? 0})
            </button>
          </div>
        </div>
        <div className="cj-cajon-cuerpo">
          {tab === 'sesiones' &&
            (sesiones.length === 0 ? (
              <p className="gs-vacio">Sin sesiones en este período</p>
            ) : (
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
                    const ev = eventos[s.id];
                    return (
                      <FilaSesion key={s.id}>
                        <tr className={conDif ? 'cj-descuadrada' : ''} style={{ cursor: 'pointer' }} onClick={() => expandir(s.id)}>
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
                              {s.estado}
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
                                    title="Reimprimir reporte de cierre en impresora térmica (te preguntará si quieres resumido o detallado)"
                                    onClick={() => onReimprimir(s.id)}
                                  >
                                    🖨 Reimprimir ticket
                                  </button>
                                  <button type="button" className="btn btn-secundario gs-chico" title="Generar PDF A4 del reporte" onClick={() => void pdf(s.id)}>
                                    📄 Reporte PDF A4
                                  </button>
                                </div>
                              )}
                              {s.caja_anterior_id != null && <div>Cierre anterior: #{s.caja_anterior_id}</div>}
                              {s.motivo_diferencia_apertura && <div>📋 Motivo dif. apertura: {s.motivo_diferencia_apertura}</div>}
                              {s.motivo_descuadre && <div>⚠ Motivo descuadre: {s.motivo_descuadre}</div>}
                              {s.observacion && <div>Observación: {s.observacion}</div>}
                              <div style={{ marginTop: 8 }}>
                                <b>🔍 Audit log</b>
                                {ev === 'cargando' || ev === undefined ? (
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
                            </td>
                          </tr>
                        )}
                      </FilaSesion>
                    );
                  })}
                </tbody>
              </table>
            ))}
          {tab === 'descuadres' &&
            (!descuadres ? (
              <p className="gs-nota">Cargando...</p>
            ) : (
              <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
                <div className="gs-cifras">
                  <div className="gs-cifra ambar">
                    <div className="etiqueta">Cierres con descuadre</div>
                    <div className="valor">{descuadres.total_descuadrados}</div>
                  </div>
                  <div className="gs-cifra roja">
                    <div className="etiqueta">Total faltantes</div>
                    <div className="valor gs-peligro">{dinero(descuadres.total_faltantes)}</div>
                  </div>
                  <div className="gs-cifra ambar">
                    <div className="etiqueta">Total sobrantes</div>
                    <div className="valor gs-advertencia">{dinero(descuadres.total_sobrantes)}</div>
                  </div>
                  <div className="gs-cifra">
                    <div className="etiqueta">Neto</div>
                    <div className={`valor ${descuadres.neto < 0 ? 'gs-peligro' : 'gs-exito'}`}>{dinero(descuadres.neto)}</div>
                  </div>
                </div>
                {descuadres.por_usuario.length > 0 && (
                  <>
                    <b>Por cajero</b>
                    <table className="gs-tabla">
                      <thead>
                        <tr>
                          <th>Cajero</th>
                          <th className="num">Cierres con descuadre</th>
                          <th className="num">Faltantes</th>
                          <th className="num">Sobrantes</th>
                          <th className="num">Neto</th>
                        </tr>
                      </thead>
                      <tbody>
                        {[...descuadres.por_usuario]
                          .sort((a, b) => b.total_faltantes - a.total_faltantes)
                          .map((u) => (
                            <tr key={u.usuario}>
                              <td>{u.usuario}</td>
                              <td className="num">{u.total_cierres_descuadrados}</td>
                              <td className="num">{dinero(u.total_faltantes)}</td>
                              <td className="num">{dinero(u.total_sobrantes)}</td>
                              <td className={`num ${u.diferencia_neta < 0 ? 'gs-peligro' : 'gs-exito'}`}>{dinero(u.diferencia_neta)}</td>
                            </tr>
                          ))}
                      </tbody>
                    </table>
                  </>
                )}
                <b>Detalle de cierres</b>
                {descuadres.cierres.length === 0 ? (
                  <p className="gs-vacio">Sin cierres con descuadre en este período 🎉</p>
                ) : (
                  <table className="gs-tabla">
                    <thead>
                      <tr>
                        <th>Fecha cierre</th>
                        <th>Cajero</th>
                        <th className="num">Inicial</th>
                        <th className="num">Esperado</th>
                        <th className="num">Contado</th>
                        <th className="num">Diferencia</th>
                        <th>Motivo</th>
                        <th>Acciones</th>
                      </tr>
                    </thead>
                    <tbody>
                      {descuadres.cierres.map((c) => (
                        <tr key={c.caja_id}>
                          <td>{corto(c.fecha_cierre)}</td>
                          <td>{c.usuario}</td>
                          <td className="num">{dinero(c.monto_inicial)}</td>
                          <td className="num">{dinero(c.monto_esperado)}</td>
                          <td className="num">{dinero(c.monto_real ?? 0)}</td>
                          <td className={`num ${(c.diferencia ?? 0) < 0 ? 'gs-peligro' : 'gs-advertencia'}`}>{dinero(c.diferencia ?? 0)}</td>
                          <td>{c.motivo_descuadre || '(sin motivo)'}</td>
                          <td>
                            <span className="gs-acciones">
                              <button
                                type="button"
                                className="btn btn-secundario gs-chico"
                                title="Reimprimir reporte de cierre en impresora térmica (te preguntará si quieres resumido o detallado)"
                                onClick={() => onReimprimir(c.caja_id)}
                              >
                                🖨
                              </button>
                              <button type="button" className="btn btn-secundario gs-chico" title="Generar PDF A4 del reporte de cierre" onClick={() => void pdf(c.caja_id)}>
                                📄 PDF
                              </button>
                            </span>
                          </td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                )}
              </div>
            ))}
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

function FilaSesion({ children }: { children: React.ReactNode }) {
  return <>{children}</>;
}
