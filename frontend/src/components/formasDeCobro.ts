// Every payment form a sale is taken in, with its figure in a sales summary
// (resumen_diario, resumen_periodo, resumen_sesion_caja): the back end fills
// one figure per form of the same list, and every screen that lists payment
// forms lists them all from here.
import type { ResumenDiario } from '../api/comandos.gen';

type CampoDeForma = 'total_efectivo' | 'total_transferencia' | 'total_tarjeta' | 'total_cheque';

export const FORMAS_DE_COBRO: readonly { etiqueta: string; campo: CampoDeForma & keyof ResumenDiario }[] = [
  { etiqueta: 'Efectivo', campo: 'total_efectivo' },
  { etiqueta: 'Transferencia', campo: 'total_transferencia' },
  { etiqueta: 'Tarjeta', campo: 'total_tarjeta' },
  { etiqueta: 'Cheque', campo: 'total_cheque' },
];

// The summary's figure of each payment form, in the list's order, with
// what was sold on credit last ("Fiado").
export function cobradoPorForma(r: ResumenDiario): [string, number][] {
  return [...FORMAS_DE_COBRO.map((f): [string, number] => [f.etiqueta, r[f.campo] ?? 0]), ['Fiado', r.total_fiado ?? 0]];
}
