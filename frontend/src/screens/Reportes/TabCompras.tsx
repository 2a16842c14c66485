// The tab "Compras": the period's purchases, by supplier or day if asked.
import { useEffect, useMemo, useState } from 'react';
import type { Compra } from '../../api/comandos.gen';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { dinero } from '../../components/formato';
import SelectorProveedor from '../../components/SelectorProveedor';
import { ExportarTabla, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { comprasPorFecha, comprasPorProveedor, exportCompras, fechaCompra, type GrupoCompras } from './exportaciones';

const AGRUPACIONES = ['detalle', 'proveedor', 'fecha'] as const;
type Agrupar = (typeof AGRUPACIONES)[number];

function suma(l: readonly Compra[], k: 'subtotal' | 'iva' | 'total'): number {
  return l.reduce((s, c) => s + (Number(c[k]) || 0), 0);
}

function Tabla({ compras, sin, pie }: { compras: Compra[]; sin: 'proveedor' | 'fecha' | null; pie: string }) {
  return (
    <table className="gs-tabla">
      <thead>
        <tr>
          {sin !== 'fecha' && <th>Fecha</th>}
          <th>N°</th>
          <th>Factura</th>
          {sin !== 'proveedor' && <th>Proveedor</th>}
          <th>Tipo</th>
          <th>Subtotal</th>
          <th>IVA</th>
          <th>Total</th>
        </tr>
      </thead>
      <tbody>
        {compras.map((c, i) => (
          <tr key={c.id ?? i}>
            {sin !== 'fecha' && <td>{fechaCompra(c.fecha)}</td>}
            <td>{c.numero}</td>
            <td>{c.numero_factura || '—'}</td>
            {sin !== 'proveedor' && <td>{c.proveedor_nombre || '—'}</td>}
            <td>{c.tipo_documento || '—'}</td>
            <td>{dinero(c.subtotal)}</td>
            <td>{dinero(c.iva)}</td>
            <td>{dinero(c.total)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td colSpan={sin === null ? 5 : 4}>{pie}</td>
          <td>{dinero(suma(compras, 'subtotal'))}</td>
          <td>{dinero(suma(compras, 'iva'))}</td>
          <td>{dinero(suma(compras, 'total'))}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export default function TabCompras({ ctx }: { ctx: ContextoTab }) {
  const [proveedorId, setProveedorId] = useState<number | null>(null);
  const [nombreProveedor, setNombreProveedor] = useState<string | null>(null);
  const [agrupar, setAgrupar] = useState<Agrupar>('detalle');
  const rango = useRangoDeTab(ctx);
  const lecturaCompras = useComando('listar_compras', { fechaDesde: rango.desde, fechaHasta: rango.hasta }, { avisoError: 'Error: ' });
  useLecturasDeTab(ctx, lecturaCompras);
  const compras = useUltimaRespuesta(lecturaCompras.datos) ?? null;
  const { desde, hasta, registrarExport } = ctx;
  const mostradas = useMemo(() => (compras ?? []).filter((c) => proveedorId === null || c.proveedor_id === proveedorId), [compras, proveedorId]);
  useEffect(
    () => registrarExport({ descripcion: () => (compras ? exportCompras(mostradas, desde, hasta, nombreProveedor) : null) }),
    [compras, mostradas, desde, hasta, nombreProveedor, registrarExport],
  );
  if (!compras) return null;
  const grupos: GrupoCompras[] = agrupar === 'proveedor' ? comprasPorProveedor(mostradas) : agrupar === 'fecha' ? comprasPorFecha(mostradas) : [];
  return (
    <>
      <div className="gs-barra">
        <SelectorProveedor
          valor={proveedorId}
          onCambio={(id, p) => {
            setProveedorId(id);
            setNombreProveedor(p?.nombre ?? null);
          }}
          etiqueta="Proveedor" vacio="Todos los proveedores" texto={(p) => p.nombre} clase="gs-input" />
        <select className="gs-input" aria-label="Agrupar" value={agrupar} onChange={(e) => setAgrupar(AGRUPACIONES.find((a) => a === e.target.value) ?? 'detalle')}>
          <option value="detalle">Detalle</option>
          <option value="proveedor">Por proveedor</option>
          <option value="fecha">Por fecha</option>
        </select>
        <span className="gs-secundario" data-testid="resumen-compras">{`${mostradas.length} compras · ${dinero(suma(mostradas, 'total'))}`}</span>
        <ExportarTabla descripcion={() => exportCompras(mostradas, desde, hasta, nombreProveedor)} />
      </div>
      {mostradas.length === 0 ? (
        <p className="gs-vacio">Sin compras en el rango seleccionado.</p>
      ) : agrupar === 'detalle' ? (
        <Tabla compras={mostradas} sin={null} pie="TOTALES" />
      ) : (
        <>
          {grupos.map((g) => (
            <div key={g.clave} className="gs-tarjeta rp-grupo">
              <h3>
                {`${g.titulo} (${g.compras.length} compras)`} <span className="rp-derecha">{dinero(g.total)}</span>
              </h3>
              <Tabla compras={g.compras} sin={agrupar} pie={agrupar === 'proveedor' ? 'Subtotal proveedor' : 'Subtotal día'} />
            </div>
          ))}
          <div className="rp-linea rp-total">
            <span>TOTAL GENERAL</span>
            <span>{dinero(suma(mostradas, 'total'))}</span>
          </div>
        </>
      )}
    </>
  );
}
