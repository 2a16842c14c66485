// The expiry screen's CSV, built from the rows shown.
import type { AlertaLote, LoteConEstado } from '../../api/comandos.gen';
import { celdaCsv } from '../../components/csv';

// A row of the screen: a batch in alert, with what the full listing adds.
export type FilaLote = AlertaLote & Partial<LoteConEstado>;

type CamposCsv =
  | 'id'
  | 'producto_nombre'
  | 'producto_codigo'
  | 'lote'
  | 'cantidad'
  | 'producto_unidad'
  | 'fecha_elaboracion'
  | 'fecha_caducidad'
  | 'dias_restantes'
  | 'estado'
  | 'fecha_ingreso'
  | 'observacion';

export function csvLotes(filas: readonly Pick<FilaLote, CamposCsv>[]): string {
  const cab = 'Producto,Codigo,Lote,Cantidad,Unidad,Elaboracion,Caducidad,Dias restantes,Estado,Ingreso,Observacion';
  const lineas = filas.map((l) =>
    [
      l.producto_nombre,
      l.producto_codigo,
      l.lote,
      l.cantidad,
      l.producto_unidad,
      l.fecha_elaboracion,
      l.fecha_caducidad,
      l.dias_restantes,
      l.estado,
      l.fecha_ingreso,
      (l.observacion ?? '').replace(/[\r\n,]/g, ' '),
    ]
      .map(celdaCsv)
      .join(','),
  );
  return [cab, ...lineas].join('\n');
}

export function textoDias(n: number): string {
  return n < 0 ? `-${Math.abs(n)} días` : `${n} días`;
}
