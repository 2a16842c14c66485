// The cash screen's own rules: the reason sent at opening, the reading of the
// back end's refusals by their kind, and the cash left after a closing.
import type { MovimientoCaja } from '../../api/caja';
import { CommandError, mensajeError, tipoError } from '../../bridge';

// A difference counts only beyond one cent.
export const hayDiferencia = (d: number) => Math.abs(d) > 0.01;

export type RespuestaCierre =
  | { tipo: 'pin'; clase: 'permiso' | 'descuadre'; mensaje: string }
  | { tipo: 'aviso'; mensaje: string };

// The message of a refusal the back end sent with its figures; the whole
// text for any other failure.
export function mensajeDeRechazo(e: unknown): string {
  if (e instanceof CommandError && typeof e.datos.mensaje === 'string' && e.datos.mensaje !== '') return e.datos.mensaje;
  return mensajeError(e);
}

// What the screen does with a refused closing, by the kind of the refusal.
export function leerErrorCierre(e: unknown): RespuestaCierre {
  switch (tipoError(e)) {
    case 'requiere_pin_supervisor':
      return { tipo: 'pin', clase: 'permiso', mensaje: mensajeDeRechazo(e) };
    case 'requiere_pin_descuadre':
      return { tipo: 'pin', clase: 'descuadre', mensaje: mensajeDeRechazo(e) };
    case 'descuadre_cierre':
      return { tipo: 'aviso', mensaje: mensajeDeRechazo(e) };
    default:
      return { tipo: 'aviso', mensaje: `Error: ${mensajeError(e)}` };
  }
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
