// The tabs "Cuentas por Cobrar" and "Cuentas por Pagar": balances per
// customer or supplier, with a drill-down to the accounts of one.
import { useEffect, useState } from 'react';
import { mensajeError, smartInvoke } from '../../bridge';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { BotonTrabajo, CifraReporte, useCargaDeTab, useExportador, type ContextoTab } from './comun';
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
import { hoyISO } from './reglasReportes';

const atraso = (n: number) =>
  n > 0 ? <span className="gs-peligro">{`+${n}d`}</span> : '—';

export function TabCxc({ ctx }: { ctx: ContextoTab }) {
  const { toastError } = useToast();
  const ex = useExportador();
  const [filas, setFilas] = useState<FilaCxc[] | null>(null);
  const [q, setQ] = useState('');
  const [detalle, setDetalle] = useState<{ c: FilaCxc; filas: FilaCxcDetalle[] } | null>(null);
  useCargaDeTab(ctx, async (_d, _h, vigente) => {
    setDetalle(null);
    try {
      const x = await smartInvoke('reporte_cxc_por_cliente');
      if (vigente()) setFilas(x ?? []);
    } catch (e) {
      if (vigente()) toastError(`Error: ${mensajeError(e)}`);
    }
  });
  const { registrarExport } = ctx;
  useEffect(
    () => registrarExport({ descripcion: () => (detalle ? exportCxcDetalle(detalle.c, detalle.filas) : filas ? exportCxcLista(filas, q, hoyISO()) : null) }),
    [detalle, filas, q, registrarExport],
  );
  const abrir = async (c: FilaCxc) => {
    try {
      setDetalle({ c, filas: (await smartInvoke('reporte_cxc_detalle_cliente', { clienteId: c.cliente_id })) ?? [] });
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  if (!filas) return null;
  if (detalle) {
    const { c } = detalle;
    return (
      <div className="gs-tarjeta">
        <div className="gs-barra">
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setDetalle(null)}>
            ← Volver
          </button>
          <h3>{c.cliente_nombre}</h3>
          <span className="gs-secundario">{`${c.identificacion ?? ''} · ${c.telefono ?? ''}`}</span>
          <BotonTrabajo
            onClick={() => {
              const v = csvCxcDetalle(c, detalle.filas);
              return ex.csv(v.nombre, v.encabezados, v.filas);
            }}
          >
            📥 Exportar CSV
          </BotonTrabajo>
        </div>
        <table className="gs-tabla">
          <thead>
            <tr>
              {['Venta', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Atraso'].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {detalle.filas.map((f) => (
              <tr key={f.cuenta_id}>
                <td>{f.venta_numero}</td>
                <td>{(f.venta_fecha ?? '').slice(0, 10)}</td>
                <td>{dinero(f.monto_total)}</td>
                <td>{dinero(f.monto_pagado)}</td>
                <td>
                  <strong>{dinero(f.saldo)}</strong>
                </td>
                <td>
                  <span className="gs-insignia">{f.estado}</span>
                </td>
                <td>{f.fecha_vencimiento ?? ''}</td>
                <td>{atraso(f.dias_atraso)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    );
  }
  const vistas = filtrarCxc(filas, q);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Clientes con saldo" valor={String(filas.length)} />
        <CifraReporte etiqueta="Saldo total pendiente" valor={dinero(filas.reduce((s, f) => s + f.saldo_pendiente, 0))} color="ambar" />
        <CifraReporte etiqueta="Vencido" valor={dinero(filas.reduce((s, f) => s + f.monto_vencido, 0))} color="roja" />
      </div>
      <div className="gs-barra">
        <span className="gs-secundario">Click en un cliente para ver sus cuentas detalladas</span>
        <input className="gs-input" placeholder="🔍 Buscar cliente..." value={q} onChange={(e) => setQ(e.target.value)} />
      </div>
      {filas.length === 0 ? (
        <p className="gs-vacio">Sin cuentas pendientes</p>
      ) : (
        <table className="gs-tabla rp-clic">
          <thead>
            <tr>
              {['Cliente', 'Identificacion', 'Telefono', 'Cuentas', 'Saldo', 'Vencido', 'Proximo Venc.', 'Ultimo Pago', ''].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {vistas.map((f) => (
              <tr key={f.cliente_id} onClick={() => void abrir(f)}>
                <td>
                  <strong>{f.cliente_nombre}</strong>
                </td>
                <td>{f.identificacion || '-'}</td>
                <td>{f.telefono || '-'}</td>
                <td>{f.num_cuentas}</td>
                <td>
                  <strong>{dinero(f.saldo_pendiente)}</strong>
                </td>
                <td>{f.monto_vencido > 0 ? <span className="gs-peligro">{dinero(f.monto_vencido)}</span> : '—'}</td>
                <td>{f.proximo_vencimiento || '—'}</td>
                <td>{f.ultimo_pago_fecha ? f.ultimo_pago_fecha.slice(0, 10) : 'Sin pagos'}</td>
                <td>
                  <button type="button" className="btn btn-secundario btn-pequeno">
                    Ver detalle
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </>
  );
}

export function TabCxp({ ctx }: { ctx: ContextoTab }) {
  const { toastError } = useToast();
  const ex = useExportador();
  const [filas, setFilas] = useState<FilaCxp[] | null>(null);
  const [q, setQ] = useState('');
  const [detalle, setDetalle] = useState<{ p: FilaCxp; filas: FilaCxpDetalle[] } | null>(null);
  useCargaDeTab(ctx, async (_d, _h, vigente) => {
    setDetalle(null);
    try {
      const x = await smartInvoke('reporte_cxp_por_proveedor');
      if (vigente()) setFilas(x ?? []);
    } catch (e) {
      if (vigente()) toastError(`Error: ${mensajeError(e)}`);
    }
  });
  const { registrarExport } = ctx;
  useEffect(
    () => registrarExport({ descripcion: () => (detalle ? exportCxpDetalle(detalle.p, detalle.filas) : filas ? exportCxpLista(filas, q, hoyISO()) : null) }),
    [detalle, filas, q, registrarExport],
  );
  const abrir = async (p: FilaCxp) => {
    try {
      setDetalle({ p, filas: (await smartInvoke('reporte_cxp_detalle_proveedor', { proveedorId: p.proveedor_id })) ?? [] });
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  if (!filas) return null;
  if (detalle) {
    const { p } = detalle;
    return (
      <div className="gs-tarjeta">
        <div className="gs-barra">
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setDetalle(null)}>
            ← Volver
          </button>
          <h3>{p.proveedor_nombre}</h3>
          <span className="gs-secundario">{`RUC: ${p.ruc ?? ''} · ${p.telefono ?? ''}`}</span>
          <BotonTrabajo
            onClick={() => {
              const v = csvCxpDetalle(p, detalle.filas);
              return ex.csv(v.nombre, v.encabezados, v.filas);
            }}
          >
            📥 Exportar CSV
          </BotonTrabajo>
        </div>
        <table className="gs-tabla">
          <thead>
            <tr>
              {['Compra', 'Fac. Proveedor', 'Fecha', 'Total', 'Pagado', 'Saldo', 'Estado', 'Vencimiento', 'Atraso'].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {detalle.filas.map((f) => (
              <tr key={f.cuenta_id}>
                <td>{f.compra_numero}</td>
                <td>{f.numero_factura || '-'}</td>
                <td>{(f.compra_fecha ?? '').slice(0, 10)}</td>
                <td>{dinero(f.monto_total)}</td>
                <td>{dinero(f.monto_pagado)}</td>
                <td>
                  <strong>{dinero(f.saldo)}</strong>
                </td>
                <td>
                  <span className="gs-insignia">{f.estado}</span>
                </td>
                <td>{f.fecha_vencimiento ?? ''}</td>
                <td>{atraso(f.dias_atraso)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    );
  }
  const vistas = filtrarCxp(filas, q);
  return (
    <>
      <div className="gs-cifras">
        <CifraReporte etiqueta="Proveedores con saldo" valor={String(filas.length)} />
        <CifraReporte etiqueta="Saldo total pendiente" valor={dinero(filas.reduce((s, f) => s + f.saldo_pendiente, 0))} color="ambar" />
        <CifraReporte etiqueta="Vencido" valor={dinero(filas.reduce((s, f) => s + f.monto_vencido, 0))} color="roja" />
      </div>
      <div className="gs-barra">
        <span className="gs-secundario">Click en un proveedor para ver sus cuentas detalladas</span>
        <input className="gs-input" placeholder="🔍 Buscar proveedor..." value={q} onChange={(e) => setQ(e.target.value)} />
      </div>
      {filas.length === 0 ? (
        <p className="gs-vacio">Sin cuentas pendientes</p>
      ) : (
        <table className="gs-tabla rp-clic">
          <thead>
            <tr>
              {['Proveedor', 'RUC', 'Telefono', 'Cuentas', 'Saldo', 'Vencido', 'Proximo Venc.', 'Ultimo Pago', ''].map((h) => (
                <th key={h}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {vistas.map((f) => (
              <tr key={f.proveedor_id} onClick={() => void abrir(f)}>
                <td>
                  <strong>{f.proveedor_nombre}</strong>
                </td>
                <td>{f.ruc || '-'}</td>
                <td>{f.telefono || '-'}</td>
                <td>{f.num_cuentas}</td>
                <td>
                  <strong>{dinero(f.saldo_pendiente)}</strong>
                </td>
                <td>{f.monto_vencido > 0 ? <span className="gs-peligro">{dinero(f.monto_vencido)}</span> : '—'}</td>
                <td>{f.proximo_vencimiento || '—'}</td>
                <td>{f.ultimo_pago_fecha ? f.ultimo_pago_fecha.slice(0, 10) : 'Sin pagos'}</td>
                <td>
                  <button type="button" className="btn btn-secundario btn-pequeno">
                    Ver detalle
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </>
  );
}
