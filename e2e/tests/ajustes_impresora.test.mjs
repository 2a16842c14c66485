// The ticket printer card: the printers found (none on a machine without a
// print service, which the screen says), a stored printer that is not found
// stays selectable, and the paper width and the printing switches wait for
// the card's "Guardar".
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc, ipcRaw, esperarIgual } from '../lib/app.mjs';

describe('configuración: impresora de tickets', () => {
  let app;
  let nav;
  before(async () => {
    // Nothing answers CUPS here: the printer list comes back empty or fails.
    app = await iniciarApp({ env: { CUPS_SERVER: '127.0.0.1:9' }, config: { impresora: 'EPSON-TM-T20' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('dice que no hay impresoras y conserva la guardada aunque no se detecte', async () => {
    const { page } = nav;
    const lista = await ipcRaw(app, 'listar_impresoras_cached');
    assert.ok(!lista.body.ok || lista.body.data.every((n) => n === ''), 'esta máquina no tiene impresoras');

    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-impresora');
    await page.getByTestId('sin-impresoras').waitFor();
    const selector = page.getByLabel('Impresora', { exact: true });
    assert.equal(await selector.inputValue(), 'EPSON-TM-T20');
    await esperarIgual(() => selector.locator('option').allTextContents(), ['-- Seleccionar impresora --', 'EPSON-TM-T20 (no detectada)']);

    await page.getByRole('button', { name: 'Refrescar', exact: true }).click();
    await page.getByTestId('toast').first().waitFor();
    assert.equal(await selector.inputValue(), 'EPSON-TM-T20');
  });

  it('el ancho del papel y los interruptores se guardan con «Guardar»', async () => {
    const { page } = nav;
    const ancho = page.getByLabel('Ancho del papel');
    assert.equal(await ancho.inputValue(), '42');
    await ancho.selectOption('32');
    await page.getByRole('switch', { name: 'Abrir cajón de dinero al imprimir ticket' }).uncheck();
    await page.getByRole('switch', { name: 'Imprimir al registrar la venta' }).check();
    let config = await ipc(app, 'obtener_config');
    assert.equal(config.ticket_ancho_columnas, undefined, 'nada se escribe antes de guardar');
    assert.notEqual(config.abrir_cajon, '0');

    await capturaLimpia(page, 'ajustes-impresora');
    await page.locator('#cfg-impresora').getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Configuración guardada');
    config = await ipc(app, 'obtener_config');
    assert.equal(config.ticket_ancho_columnas, '32');
    assert.equal(config.abrir_cajon, '0');
    assert.equal(config.auto_imprimir, '1');
    assert.equal(config.impresora, 'EPSON-TM-T20');
    assert.deepEqual(nav.errores, []);
  });
});
