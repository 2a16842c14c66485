// The report commands the reports screen calls while the back end does not
// declare them yet. Each entry goes as soon as its command reaches the
// generated list: an entry that then differs from the declared one fails the
// type check (see comandos.ts), so none outlives its command.
import type { SinArgs } from './comandos.gen';

type N = number;
type T = string;
type Opt<X> = X | null;

interface FilaCategoriaMonto {
  categoria: T;
  monto: N;
}

export interface ComandosReportesPlaneados {
  reporte_utilidad: {
    args: { fechaInicio: T; fechaHasta: T };
    result: {
      ventas_brutas: N;
      costo_ventas: N;
      utilidad_bruta: N;
      margen_bruto: N;
      total_gastos: N;
      total_devoluciones: N;
      utilidad_neta: N;
      margen_neto: N;
      num_ventas: N;
      promedio_por_venta: N;
      por_categoria: { categoria: T; ventas: N; costo: N; utilidad: N }[];
      gastos_por_categoria: FilaCategoriaMonto[];
    };
  };
  reporte_balance: {
    args: { fechaInicio: T; fechaHasta: T };
    result: {
      ingresos_efectivo: N;
      ingresos_transferencia: N;
      ingresos_credito_cobrado: N;
      total_ingresos: N;
      gastos_por_categoria: FilaCategoriaMonto[];
      total_gastos: N;
      total_devoluciones: N;
      total_egresos: N;
      resultado: N;
      cuentas_por_cobrar: N;
      valor_inventario: N;
    };
  };
  reporte_productos_rentabilidad: {
    args: { fechaInicio: T; fechaHasta: T; limite: N };
    result: { nombre: T; categoria: Opt<T>; cantidad: N; ingreso: N; costo: N; utilidad: N; margen: N }[];
  };
  reporte_iva_mensual: {
    args: { anio: N; mes: N };
    result: {
      anio: N;
      mes: N;
      fecha_desde: T;
      fecha_hasta: T;
      ventas_0: N;
      ventas_15_base: N;
      iva_ventas: N;
      nc_base: N;
      nc_iva: N;
      iva_ventas_neto: N;
      compras_0: N;
      compras_15_base: N;
      iva_compras: N;
      total_ventas: N;
      total_compras: N;
      iva_a_pagar: N;
    };
  };
  listar_categorias_simple: { args: SinArgs; result: { id: N; nombre: T }[] };
  guardar_archivo_texto: { args: { ruta: T; contenido: T }; result: null };
  exportar_tabla_xlsx: {
    args: { ruta: T; titulo: T; subtitulo: Opt<T>; encabezados: T[]; filas: T[][]; columnasNumericas: Opt<N[]> };
    result: null;
  };
  exportar_tabla_pdf: {
    args: { ruta: T; titulo: T; subtitulo: Opt<T>; encabezados: T[]; filas: T[][]; orientacionHorizontal: boolean };
    result: null;
  };
}
