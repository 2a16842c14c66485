// The cash screen's own rules: the reason sent at opening, the reading of the
// back end's prefixed refusals, and the cash left after a closing.
import type { MovimientoCaja } from '../../api/caja';

// A difference counts only beyond one cent.
export const hayDiferencia = (d: number) => Math.abs(d) > 0.01;

// The text after the n-th ":" of a refusal, trimmed; the whole text when empty.
export function trasDosPuntos(error: string, n: number): string {
  let i = -1;
  for (let k = 0; k < n; k++) {
    i = error.indexOf(':', i + 1);
    if (i < 0) return error;
  }
  const t = error.slice(i + 1).trim();
  return t === '' ? error : t;
}

export type RespuestaCierre =
  | { tipo: 'pin'; clase: 'permiso' | 'descuadre'; mensaje: string }
  | { tipo: 'aviso'; mensaje: string };

// What the screen does with a refused closing.
export function leerErrorCierre(error: string): RespuestaCierre {
  if (error.includes('REQUIERE_PIN_SUPERVISOR')) return { tipo: 'pin', clase: 'permiso', mensaje: trasDosPuntos(error, 1) };
  if (error.includes('REQUIERE_PIN_DESCUADRE')) return { tipo: 'pin', clase: 'descuadre', mensaje: trasDosPuntos(error, 3) };
  if (error.includes('DESCUADRE_CIERRE')) return { tipo: 'aviso', mensaje: trasDosPuntos(error, 3) };
  return { tipo: 'aviso', mensaje: `Error: ${error}` };
}

// The reason of an opening whose amount differs from the cash left at the
// last closing: a tag for a surplus, the typed text for a shortage.
export function motivoApertura(diferencia: number, tipoExcedente: 'INGRESO' | 'SOBRANTE' | null, texto: string): string | null {
  const t = texto.trim();
  if (diferencia > 0.01) {
    const tag = tipoExcedente === 'INGRESO' ? '[INGRESO DE CAJA]' : '[SOBRANTE]';
    return t ? `${tag} ${t}` : `${tag} excedente $${diferencia.toFixed(2)}`;
  }
  return t === '' ? null : t;
}

// The cash still in the drawer after a closing: the counted amount less the
// withdrawals recorded after that count. Withdrawals made before the count
// were already out of the drawer when it was counted (they lowered the
// expected cash), and manual income rows are not withdrawals.
export function efectivoRestante(montoReal: number, movimientos: readonly MovimientoCaja[], cerradaAt: string | null | undefined): number {
  const despues = movimientos.filter((m) => (m.tipo ?? 'RETIRO') !== 'INGRESO' && !!cerradaAt && m.fecha > cerradaAt);
  return montoReal - despues.reduce((s, m) => s + m.monto, 0);
}
