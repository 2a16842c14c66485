// The cash screen's own rules: the checks and reason of an opening and of a
// closing and the reading of the back end's refusals by their kind.
import type { Resultado } from '../../api/useComando';
import { dinero } from '../../components/formato';

// A refusal as the command hook answers it: the back end's text, its kind
// and the figures it came with.
export type Rechazo = Pick<Extract<Resultado<unknown>, { ok: false }>, 'error' | 'tipo' | 'datos'>;

// A difference counts only beyond one cent.
export const hayDiferencia = (d: number) => Math.abs(d) > 0.01;

export type RespuestaCierre =
  | { tipo: 'pin'; clase: 'permiso' | 'descuadre'; mensaje: string }
  | { tipo: 'aviso'; mensaje: string };

// The message of a refusal the back end sent with its figures; the whole
// text for any other failure.
export function mensajeDeRechazo(r: Rechazo): string {
  return typeof r.datos.mensaje === 'string' && r.datos.mensaje !== '' ? r.datos.mensaje : r.error;
}

// What the screen does with a refused closing, by the kind of the refusal.
export function leerErrorCierre(e: Rechazo): RespuestaCierre {
  switch (e.tipo) {
    case 'requiere_pin_supervisor':
      return { tipo: 'pin', clase: 'permiso', mensaje: mensajeDeRechazo(e) };
    case 'requiere_pin_descuadre':
      return { tipo: 'pin', clase: 'descuadre', mensaje: mensajeDeRechazo(e) };
    case 'descuadre_cierre':
      return { tipo: 'aviso', mensaje: mensajeDeRechazo(e) };
    default:
      return { tipo: 'aviso', mensaje: `Error: ${e.error}` };
  }
}

// The reason of an opening whose amount differs from the cash left at the
// last closing: a tag for a surplus, the typed text for a shortage.
export function motivoApertura(diferencia: number, tipoExcedente: 'INGRESO' | 'SOBRANTE' | null, texto: string): string | null {
  const t = texto.trim();
  if (diferencia > 0.01) {
    const tag = tipoExcedente === 'INGRESO' ? '[INGRESO DE CAJA]' : '[SOBRANTE]';
    return t ? `${tag} ${t}` : `${tag} excedente ${dinero(diferencia)}`;
  }
  return t === '' ? null : t;
}

// Why an opening cannot go ahead as typed, or null. A difference already
// explained at the last closing needs no second explanation; a surplus says
// whether it is income or an uncounted leftover; a shortage says why.
export function errorApertura(diferencia: number, yaJustificado: boolean, tipoExcedente: 'INGRESO' | 'SOBRANTE' | null, motivo: string, disponible: number): string | null {
  if (yaJustificado) return null;
  if (diferencia > 0.01 && !tipoExcedente) return 'Indique si el excedente es un Ingreso de caja o un Sobrante.';
  if (diferencia < -0.01 && motivo.trim().length < 5)
    return `El monto inicial es menor al disponible (${dinero(disponible)}). Debe explicar el motivo (mínimo 5 caracteres).`;
  return null;
}

export interface DatosCierre {
  // Null when the back end does not tell the expected cash (a blind count).
  diferencia: number | null;
  // The business asks every cashier (always an administrator) to explain a difference.
  razonObligatoria: boolean;
  // The cashier does not see the expected cash: the observation is the explanation.
  ciego: boolean;
  observacion: string;
  motivo: string;
}

// Why a closing with a difference cannot go ahead without an explanation, or null.
export function errorRazonCierre(d: DatosCierre): string | null {
  // Counted blind, the back end alone knows whether the count differs.
  if (d.diferencia === null || !hayDiferencia(d.diferencia) || !d.razonObligatoria) return null;
  if (d.ciego && d.observacion.trim().length < 5)
    return 'El monto contado no coincide con lo registrado. Escriba una observación (mínimo 5 caracteres) en el campo de abajo y vuelva a cerrar la caja.';
  if (!d.ciego && d.motivo.trim().length < 5) return `Hay un descuadre de ${dinero(d.diferencia)}. Debe explicar el motivo (mínimo 5 caracteres).`;
  return null;
}

// The reason sent with a closing: a blind cashier's observation when the count
// differs, or when the difference is not told (the back end weighs it).
export function razonDeCierre(d: DatosCierre): string | null {
  const razon = d.ciego && (d.diferencia === null || hayDiferencia(d.diferencia)) ? d.observacion.trim() : d.motivo.trim();
  return razon === '' ? null : razon;
}

// The amount typed for a withdrawal or income, or null when it is no amount.
export function montoMovimiento(texto: string): number | null {
  const m = Number(texto);
  return Number.isFinite(m) && m > 0 ? m : null;
}

export const sumaMontos = (filas: readonly { monto: number }[]) => filas.reduce((s, f) => s + f.monto, 0);

// A movement of the drawer that put cash in (a manual income), as the back
// end names its kind; every other one took cash out.
export const esIngreso = (m: { tipo?: string | null }) => m.tipo === 'INGRESO';
