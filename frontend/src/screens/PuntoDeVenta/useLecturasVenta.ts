// What the sale screen reads for itself: the open cash session, the bank
// accounts a transfer goes to, the grid's categories and the active price
// lists; read again when the screen comes back, and the session once the
// offline queue reaches the server. While the screen is in front, the
// e-mails left queued go out.
import { useEffect, useMemo, useRef } from 'react';
import { guardados, type CuentaBanco } from '../../api/comandos';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { usePollingActivo, useRefrescarAlActivar } from '../../app/tabs';
import { EVENTO_COLA_REENVIADA, cajaConocida, estaOnline, recordarCajaConocida } from '../../offline';

interface Opciones {
  // Takes the accounts as read; `primera` on the first read, which offers
  // the first account for a transfer.
  recibirCuentas: (cuentas: CuentaBanco[], primera: boolean) => void;
  toastExito: (m: string) => void;
}

export function useLecturasVenta({ recibirCuentas, toastExito }: Opciones) {
  const cajaQ = useComando('obtener_caja_abierta');
  // A read that failed because this till's server is away: the drawer the
  // till last knew open stays open for the cash sales it queues meanwhile,
  // and with none known the screen says the server is away. Any other
  // failure is told as a reading that failed, with its text and a retry:
  // never as a closed register, which a person would go and open again.
  const sinServidor = cajaQ.error !== null && !estaOnline();
  useEffect(() => {
    if (cajaQ.error === null && cajaQ.datos !== undefined) recordarCajaConocida(cajaQ.datos);
  }, [cajaQ.datos, cajaQ.error]);
  const caja = cajaQ.error === null ? (cajaQ.datos ?? null) : sinServidor ? cajaConocida<NonNullable<typeof cajaQ.datos>>() : null;
  const errorCaja = cajaQ.error !== null && !sinServidor ? cajaQ.error : null;
  const cargandoCaja = cajaQ.datos === undefined && cajaQ.error === null;
  const cuentasQ = useComando('listar_cuentas_banco');
  // The grid's categories and the active price lists; a failed read offers none.
  const categoriasQ = useComando('listar_categorias');
  const listasQ = useComando('listar_listas_precios');
  const categorias = useMemo(() => (categoriasQ.error !== null ? [] : guardados(categoriasQ.datos ?? [])), [categoriasQ.datos, categoriasQ.error]);
  const listas = useMemo(() => (listasQ.error !== null ? [] : (listasQ.datos ?? []).filter((x) => x.activo)), [listasQ.datos, listasQ.error]);
  const { ejecutar } = useComando();

  const cuentasLeidas = useRef(false);
  useEffect(() => {
    if (cuentasQ.datos === undefined) return;
    recibirCuentas(cuentasQ.datos, !cuentasLeidas.current);
    cuentasLeidas.current = true;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cuentasQ.datos]);

  // The first activation is the entry itself, which has just loaded all this.
  const activadaAntes = useRef(false);
  useRefrescarAlActivar('/pos', () => {
    if (!activadaAntes.current) {
      activadaAntes.current = true;
      return;
    }
    categoriasQ.recargar();
    listasQ.recargar();
    cuentasQ.recargar();
    cajaQ.recargar();
  });
  // A drawer opened without the server is open once the queue reaches it.
  const recargarCaja = cajaQ.recargar;
  useEffect(() => {
    window.addEventListener(EVENTO_COLA_REENVIADA, recargarCaja);
    return () => window.removeEventListener(EVENTO_COLA_REENVIADA, recargarCaja);
  }, [recargarCaja]);

  // Queued e-mails go out while the screen is in front; a failed turn is
  // retried on the next. The main till sends them (a client till does not).
  usePollingActivo(
    async () => {
      if (!seHaceEnEstaCaja('procesar_emails_pendientes')) return;
      const r = await ejecutar('procesar_emails_pendientes', {}, { avisoError: null });
      if (r.ok && r.datos && r.datos.enviados > 0) toastExito(`${r.datos.enviados} email(s) pendiente(s) enviado(s)`);
    },
    60_000,
    '/pos',
  );

  return { caja, cargandoCaja, sinServidor, errorCaja, categorias, listas, recargarCaja };
}
