// What the e-mail dialog of the sale just registered says of its invoice:
// authorised only once the tax authority authorised it; before that, what
// each of the dialog's buttons will do with it.
import type { VentaCompleta } from '../../api/comandos.gen';

export const estaAutorizada = (v: VentaCompleta) => v.venta.tipo_documento === 'FACTURA' && v.venta.estado_sri === 'AUTORIZADA';

export function estadoFacturaEnEmail(v: VentaCompleta): string {
  const venta = v.venta;
  if (estaAutorizada(v)) return `Factura ${venta.numero_factura || venta.numero} autorizada por el SRI.`;
  return `La venta ${venta.numero} aún no se ha enviado al SRI: «Enviar y Guardar» la envía antes del email; «Omitir» la envía sin email.`;
}
