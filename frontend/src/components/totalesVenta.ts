// The totals a person reads under a saved sale's lines, in the order they are
// shown (the total itself follows them), so that they add up to its total as
// read down. The printed ticket lays them out by the same rule.
import type { Venta } from '../api/comandos.gen';
import { redondearCentavos } from './formato';

export type ImportesVenta = Pick<Venta, 'subtotal_sin_iva' | 'subtotal_con_iva' | 'descuento' | 'iva' | 'total'>;

export type ConceptoTotal = 'subtotal' | 'descuento' | 'base0' | 'baseIva' | 'iva';

export interface FilaTotal {
  concepto: ConceptoTotal;
  valor: number;
}

// A sale stores its bases net of the sale discount and, as `descuento`, the
// discount the person gave, taken off the customer's total after VAT (part
// of it came off the bases, the rest off their VAT): Subtotal is its lines
// before the discount (`subtotalLineas`, the stored lines' subtotals), then
// Descuento, and the bases plus VAT make the total. A row whose discount
// came off the total after VAT (drafts, quotations, guides) reads as it was
// stored: bases plus VAT less the discount.
export function filasTotalesVenta(v: ImportesVenta, subtotalLineas: number): FilaTotal[] {
  const bases: FilaTotal[] = [
    { concepto: 'base0', valor: v.subtotal_sin_iva },
    { concepto: 'baseIva', valor: v.subtotal_con_iva },
    { concepto: 'iva', valor: v.iva },
  ];
  if (!(v.descuento > 0)) return bases;
  const suma = redondearCentavos(v.subtotal_sin_iva + v.subtotal_con_iva);
  const enLasBases = Math.abs(redondearCentavos(suma + v.iva) - redondearCentavos(v.total)) < 0.005;
  if (enLasBases)
    return [{ concepto: 'subtotal', valor: redondearCentavos(subtotalLineas) }, { concepto: 'descuento', valor: v.descuento }, ...bases];
  return [...bases, { concepto: 'descuento', valor: v.descuento }];
}

// The sale's taxable amount before VAT, as its invoice states it: its two
// stored bases, already net of the sale discount.
export function baseImponibleVenta(v: Pick<Venta, 'subtotal_sin_iva' | 'subtotal_con_iva'>): number {
  return redondearCentavos(v.subtotal_sin_iva + v.subtotal_con_iva);
}
