// The sales area: the calls that do more than forward a command. Every other
// sales command is called as `comando('nombre', args)`.
import { useCallback } from 'react';
import { comando, mensajeError } from '../bridge';
import type { ResultadoDe } from './comandos';
import { useComando } from './useComando';

// One advance payment of a service order applied to a sale.
export interface Abono {
  fecha: string;
  forma_pago: string;
  banco_nombre?: string | null;
  monto: number;
}

// The advances the charge of a service order applied to a sale, oldest
// first; a failure is the caller's.
export async function abonosPorVenta(ventaId: number): Promise<Abono[]> {
  return abonosDe(await comando('st_abonos_por_venta', { ventaId }));
}

// The advances as the sale's detail shows them, from `st_abonos_por_venta`.
export function abonosDe(r: ResultadoDe<'st_abonos_por_venta'>): Abono[] {
  return r.map((a) => ({ fecha: a.fecha ?? '', forma_pago: a.forma_pago, banco_nombre: a.banco_nombre, monto: a.monto }));
}

// The address an authorised invoice is mailed to: the customer's e-mail when
// it is not blank, else none.
export function correoDelCliente(cliente: { email?: string | null } | null | undefined): string | null {
  const email = cliente?.email?.trim();
  return email ? email : null;
}

// Mails the authorised invoice of a sale to `email` and says so with
// "Email enviado a <email>"; true when it went out. A refusal goes to
// `alFallar` with the back end's text (one that begins "ENCOLADO:" means the
// mail waits in the back end's queue for a retry); without `alFallar` it is
// left at that, as the screens that mail in passing do.
export async function enviarFacturaPorEmail(
  ventaId: number,
  email: string,
  avisarEnvio: (mensaje: string) => void,
  alFallar?: (error: string) => void,
): Promise<boolean> {
  try {
    await comando('enviar_notificacion_sri', { ventaId, email });
  } catch (e) {
    alFallar?.(mensajeError(e));
    return false;
  }
  avisarEnvio(`Email enviado a ${email}`);
  return true;
}

// Mails the authorised invoice of a sale to `email` and says so with
// "Email enviado a <email>"; answers true when it went out. A refusal goes to
// `alFallar` with the back end's text (one that begins "ENCOLADO:" means the
// mail waits in the back end's queue for a retry); without `alFallar` it is
// left at that, as the screens that mail in passing do.
export function useEnvioFactura(): (ventaId: number, email: string, alFallar?: (error: string) => void) => Promise<boolean> {
  const { ejecutar } = useComando();
  return useCallback(
    async (ventaId: number, email: string, alFallar?: (error: string) => void) => {
      const r = await ejecutar('enviar_notificacion_sri', { ventaId, email }, { avisoError: null, exito: `Email enviado a ${email}` });
      if (!r.ok && !r.repetida) alFallar?.(r.error);
      return r.ok;
    },
    [ejecutar],
  );
}
