// The technical-service tabs: cancelled orders of the period and the
// guarantees still running. A report that fails shows empty, with its error
// text (none when the module is unavailable).
import { useEffect, useState } from 'react';
import { useComando, type Lectura, useUltimaRespuesta } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { CifraReporte, ExportarTabla, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { exportDeTabla, fechaCorta } from './reglasReportes';
import { cantidad, dinero, fechaDia, fechaHora, periodo } from '../../components/formato';
import {
  avisoDeFalla,
  buscarCancelaciones,
  buscarGarantias,
  CANCELACIONES_VACIO,
  diasRestantes,
  GARANTIAS_VACIO,
  leerCancelaciones,
  leerGarantias,
} from './servicio';


// A service report's reading as its tab shows it: each failure shows the
// report empty, and tells its text unless the module is unavailable.
function useLecturaServicio<T>(ctx: ContextoTab, lectura: Lectura<unknown>, leer: (v: unknown) => T, vacio: T): T {
  const { toastError } = useToast();
  useLecturasDeTab(ctx, lectura);
  const { cargando, error } = lectura;
  useEffect(() => {
    if (cargando || error === null) return;
    const t = avisoDeFalla(error);
    if (t) toastError(t);
  }, [cargando, error, toastError]);
  const ultima = useUltimaRespuesta(lectura.datos);
  if (error !== null) return vacio;
  return ultima === undefined ? vacio : leer(ultima);
}

function Buscador({ q, setQ, placeholder }: { q: string; setQ: (q: string) => void; placeholder: string }) {
  return (
    <span className="rp-buscador">
      <input className="gs-input" placeholder={placeholder} value={q} onChange={(e) => setQ(e.target.value)} />
      {q !== '' && (
        <button type="button" className="btn-x" aria-label="Limpiar búsqueda" onClick={() => setQ('')}>
          ×
        </button>
      )}
    </span>
  );
}

export function TabCancelacionesSt({ ctx }: { ctx: ContextoTab }) {
  const [q, setQ] = useState('');
  const rango = useRangoDeTab(ctx);
  const lectura = useComando('st_reporte_cancelaciones', { fechaDesde: rango.desde, fechaHasta: rango.hasta });
  const r = useLecturaServicio(ctx, lectura, leerCancelaciones, CANCELACIONES_VACIO);
  const { desde, hasta, registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  const vistas = buscarCancelaciones(r.ordenes, q);
  const abonos = vistas.reduce((s, o) => s + o.abonos_devueltos, 0);
  const monto = vistas.reduce((s, o) => s + o.monto_devuelto, 0);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Órdenes canceladas" valor={cantidad(r.total_canceladas)} color="roja" />
        <CifraReporte etiqueta="Abonos devueltos" valor={cantidad(r.total_abonos_devueltos)} pie={`${dinero(r.monto_total_devuelto)} en total`} color="ambar" />
        <CifraReporte etiqueta="Período" valor={fechaDia(desde)} pie={`hasta ${fechaDia(hasta)}`} />
      </div>
      <div className="gs-barra">
        <Buscador q={q} setQ={setQ} placeholder="🔎 Buscar por orden, cliente, equipo, motivo, usuario..." />
        {q !== '' && <span className="gs-secundario">{`${vistas.length} de ${r.ordenes.length} órdenes · ${abonos} abono(s) · ${dinero(monto)}`}</span>}
        <ExportarTabla
          descripcion={() =>
            exportDeTabla(
              'Órdenes canceladas',
              periodo(desde, hasta),
              `cancelaciones-st-${desde}-${hasta}`,
              ['Fecha cancelación', 'Orden', 'Cliente', 'Teléfono', 'Equipo', 'Canceló', 'Motivo', 'Abonos dev.', 'Monto dev.'],
              vistas.map((o) => [
                fechaCorta(o.fecha_cancelacion ?? o.fecha_ingreso),
                o.numero,
                o.cliente_nombre,
                o.cliente_telefono,
                [o.equipo_descripcion, o.equipo_marca, o.equipo_modelo].filter(Boolean).join(' · '),
                o.usuario_cancelacion,
                o.observacion,
                o.abonos_devueltos,
                o.monto_devuelto.toFixed(2),
              ]),
              [7, 8],
            )
          }
        />
      </div>
      <table className="gs-tabla">
        <thead>
          <tr>
            {['Fecha cancelación', 'Orden', 'Cliente', 'Equipo', 'Canceló', 'Motivo', 'Abonos dev.', 'Monto dev.'].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {vistas.length === 0 ? (
            <tr>
              <td colSpan={8} className="gs-vacio">
                {q !== '' ? 'Sin coincidencias' : 'No hay órdenes canceladas en este período'}
              </td>
            </tr>
          ) : (
            vistas.map((o) => (
              <tr key={o.orden_id}>
                <td>{fechaHora(o.fecha_cancelacion ?? o.fecha_ingreso)}</td>
                <td>
                  <strong>{o.numero}</strong>
                </td>
                <td>
                  {o.cliente_nombre || '—'}
                  {o.cliente_telefono && <div className="gs-secundario">{`📞 ${o.cliente_telefono}`}</div>}
                </td>
                <td>
                  {o.equipo_descripcion}
                  {(o.equipo_marca || o.equipo_modelo) && <div className="gs-secundario">{[o.equipo_marca, o.equipo_modelo].filter(Boolean).join(' · ')}</div>}
                </td>
                <td>{o.usuario_cancelacion || '—'}</td>
                <td>{o.observacion || <em>sin motivo</em>}</td>
                <td>{o.abonos_devueltos > 0 ? <span className="rp-ambar">{o.abonos_devueltos}</span> : '—'}</td>
                <td className={o.monto_devuelto > 0 ? 'rp-ambar' : ''}>
                  <strong>{dinero(o.monto_devuelto)}</strong>
                </td>
              </tr>
            ))
          )}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={6}>{`TOTAL (${vistas.length}${q !== '' ? ` de ${cantidad(r.total_canceladas)}` : ''} canceladas)`}</td>
            <td>{abonos}</td>
            <td>{dinero(monto)}</td>
          </tr>
        </tfoot>
      </table>
      <p className="gs-secundario">
        💡 Las órdenes canceladas conservan su historial. Los abonos en holding al momento de cancelar se devuelven automáticamente al cliente. Si se canceló por error, contacte al administrador.
      </p>
    </>
  );
}

export function TabGarantiasSt({ ctx }: { ctx: ContextoTab }) {
  const [q, setQ] = useState('');
  const lectura = useComando('st_reporte_garantias_activas');
  const r = useLecturaServicio(ctx, lectura, leerGarantias, GARANTIAS_VACIO);
  const { registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  const vistas = buscarGarantias(r.ordenes, q);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Garantías activas" valor={cantidad(r.total_activas)} color="azul" />
        <CifraReporte etiqueta="Por vencer (≤30 días)" valor={cantidad(r.total_por_vencer_30d)} color={r.total_por_vencer_30d > 0 ? 'ambar' : undefined} />
      </div>
      <div className="gs-barra">
        <Buscador q={q} setQ={setQ} placeholder="🔎 Buscar por orden, cliente, teléfono, equipo, marca, modelo, serie..." />
        {q !== '' && <span className="gs-secundario">{`${vistas.length} de ${r.ordenes.length} garantías`}</span>}
        <ExportarTabla
          descripcion={() =>
            exportDeTabla(
              'Garantías activas',
              'Órdenes entregadas con garantía vigente',
              'garantias-st',
              ['Orden', 'Cliente', 'Teléfono', 'Equipo', 'Serie', 'Entrega', 'Días gar.', 'Vence', 'Restantes', 'Monto'],
              vistas.map((o) => [
                o.numero,
                o.cliente_nombre,
                o.cliente_telefono,
                [o.equipo_descripcion, o.equipo_marca, o.equipo_modelo].filter(Boolean).join(' · '),
                o.equipo_serie,
                (o.fecha_entrega ?? '').slice(0, 10),
                o.garantia_dias,
                o.fecha_vence,
                o.dias_restantes,
                o.monto_final.toFixed(2),
              ]),
              [6, 8, 9],
            )
          }
        />
      </div>
      <table className="gs-tabla">
        <thead>
          <tr>
            {['Orden', 'Cliente', 'Equipo', 'Entrega', 'Días gar.', 'Vence', 'Restantes', 'Monto'].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {vistas.length === 0 ? (
            <tr>
              <td colSpan={8} className="gs-vacio">
                {q !== '' ? 'Sin coincidencias' : 'No hay garantías activas en este momento'}
              </td>
            </tr>
          ) : (
            vistas.map((o) => {
              const d = diasRestantes(o.dias_restantes);
              return (
                <tr key={o.orden_id}>
                  <td>
                    <strong>{o.numero}</strong>
                  </td>
                  <td>
                    {o.cliente_nombre || '—'}
                    {o.cliente_telefono && <div className="gs-secundario">{`📞 ${o.cliente_telefono}`}</div>}
                  </td>
                  <td>
                    {o.equipo_descripcion}
                    <div className="gs-secundario">{[o.equipo_marca, o.equipo_modelo, o.equipo_serie ? `S/N: ${o.equipo_serie}` : null].filter(Boolean).join(' · ')}</div>
                  </td>
                  <td>{o.fecha_entrega ? fechaDia(o.fecha_entrega) : '—'}</td>
                  <td>{o.garantia_dias}</td>
                  <td>{fechaDia(o.fecha_vence)}</td>
                  <td>
                    <span className={`gs-insignia ${d.color}`}>{d.texto}</span>
                  </td>
                  <td>{dinero(o.monto_final)}</td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
      <p className="gs-secundario">
        💡 Lista órdenes entregadas con garantía aún vigente. Si el cliente vuelve por garantía, búscalo aquí para verificar fecha de entrega y días restantes.
      </p>
    </>
  );
}
