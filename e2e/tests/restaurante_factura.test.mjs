// A table charged where electronic invoicing is on: the completion dialog of
// the charged table emits the invoice of its sales note against a stand-in
// tax authority, and the table is freed once the dialog is closed.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { esperarIgual, ipc, subirArchivo } from '../lib/app.mjs';
import { aviso } from '../lib/punto_venta.mjs';
import { abrirPanel, dialogo, entrarRestaurante, pedidoEn, restaurante, tarjetaMesa } from '../lib/restaurante.mjs';
import { crearFirma, iniciarSriFalso } from '../lib/sri_falso.mjs';

const CLAVE_P12 = 'clave-de-prueba';

describe('mesa cobrada con facturación electrónica', () => {
  let r;
  let nav;
  let sri;
  let carpeta;
  let pedidoId;
  before(async () => {
    sri = await iniciarSriFalso();
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6' },
      mesas: [['Mesa 1', 'Salón', 4]],
      config: {
        ruc: '1790012344001',
        nombre_negocio: 'Picantería La Esquina',
        direccion: 'Av. Colón 123',
        sri_ambiente: 'pruebas',
        sri_modulo_activo: '1',
        sri_url_pruebas: sri.url,
        sri_url_produccion: sri.url,
        sri_ca_archivo: sri.ca,
      },
    });
    await ipc(r.app, 'cargar_certificado_sri', { archivo: await subirArchivo(r.app, crearFirma(carpeta, CLAVE_P12)), password: CLAVE_P12 });
    pedidoId = await pedidoEn(r.app, r.ids.mesas['Mesa 1'], [[r.ids.Locro], [r.ids.Locro]]);
    nav = await entrarRestaurante(r.app, '/mesas');
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
    await sri?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  it('emite la factura desde el diálogo de la mesa cobrada y luego libera la mesa', async () => {
    const { page } = nav;
    const panel = await abrirPanel(page, 'Mesa 1');
    await panel.getByRole('button', { name: '💰 Cobrar $9.00' }).click();
    await dialogo(page, 'Cobrar $9.00').getByRole('button', { name: '💵 Efectivo' }).click();
    const cobrada = dialogo(page, 'Mesa cobrada');
    await cobrada.getByText('Total: $9.00').waitFor();
    const numero = (await cobrada.locator('.rs-cobrada-doc').textContent()).replace('Nota de Venta ', '');
    await cobrada.getByRole('button', { name: '📄 Emitir Factura SRI' }).click();
    const pregunta = dialogo(page, `¿Emitir factura electrónica para ${numero}?`);
    await pregunta.getByText('Si el SRI autoriza, la nota de venta pasa a ser Factura.').waitFor();
    await pregunta.getByRole('button', { name: 'Emitir' }).click();
    await aviso(page, 'Factura autorizada por el SRI');
    await cobrada.getByText('✓ Factura electrónica autorizada por el SRI').waitFor();
    await cobrada.getByRole('button', { name: '📋 Aplicar Retenciones SRI' }).waitFor();
    assert.equal(await cobrada.getByRole('button', { name: '📄 Emitir Factura SRI' }).count(), 0);
    assert.match(sri.recibidos.at(-1), /<factura/);

    await cobrada.getByRole('button', { name: 'Cerrar' }).click();
    await dialogo(page, '¿Liberar la Mesa 1?').getByRole('button', { name: 'Aceptar' }).click();
    await esperarIgual(() => tarjetaMesa(page, 'Mesa 1').locator('.rs-insignia').textContent(), 'LIBRE');
    const pedido = await ipc(r.app, 'rest_obtener_pedido', { id: pedidoId });
    assert.equal(pedido.pedido.estado, 'COBRADO');
    const venta = await ipc(r.app, 'obtener_venta', { id: pedido.pedido.venta_id });
    assert.deepEqual([venta.venta.tipo_documento, venta.venta.estado_sri, venta.venta.total], ['FACTURA', 'AUTORIZADA', 9]);
  });
});
