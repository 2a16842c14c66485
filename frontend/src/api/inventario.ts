// Stock: the kardex, its month figures and export, manual movements, and the
// price labels.
import { comandoLocal, comando } from '../bridge';
import type { MovimientoInventario, ResumenInventario } from './comandos.gen';

export type { MovimientoInventario, ResumenInventario };

export interface FiltroKardex {
  productoId: number | null;
  fechaInicio: string;
  fechaFin: string;
  tipo: string | null;
}

export const listarMovimientos = async (f: FiltroKardex) =>
  ((await comando('listar_movimientos', { ...f, limite: 200 })) ?? []) as MovimientoInventario[];
export const resumenInventario = async () => (await comando('resumen_inventario')) as ResumenInventario;
export const exportarKardexCsv = async (fechaDesde: string, fechaHasta: string, productoId: number | null) =>
  String(await comando('exportar_kardex_csv', { fechaDesde, fechaHasta, productoId }));

// Written on this machine, also on a client terminal; the reply is the text to show.
export const exportarInventarioCsv = async (ruta: string) => String(await comandoLocal('exportar_inventario_csv', { ruta }));

// The user recorded is the signed-in one; the back end takes it from the session.
export const registrarMovimiento = (productoId: number, tipo: 'ENTRADA' | 'AJUSTE', cantidad: number, motivo: string | null, costoUnitario: number | null) =>
  comando('registrar_movimiento', { productoId, tipo, cantidad, motivo, costoUnitario });

export interface EtiquetaConfig {
  producto_ids: number[];
  cantidad_por_producto: number;
  columnas: number;
  mostrar_precio: boolean;
  mostrar_codigo: boolean;
  lista_precio_id: number | null;
  preset: string;
  ancho_mm: number | null;
  alto_mm: number | null;
  margen_top_mm: number;
  margen_left_mm: number;
}

// Written and opened on this machine, also on a client terminal.
export const generarEtiquetasPdf = async (config: EtiquetaConfig) => String(await comandoLocal('generar_etiquetas_pdf', { config }));
