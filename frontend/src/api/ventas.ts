// The sales area: what its screens share around a command (the advances of a
// sale as its detail shows them, the invoice mailed to the customer).
import { useCallback } from 'react';
import type { ResultadoDe } from './comandos';
import { useComando, type Acciones } from './useComando';

// One advance payment of a service order applied to a sale.
export interface Abono {
  fecha: string;
  forma_pago: string;
  banco_nombre?: string | null;
  monto: number;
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

// Mails the authorised invoice of a sale to `email` through `ejecutar` and
// says so with "Email enviado a <email>"; answers true when it went out. A
// refusal goes to `alFallar` with the back end's text (one that begins
// "ENCOLADO:" means the mail waits in the back end's queue for a retry);
// without `alFallar` it is left at that, as the screens that mail in passing
// do. A repeat of a mail still on its way is not sent, and not told.
export async function enviarFactura(
  ejecutar: Acciones['ejecutar'],
  ventaId: number,
  email: string,
  alFallar?: (error: string) => void,
): Promise<boolean> {
  const r = await ejecutar('enviar_notificacion_sri', { ventaId, email }, { avisoError: null, exito: `Email enviado a ${email}` });
  if (!r.ok && !r.repetida) alFallar?.(r.error);
  return r.ok;
}

// `enviarFactura` for a screen.
export function useEnvioFactura(): (ventaId: number, email: string, alFallar?: (error: string) => void) => Promise<boolean> {
  const { ejecutar } = useComando();
  return useCallback((ventaId: number, email: string, alFallar?: (error: string) => void) => enviarFactura(ejecutar, ventaId, email, alFallar), [ejecutar]);
}
