// Expenses: the list of a period with its filters, the period's summary,
// recording and deleting an expense.
import { comando } from '../bridge';
import type { Gasto, ListarGastosRangoArgs, ResumenGastos } from './comandos.gen';

export type { Gasto, ListarGastosRangoArgs, ResumenGastos };

export const listarGastosRango = (filtros: ListarGastosRangoArgs) => comando('listar_gastos_rango', filtros);
export const resumenGastosRango = (fechaDesde: string, fechaHasta: string) => comando('resumen_gastos_rango', { fechaDesde, fechaHasta });
export const crearGasto = (gasto: Gasto) => comando('crear_gasto', { gasto });
export const eliminarGasto = (id: number) => comando('eliminar_gasto', { id });
