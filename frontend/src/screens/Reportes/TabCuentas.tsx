// The tabs "Cuentas por Cobrar" and "Cuentas por Pagar": balances per
// customer or supplier, with a drill-down to the accounts of one. Both read
// the same way; only the party, its identification and the document differ.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useComando, type Acciones, type Resultado, useUltimaRespuesta } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero, etiquetaCodigo, fechaDia } from '../../components/formato';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { BotonTrabajo, CifraReporte, ExportarTabla, useExportador, useLecturasDeTab, type ContextoTab } from './comun';
import {
  csvCxcDetalle,
  csvCxpDetalle,
  exportCxcDetalle,
  exportCxcLista,
  exportCxpDetalle,
  filtrarCxc,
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

// The account a page of the drill-down ended on, for the next page.
interface CuentaAntes {
  despuesEstado: string;
  despuesVencimiento: string | null;
  despuesId: number;
}

// The accounts of a page of the drill-down; "Ver más" reads the next.
export const CUENTAS_DETALLE_POR_PAGINA = 100;

const despuesDeCuenta = (c: Cuenta): CuentaAntes => ({ despuesEstado: c.estado, despuesVencimiento: c.fecha_vencimiento ?? null, despuesId: c.id });

interface Lado<F, D> {
  textos: Textos;
  // A page of the accounts of one party, read when the party is opened and
  // after the last one on view by "Ver más".
  detalle: (ejecutar: Acciones['ejecutar'], f: F, antes: CuentaAntes | null) => Promise<Resultado<D[]>>;
  saldo: (f: F) => Saldo;
  cuenta: (d: D) => Cuenta;
  exportDetalle: (f: F, l: readonly D[]) => DescripcionExport;
  csvDetalle: (f: F, l: readonly D[]) => { nombre: string; encabezados: string[]; filas: Celda[][] };
}

const atraso = (n: number | null | undefined) => ((n ?? 0) > 0 ? <span className="gs-peligro">{`+${n}d`}</span> : '—');

// The list of balances on view as one side reads it: the rows shown (after
// the search), the figures above them, the search and the list's export; the
// rows may be a page, with "Ver más" for the next.
interface Lista<F> {
  lectura: { cargando: boolean; recargar: () => void };
  filas: readonly F[] | null;
  cifras: { conSaldo: number; saldo: number; vencido: number } | null;
  q: string;
  setQ: (q: string) => void;
  exportar: ReactNode;
  // What the tab's own export writes while the list is on view.
  exportLista: (() => DescripcionExport) | null;
  verMas?: ReactNode;
}

// Each time the list is read again it shows instead of a party's accounts.
function TabSaldos<F, D>({ ctx, lado, lista }: { ctx: ContextoTab; lado: Lado<F, D>; lista: Lista<F> }) {
  const ex = useExportador();
  const t = lado.textos;
  const { q, setQ, lectura, filas: vistas, cifras } = lista;
  const [detalle, setDetalle] = useState<{ f: F; filas: D[]; hayMas: boolean } | null>(null);
  const [leyendoMas, setLeyendoMas] = useState(false);
  const { ejecutar } = useComando();
  useLecturasDeTab(ctx, lectura);
  useEffect(() => {
    if (lectura.cargando) setDetalle(null);
  }, [lectura.cargando]);
  const { registrarExport } = ctx;
  const { exportLista } = lista;
  useEffect(
    () => registrarExport(detalle ? { descripcion: () => lado.exportDetalle(detalle.f, detalle.filas) } : exportLista ? { descripcion: exportLista } : null),
    [detalle, exportLista, lado, registrarExport],
  );
  const abrir = async (f: F) => {
    const r = await lado.detalle(ejecutar, f, null);
    if (r.ok) setDetalle({ f, filas: r.datos ?? [], hayMas: (r.datos?.length ?? 0) >= CUENTAS_DETALLE_POR_PAGINA });
  };
  const verMasCuentas = async () => {
    if (!detalle || leyendoMas || detalle.filas.length === 0) return;
    const base = detalle;
    setLeyendoMas(true);
    const r = await lado.detalle(ejecutar, base.f, despuesDeCuenta(lado.cuenta(base.filas[base.filas.length - 1])));
    setLeyendoMas(false);
    if (!r.ok) return;
    const pagina = r.datos ?? [];
    setDetalle((d) => (d === base ? { f: d.f, filas: [...d.filas, ...pagina], hayMas: pagina.length >= CUENTAS_DETALLE_POR_PAGINA } : d));
  };
  if (!vistas || !cifras) return null;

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
                  <span className="gs-insignia">{etiquetaCodigo(c.estado)}</span>
                </td>
                <td>{c.fecha_vencimiento ? fechaDia(c.fecha_vencimiento) : ''}</td>
                <td>{atraso(c.dias_atraso)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {detalle.hayMas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMasCuentas()} />}
      </div>
    );
  }

  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta={t.conSaldo} valor={String(cifras.conSaldo)} />
        <CifraReporte etiqueta="Saldo total pendiente" valor={dinero(cifras.saldo)} color="ambar" />
        <CifraReporte etiqueta="Vencido" valor={dinero(cifras.vencido)} color="roja" />
      </div>
      <div className="gs-barra">
        <span className="gs-secundario">{t.hint}</span>
        <input className="gs-input" placeholder={t.buscar} value={q} onChange={(e) => setQ(e.target.value)} />
        {lista.exportar}
      </div>
      {vistas.length === 0 ? (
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
                  <td>{s.proximo_vencimiento ? fechaDia(s.proximo_vencimiento) : '—'}</td>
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
      {lista.verMas}
    </>
  );
}

const CXC: Lado<FilaCxc, FilaCxcDetalle> = {
  textos: {
    hint: 'Haga clic en un cliente para ver sus cuentas detalladas',
    buscar: '🔍 Buscar cliente...',
    conSaldo: 'Clientes con saldo',
    columnaNombre: 'Cliente',
    columnaId: 'Identificación',
    columnasDocumento: ['Venta'],
    subtituloDetalle: (s) => `${s.identificacion ?? ''} · ${s.telefono ?? ''}`,
  },
  detalle: (ejecutar, f, antes) => ejecutar('reporte_cxc_detalle_cliente', { clienteId: f.cliente_id, limite: CUENTAS_DETALLE_POR_PAGINA, ...antes }, { releer: false }),
  saldo: (f) => ({ ...f, id: f.cliente_id, nombre: f.cliente_nombre }),
  cuenta: (d) => ({ ...d, id: d.cuenta_id, documento: [d.venta_numero], fecha: d.venta_fecha }),
  exportDetalle: exportCxcDetalle,
  csvDetalle: csvCxcDetalle,
};

const CXP: Lado<FilaCxp, FilaCxpDetalle> = {
  textos: {
    hint: 'Haga clic en un proveedor para ver sus cuentas detalladas',
    buscar: '🔍 Buscar proveedor...',
    conSaldo: 'Proveedores con saldo',
    columnaNombre: 'Proveedor',
    columnaId: 'RUC',
    columnasDocumento: ['Compra', 'Fac. Proveedor'],
    subtituloDetalle: (s) => `RUC: ${s.identificacion ?? ''} · ${s.telefono ?? ''}`,
  },
  detalle: (ejecutar, f, antes) => ejecutar('reporte_cxp_detalle_proveedor', { proveedorId: f.proveedor_id, limite: CUENTAS_DETALLE_POR_PAGINA, ...antes }, { releer: false }),
  saldo: (f) => ({ ...f, id: f.proveedor_id, nombre: f.proveedor_nombre, identificacion: f.ruc }),
  cuenta: (d) => ({ ...d, id: d.cuenta_id, documento: [d.compra_numero, d.numero_factura], fecha: d.compra_fecha }),
  exportDetalle: exportCxpDetalle,
  csvDetalle: csvCxpDetalle,
};

// The receivables are few enough to read whole: the search and the figures
// are the list's own.
export function TabCxc({ ctx }: { ctx: ContextoTab }) {
  const lectura = useComando('reporte_cxc_por_cliente', {}, { avisoError: 'Error: ' });
  const [q, setQ] = useState('');
  const filas = useUltimaRespuesta(lectura.datos) ?? null;
  const exportLista = useMemo(() => (filas ? () => exportCxcLista(filas, q, hoyISO()) : null), [filas, q]);
  const lista: Lista<FilaCxc> = {
    lectura,
    filas: filas ? filtrarCxc(filas, q) : null,
    cifras: filas
      ? { conSaldo: filas.length, saldo: filas.reduce((s, f) => s + f.saldo_pendiente, 0), vencido: filas.reduce((s, f) => s + f.monto_vencido, 0) }
      : null,
    q,
    setQ,
    exportar: exportLista && <ExportarTabla descripcion={exportLista} />,
    exportLista,
  };
  return <TabSaldos ctx={ctx} lado={CXC} lista={lista} />;
}

// Suppliers per page of the payables; "Ver más" reads the next.
export const PROVEEDORES_CXP_POR_PAGINA = 100;

// The payables are read a page at a time, searched on the back end, with the
// figures of the whole search and the back end's export.
export function TabCxp({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const avisoError = 'Error: ';
  const [q, setQ] = useState('');
  const termino = useTerminoDiferido(q, 250);
  const busqueda = termino === '' ? null : termino;
  const paginas = usePaginas('reporte_cxp_por_proveedor', { busqueda }, (f) => ({ despuesSaldo: f.saldo_pendiente, despuesNombre: f.proveedor_nombre, despuesId: f.proveedor_id }), PROVEEDORES_CXP_POR_PAGINA, { avisoError });
  const lecturaTotales = useComando('totales_cxp_por_proveedor', { busqueda }, { avisoError });
  const totales = useUltimaRespuesta(lecturaTotales.datos) ?? null;
  const exportar = async (formato: 'xlsx' | 'pdf' | 'csv') => {
    const ruta = await ex.elegirRuta(`cxp-por-proveedor-${hoyISO()}.${formato}`, formato);
    if (!ruta) return;
    await ex.escribir(ruta, (o) => lecturaTotales.ejecutar('exportar_cxp_por_proveedor', { busqueda, ruta, formato }, o), `Reporte exportado a ${ruta}`, 'Error exportando: ');
  };
  const lista: Lista<FilaCxp> = {
    lectura: { cargando: paginas.cargando || lecturaTotales.cargando, recargar: () => (paginas.recargar(), lecturaTotales.recargar()) },
    filas: paginas.filas ?? null,
    cifras: totales && { conSaldo: totales.proveedores, saldo: totales.saldo_pendiente, vencido: totales.monto_vencido },
    q,
    setQ,
    exportar: (
      <>
        <BotonTrabajo onClick={() => exportar('xlsx')}>📊 Exportar Excel</BotonTrabajo>
        <BotonTrabajo onClick={() => exportar('pdf')}>📄 Exportar PDF</BotonTrabajo>
        <BotonTrabajo onClick={() => exportar('csv')}>⬇ CSV</BotonTrabajo>
      </>
    ),
    exportLista: null,
    verMas: paginas.hayMas && <BotonVerMas leyendo={paginas.leyendoMas} onVerMas={() => void paginas.verMas()} />,
  };
  return <TabSaldos ctx={ctx} lado={CXP} lista={lista} />;
}
