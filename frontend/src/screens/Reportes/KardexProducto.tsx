// The inventory tab's kardex of one product, with the documents of its
// movements unfolding one at a time.
import { Fragment, useState } from 'react';
import { dinero, fechaHora } from '../../components/formato';
import { BotonTrabajo, useExportador } from './comun';
import { csvKardexProducto, type KardexProducto as Kardex } from './exportaciones';
import { etiquetaTipo } from './reglasReportes';

type Movimiento = Kardex['movimientos'][number];

function tieneDocumento(m: Movimiento): boolean {
  return Boolean(m.documento || m.venta_cliente || m.compra_proveedor || m.venta_autorizacion);
}

export function claseTipo(tipo: string): string {
  const t = tipo.toUpperCase();
  if (t === 'VENTA' || t === 'VENTA_COMBO') return 'roja';
  if (t.startsWith('COMPRA') || t.startsWith('INGRESO')) return 'verde';
  return '';
}

export function Cantidad({ n }: { n: number }) {
  return <span className={n < 0 ? 'gs-peligro' : 'gs-exito'}>{n > 0 ? `+${n}` : String(n)}</span>;
}

function Dato({ k, v, mono }: { k: string; v: string | number | null | undefined; mono?: boolean }) {
  if (v === null || v === undefined || v === '') return null;
  return (
    <div className={mono ? 'rp-mono' : undefined}>
      <strong>{k}</strong> {typeof v === 'number' ? dinero(v) : v}
    </div>
  );
}

export default function KardexProducto({ k, onVolver }: { k: Kardex; onVolver: () => void }) {
  const ex = useExportador();
  const [abierto, setAbierto] = useState<number | null>(null);
  return (
    <div className="gs-tarjeta">
      <div className="gs-barra">
        <button type="button" className="btn btn-secundario gs-chico" onClick={onVolver}>
          ← Volver al inventario
        </button>
        <h3>{`Kardex: ${k.producto.nombre}`}</h3>
        <span className="gs-secundario">{`Stock actual: ${k.producto.stock_actual} ${k.producto.unidad_medida ?? ''}`.trim()}</span>
        <BotonTrabajo
          onClick={() => {
            const c = csvKardexProducto(k);
            return ex.csv(c.nombre, c.encabezados, c.filas);
          }}
        >
          📥 Exportar CSV
        </BotonTrabajo>
      </div>
      <table className="gs-tabla" data-testid="kardex-producto">
        <thead>
          <tr>
            <th />
            {['Fecha', 'Tipo / Documento', 'Cantidad', 'Stock Anterior', 'Stock Nuevo', 'Costo', 'Motivo', 'Usuario'].map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {k.movimientos.length === 0 ? (
            <tr>
              <td colSpan={9} className="gs-vacio">
                Sin movimientos en este periodo
              </td>
            </tr>
          ) : (
            k.movimientos.map((m) => {
              const doc = tieneDocumento(m);
              const venta = m.tipo.toUpperCase().startsWith('VENTA');
              return (
                <Fragment key={m.id}>
                  <tr className={doc ? 'rp-clic' : undefined} onClick={() => doc && setAbierto((a) => (a === m.id ? null : m.id))}>
                    <td>{doc ? (abierto === m.id ? '▼' : '▶') : ''}</td>
                    <td>{fechaHora(m.fecha)}</td>
                    <td>
                      <span className={`gs-insignia ${claseTipo(m.tipo)}`}>{etiquetaTipo(m.tipo)}</span> {m.documento && <strong>{m.documento}</strong>}{' '}
                      {venta && doc && <span className={`gs-insignia ${m.venta_estado_sri === 'AUTORIZADA' ? 'verde' : ''}`}>{m.venta_estado_sri === 'AUTORIZADA' ? '✓ SRI' : 'Sin autorizar'}</span>}
                    </td>
                    <td>
                      <Cantidad n={m.cantidad} />
                    </td>
                    <td>{m.stock_anterior}</td>
                    <td>{m.stock_nuevo}</td>
                    <td>{m.costo_unitario ? dinero(m.costo_unitario) : '-'}</td>
                    <td>{m.motivo || '-'}</td>
                    <td>{m.usuario || '-'}</td>
                  </tr>
                  {abierto === m.id && (
                    <tr className="rp-detalle">
                      <td colSpan={9}>
                        {venta ? (
                          <>
                            <Dato k="Cliente:" v={m.venta_cliente} />
                            <Dato k="Total venta:" v={m.venta_total} />
                            <Dato k="N° interno:" v={m.venta_numero} />
                            <Dato k="N° factura SRI:" v={m.venta_numero_factura} />
                            <Dato k="Autorización SRI:" v={m.venta_autorizacion} mono />
                            <Dato k="Clave de acceso:" v={m.venta_clave} mono />
                          </>
                        ) : (
                          <>
                            <Dato k="Proveedor:" v={m.compra_proveedor} />
                            <Dato k="Total compra:" v={m.compra_total} />
                            <Dato k="N° interno:" v={m.compra_numero} />
                            <Dato k="N° factura proveedor:" v={m.compra_numero_factura} />
                          </>
                        )}
                      </td>
                    </tr>
                  )}
                </Fragment>
              );
            })
          )}
        </tbody>
      </table>
    </div>
  );
}
