// The tabs "Cuentas por Cobrar" and "Cuentas por Pagar": balances per
// customer or supplier, with a drill-down to the accounts of one. Both read
// the same way; only the party, its identification and the document differ.
import { useEffect, useState } from 'react';
import { useComando, type Acciones, type Lectura, type Resultado, useUltimaRespuesta } from '../../api/useComando';
import { dinero, fechaDia } from '../../components/formato';
import { BotonTrabajo, CifraReporte, ExportarTabla, useExportador, useLecturasDeTab, type ContextoTab } from './comun';
import {
  csvCxcDetalle,
  csvCxpDetalle,
  exportCxcDetalle,
  exportCxcLista,
  exportCxpDetalle,
  exportCxpLista,
  filtrarCxc,
  filtrarCxp,
  type FilaCxc,
  type FilaCxcDetalle,
  type FilaCxp,
  type FilaCxpDetalle,
} from './exportaciones';
import { hoyISO, type Celda, type DescripcionExport } from './reglasReportes';

// One party's row of the list, as both lists show it.
interface Saldo {
  id: number;
  nombre: string;
  identificacion?: string | null;
  telefono?: string | null;
  num_cuentas: number;
  saldo_pendiente: number;
  monto_vencido: number;
  proximo_vencimiento?: string | null;
  ultimo_pago_fecha?: string | null;
}

// One account of the drill-down: its cells before the amounts, the amounts, and the rest.
interface Cuenta {
  id: number;
  documento: (string | null | undefined)[];
  fecha?: string | null;
  monto_total: number;
  monto_pagado: number;
  saldo: number;
  estado: string;
  fecha_vencimiento?: string | null;
  dias_atraso?: number | null;
}

interface Textos {
  hint: string;
  buscar: string;
  conSaldo: string;
  columnaNombre: string;
  columnaId: string;
  columnasDocumento: string[];
  subtituloDetalle: (s: Saldo) => string;
}

interface Lado<F, D> {
  textos: Textos;
  // The accounts of one party, read when the party is opened.
  detalle: (ejecutar: Acciones['ejecutar'], f: F) => Promise<Resultado<D[]>>;
  saldo: (f: F) => Saldo;
  cuenta: (d: D) => Cuenta;
  filtrar: (l: readonly F[], q: string) => F[];
  exportLista: (l: readonly F[], q: string) => DescripcionExport;
  exportDetalle: (f: F, l: readonly D[]) => DescripcionExport;
  csvDetalle: (f: F, l: readonly D[]) => { nombre: string; encabezados: string[]; filas: Celda[][] };
}

const atraso = (n: number | null | undefined) => ((n ?? 0) > 0 ? <span className="gs-peligro">{`+${n}d`}</span> : '—');

// `lectura` is the tab's list of balances; each time it is read again the
// list shows instead of a party's accounts.
function TabSaldos<F, D>({ ctx, lado, lectura }: { ctx: ContextoTab; lado: Lado<F, D>; lectura: Lectura<F[]> }) {
  const ex = useExportador();
  const t = lado.textos;
  const [q, setQ] = useState('');
  const [detalle, setDetalle] = useState<{ f: F; filas: D[] } | null>(null);
  const { ejecutar } = useComando();
  useLecturasDeTab(ctx, lectura);
  useEffect(() => {
    if (lectura.cargando) setDetalle(null);
  }, [lectura.cargando]);
  const filas = useUltimaRespuesta(lectura.datos) ?? null;
  const { registrarExport } = ctx;
  useEffect(
    () => registrarExport({ descripcion: () => (detalle ? lado.exportDetalle(detalle.f, detalle.filas) : filas ? lado.exportLista(filas, q) : null) }),
    [detalle, filas, q, lado, registrarExport],
  );
  const abrir = async (f: F) => {
    const r = await lado.detalle(ejecutar, f);
    if (r.ok) setDetalle({ f, filas: r.datos ?? [] });
  };
  if (!filas) return null;

  if (detalle) {
    const s = lado.saldo(detalle.f);
    return (
      <div className="gs-tarjeta">
        <div className="gs-barra">
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setDetalle(null)}>
            ← Volver
          </button>
          <h3>{s.nombre}</h3>
          <span className="gs-secundario">{t.subtituloDetalle(s)}</span>
          <BotonTrabajo
            onClick={() => {
              const v = lado.csvDetalle(detalle.f, detalle.filas);
              return ex.csv(v.nombre, v.encabezados, v.filas);
            }}
          >
            📥 Exportar CSV
          </BotonTrabajo>
        </div>
        <table className="gs-tabla" data-testid="detalle-cuentas">
          <thead>
            <tr>
              {[...t.columnasDocumento, 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Atraso'].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {detalle.filas.map(lado.cuenta).map((c) => (
              <tr key={c.id}>
                {c.documento.map((d, i) => (
                  <td key={i}>{d || '-'}</td>
                ))}
                <td>{fechaDia(c.fecha)}</td>
                <td>{dinero(c.monto_total)}</td>
                <td>{dinero(c.monto_pagado)}</td>
                <td>
                  <strong>{dinero(c.saldo)}</strong>
                </td>
                <td>
                  <span className="gs-insignia">{c.estado}</span>
                </td>
                <td>{c.fecha_vencimiento ?? ''}</td>
                <td>{atraso(c.dias_atraso)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    );
  }

  const todos = filas.map(lado.saldo);
  const vistas = lado.filtrar(filas, q);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta={t.conSaldo} valor={String(filas.length)} />
        <CifraReporte etiqueta="Saldo total pendiente" valor={dinero(todos.reduce((s, f) => s + f.saldo_pendiente, 0))} color="ambar" />
        <CifraReporte etiqueta="Vencido" valor={dinero(todos.reduce((s, f) => s + f.monto_vencido, 0))} color="roja" />
      </div>
      <div className="gs-barra">
        <span className="gs-secundario">{t.hint}</span>
        <input className="gs-input" placeholder={t.buscar} value={q} onChange={(e) => setQ(e.target.value)} />
        <ExportarTabla descripcion={() => lado.exportLista(filas, q)} />
      </div>
      {filas.length === 0 ? (
        <p className="gs-vacio">Sin cuentas pendientes</p>
      ) : (
        <table className="gs-tabla rp-clic" data-testid="lista-saldos">
          <thead>
            <tr>
              {[t.columnaNombre, t.columnaId, 'Teléfono', 'Cuentas', 'Saldo', 'Vencido', 'Próximo Venc.', 'Último Pago', ''].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {vistas.map((f) => {
              const s = lado.saldo(f);
              return (
                <tr key={s.id} onClick={() => void abrir(f)}>
                  <td>
                    <strong>{s.nombre}</strong>
                  </td>
                  <td>{s.identificacion || '-'}</td>
                  <td>{s.telefono || '-'}</td>
                  <td>{s.num_cuentas}</td>
                  <td>
                    <strong>{dinero(s.saldo_pendiente)}</strong>
                  </td>
                  <td>{s.monto_vencido > 0 ? <span className="gs-peligro">{dinero(s.monto_vencido)}</span> : '—'}</td>
                  <td>{s.proximo_vencimiento || '—'}</td>
                  <td>{s.ultimo_pago_fecha ? fechaDia(s.ultimo_pago_fecha) : 'Sin pagos'}</td>
                  <td>
                    <button type="button" className="btn btn-secundario gs-chico">
                      Ver detalle
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </>
  );
}

const CXC: Lado<FilaCxc, FilaCxcDetalle> = {
  textos: {
    hint: 'Click en un cliente para ver sus cuentas detalladas',
    buscar: '🔍 Buscar cliente...',
    conSaldo: 'Clientes con saldo',
    columnaNombre: 'Cliente',
    columnaId: 'Identificación',
    columnasDocumento: ['Venta'],
    subtituloDetalle: (s) => `${s.identificacion ?? ''} · ${s.telefono ?? ''}`,
  },
  detalle: (ejecutar, f) => ejecutar('reporte_cxc_detalle_cliente', { clienteId: f.cliente_id }, { releer: false }),
  saldo: (f) => ({ ...f, id: f.cliente_id, nombre: f.cliente_nombre }),
  cuenta: (d) => ({ ...d, id: d.cuenta_id, documento: [d.venta_numero], fecha: d.venta_fecha }),
  filtrar: (l, q) => filtrarCxc(l, q),
  exportLista: (l, q) => exportCxcLista(l, q, hoyISO()),
  exportDetalle: exportCxcDetalle,
  csvDetalle: csvCxcDetalle,
};

const CXP: Lado<FilaCxp, FilaCxpDetalle> = {
  textos: {
    hint: 'Click en un proveedor para ver sus cuentas detalladas',
    buscar: '🔍 Buscar proveedor...',
    conSaldo: 'Proveedores con saldo',
    columnaNombre: 'Proveedor',
    columnaId: 'RUC',
    columnasDocumento: ['Compra', 'Fac. Proveedor'],
    subtituloDetalle: (s) => `RUC: ${s.identificacion ?? ''} · ${s.telefono ?? ''}`,
  },
  detalle: (ejecutar, f) => ejecutar('reporte_cxp_detalle_proveedor', { proveedorId: f.proveedor_id }, { releer: false }),
  saldo: (f) => ({ ...f, id: f.proveedor_id, nombre: f.proveedor_nombre, identificacion: f.ruc }),
  cuenta: (d) => ({ ...d, id: d.cuenta_id, documento: [d.compra_numero, d.numero_factura], fecha: d.compra_fecha }),
  filtrar: (l, q) => filtrarCxp(l, q),
  exportLista: (l, q) => exportCxpLista(l, q, hoyISO()),
  exportDetalle: exportCxpDetalle,
  csvDetalle: csvCxpDetalle,
};

export function TabCxc({ ctx }: { ctx: ContextoTab }) {
  const lectura = useComando('reporte_cxc_por_cliente', {}, { avisoError: 'Error: ' });
  return <TabSaldos ctx={ctx} lado={CXC} lectura={lectura} />;
}

export function TabCxp({ ctx }: { ctx: ContextoTab }) {
  const lectura = useComando('reporte_cxp_por_proveedor', {}, { avisoError: 'Error: ' });
  return <TabSaldos ctx={ctx} lado={CXP} lectura={lectura} />;
}
