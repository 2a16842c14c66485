import { describe, expect, it } from 'vitest';
import type { VentaCompleta } from '../../api/comandos.gen';
import { estadoFacturaEnEmail } from './reglasFactura';

const completa = (venta: Partial<VentaCompleta['venta']>) =>
  ({ venta: { numero: 'NV-000012', numero_factura: null, tipo_documento: 'NOTA_VENTA', estado_sri: 'NO_APLICA', ...venta } }) as unknown as VentaCompleta;

const PENDIENTE =
  'La venta NV-000012 aún no se ha enviado al SRI: «Enviar y Guardar» la envía antes del email; «Omitir» la envía sin email.';

describe('estadoFacturaEnEmail', () => {
  it.each([
    ['nota de venta sin enviar', {}, PENDIENTE],
    ['factura pendiente', { tipo_documento: 'FACTURA', estado_sri: 'PENDIENTE' }, PENDIENTE],
    ['factura rechazada con número', { tipo_documento: 'FACTURA', estado_sri: 'RECHAZADA', numero_factura: '001-002-000000003' }, PENDIENTE],
    ['factura autorizada', { tipo_documento: 'FACTURA', estado_sri: 'AUTORIZADA', numero_factura: '001-002-000000003' }, 'Factura 001-002-000000003 autorizada por el SRI.'],
  ])('%s', (_nombre, venta, texto) => {
    expect(estadoFacturaEnEmail(completa(venta))).toBe(texto);
  });
});
