// The expiry screen's CSV, built from the rows shown.
import type { LoteCaducidad } from '../../api/productos';

function celda(v: unknown): string {
  const t = v === null || v === undefined ? '' : String(v);
  return /[",\n\r]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

export function csvLotes(filas: readonly LoteCaducidad[]): string {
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
      .map(celda)
      .join(','),
  );
  return [cab, ...lineas].join('\n');
}

export function textoDias(n: number): string {
  return n < 0 ? `-${Math.abs(n)} días` : `${n} días`;
}
