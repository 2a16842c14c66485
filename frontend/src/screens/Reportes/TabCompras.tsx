// The tab "Compras": the period's purchases, by supplier or day if asked. The
// list and the groups are read a page at a time; the totals and the export
// are the back end's, over the whole range and supplier.
import { useEffect, useState } from 'react';
import type { Compra, GrupoCompras, TotalesCompras } from '../../api/comandos.gen';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero, etiquetaCodigo } from '../../components/formato';
import SelectorProveedor from '../../components/SelectorProveedor';
import { BotonTrabajo, useExportador, useLecturasDeTab, useRangoDeTab, type ContextoTab } from './comun';
import { fechaCompra } from './exportaciones';

const AGRUPACIONES = ['detalle', 'proveedor', 'fecha'] as const;
type Agrupar = (typeof AGRUPACIONES)[number];

// Rows per page of the list and of the groups; "Ver más" reads the next.
export const COMPRAS_REPORTE_POR_PAGINA = 100;

function Pie({ totales, columnas, pie }: { totales: TotalesCompras | null; columnas: number; pie: string }) {
  return (
    <tfoot>
      <tr>
        <td colSpan={columnas}>{pie}</td>
        <td>{dinero(totales?.subtotal ?? 0)}</td>
        <td>{dinero(totales?.iva ?? 0)}</td>
        <td data-testid="total-compras">{dinero(totales?.total ?? 0)}</td>
      </tr>
    </tfoot>
  );
}

function Detalle({ compras, totales }: { compras: readonly Compra[]; totales: TotalesCompras | null }) {
  return (
    <table className="gs-tabla" data-testid="tabla-compras">
      <thead>
        <tr>
          <th>Fecha</th>
          <th>N°</th>
          <th>Factura</th>
          <th>Proveedor</th>
          <th>Tipo</th>
          <th>Subtotal</th>
          <th>IVA</th>
          <th>Total</th>
        </tr>
      </thead>
      <tbody>
        {compras.map((c, i) => (
          <tr key={c.id ?? i}>
            <td>{fechaCompra(c.fecha)}</td>
            <td>{c.numero}</td>
            <td>{c.numero_factura || '—'}</td>
            <td>{c.proveedor_nombre || '—'}</td>
            <td>{etiquetaCodigo(c.tipo_documento) || '—'}</td>
            <td>{dinero(c.subtotal)}</td>
            <td>{dinero(c.iva)}</td>
            <td>{dinero(c.total)}</td>
          </tr>
        ))}
      </tbody>
      <Pie totales={totales} columnas={5} pie="TOTALES" />
    </table>
  );
}

function Grupos({ grupos, agrupar, totales }: { grupos: readonly GrupoCompras[]; agrupar: 'proveedor' | 'fecha'; totales: TotalesCompras | null }) {
  return (
    <table className="gs-tabla" data-testid="tabla-grupos-compras">
      <thead>
        <tr>
          <th>{agrupar === 'proveedor' ? 'Proveedor' : 'Fecha'}</th>
          <th>Compras</th>
          <th>Subtotal</th>
          <th>IVA</th>
          <th>Total</th>
        </tr>
      </thead>
      <tbody>
        {grupos.map((g) => (
          <tr key={g.clave}>
            <td>{agrupar === 'fecha' ? (g.clave ? fechaCompra(g.clave) : 'Sin fecha') : g.titulo}</td>
            <td>{g.compras}</td>
            <td>{dinero(g.subtotal)}</td>
            <td>{dinero(g.iva)}</td>
            <td>{dinero(g.total)}</td>
          </tr>
        ))}
      </tbody>
      <Pie totales={totales} columnas={2} pie="TOTAL GENERAL" />
    </table>
  );
}

export default function TabCompras({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const [proveedorId, setProveedorId] = useState<number | null>(null);
  const [agrupar, setAgrupar] = useState<Agrupar>('detalle');
  const rango = useRangoDeTab(ctx);
  const filtro = { fechaDesde: rango.desde, fechaHasta: rango.hasta, proveedorId };
  const avisoError = 'Error: ';
  const lecturaTotales = useComando('totales_compras', filtro, { avisoError });
  const lista = usePaginas('listar_compras', filtro, (c) => ({ despuesFecha: c.fecha ?? null, despuesId: c.id ?? null }), COMPRAS_REPORTE_POR_PAGINA, {
    avisoError,
    omitir: agrupar !== 'detalle',
  });
  const grupos = usePaginas('listar_grupos_compras', { ...filtro, agrupar: agrupar === 'detalle' ? 'proveedor' : agrupar }, (g) => ({ despuesTitulo: g.titulo, despuesClave: g.clave }), COMPRAS_REPORTE_POR_PAGINA, {
    avisoError,
    omitir: agrupar === 'detalle',
  });
  const vista = agrupar === 'detalle' ? lista : grupos;
  useLecturasDeTab(ctx, lecturaTotales, vista);
  const totales = useUltimaRespuesta(lecturaTotales.datos) ?? null;
  const { registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);
  const exportar = async (formato: 'xlsx' | 'pdf' | 'csv') => {
    const ruta = await ex.elegirRuta(`compras-${rango.desde}-${rango.hasta}.${formato}`, formato);
    if (!ruta) return;
    await ex.escribir(ruta, (o) => lecturaTotales.ejecutar('exportar_compras', { ...filtro, ruta, formato }, o), `Reporte exportado a ${ruta}`, 'Error exportando: ');
  };
  if (!totales) return null;
  return (
    <>
      <div className="gs-barra">
        <SelectorProveedor valor={proveedorId} onCambio={(id) => setProveedorId(id)} etiqueta="Proveedor" vacio="Todos los proveedores" texto={(p) => p.nombre} clase="gs-input" />
        <select className="gs-input" aria-label="Agrupar" value={agrupar} onChange={(e) => setAgrupar(AGRUPACIONES.find((a) => a === e.target.value) ?? 'detalle')}>
          <option value="detalle">Detalle</option>
          <option value="proveedor">Por proveedor</option>
          <option value="fecha">Por fecha</option>
        </select>
        <span className="gs-secundario" data-testid="resumen-compras">{`${totales.compras} compras · ${dinero(totales.total)}`}</span>
        <BotonTrabajo onClick={() => exportar('xlsx')}>📊 Exportar Excel</BotonTrabajo>
        <BotonTrabajo onClick={() => exportar('pdf')}>📄 Exportar PDF</BotonTrabajo>
        <BotonTrabajo onClick={() => exportar('csv')}>⬇ CSV</BotonTrabajo>
      </div>
      {totales.compras === 0 ? (
        <p className="gs-vacio">Sin compras en el rango seleccionado.</p>
      ) : agrupar === 'detalle' ? (
        <Detalle compras={lista.filas ?? []} totales={totales} />
      ) : (
        <Grupos grupos={grupos.filas ?? []} agrupar={agrupar} totales={totales} />
      )}
      {totales.compras > 0 && vista.hayMas && <BotonVerMas leyendo={vista.leyendoMas} onVerMas={() => void vista.verMas()} />}
    </>
  );
}
