// The certificate password goes once, in the load request, and the page
// keeps it nowhere afterwards, whether the load succeeds or fails.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp } from '../lib/app.mjs';

const CLAVE = 'Clave-P12-Secreta-2026';

describe('configuración: contraseña del certificado', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({ config: { regimen: 'GENERAL' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('se envía una sola vez y no queda en la página', async () => {
    const { page } = nav;
    const conClave = [];
    page.on('request', (r) => {
      if ((r.postData() ?? '').includes(CLAVE)) conClave.push(new URL(r.url()).pathname);
    });
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-sri');
    const boton = page.getByRole('button', { name: 'Seleccionar archivo .p12' });
    assert.equal(await boton.isDisabled(), true, 'sin contraseña no se puede elegir el archivo');
    await page.getByText('Ingrese la contraseña del certificado para habilitar').waitFor();

    const campo = page.getByLabel('Contraseña del certificado');
    await campo.fill(CLAVE);
    const eleccion = page.waitForEvent('filechooser');
    await boton.click();
    // Not a real certificate: the load fails, and the password still goes away.
    await (await eleccion).setFiles({ name: 'firma.p12', mimeType: 'application/x-pkcs12', buffer: Buffer.from('no es un p12') });
    await page.getByTestId('toast').filter({ hasText: 'Error: ' }).first().waitFor();

    assert.deepEqual(conClave, ['/ipc/cargar_certificado_sri']);
    assert.equal(await campo.inputValue(), '');
    const rastro = await page.evaluate(
      (clave) =>
        [...document.querySelectorAll('input, textarea')].some((e) => e.value.includes(clave)) ||
        document.documentElement.outerHTML.includes(clave) ||
        JSON.stringify({ ...sessionStorage }).includes(clave) ||
        JSON.stringify({ ...localStorage }).includes(clave),
      CLAVE,
    );
    assert.equal(rastro, false);
    assert.equal(await boton.isDisabled(), true);
    assert.deepEqual(nav.errores, []);
  });
});
