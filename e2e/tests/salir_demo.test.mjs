// Leaving the demonstration empties the shop, so "Salir Demo" asks first;
// once out, the first administrator signs in at once, without a restart.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin, iniciarApp, ipc, ipcRaw } from '../lib/app.mjs';

describe('salir del modo demo', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp();
    await ipc(app, 'activar_demo');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('pide confirmación, y al salir entra el primer administrador', async () => {
    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    // The demonstration's cash session was opened a week ago and never closed.
    const aviso = page.getByRole('dialog', { name: 'Caja sin cerrar' });
    await aviso.waitFor();
    await aviso.getByRole('button', { name: 'Después' }).click();

    // Cancelling leaves everything as it was.
    await page.getByRole('button', { name: 'Salir Demo' }).click();
    const confirmar = page.getByRole('dialog', { name: 'Salir del modo demo' });
    await confirmar.waitFor();
    await captura(page, 'salir-demo-confirmacion');
    await confirmar.getByRole('button', { name: 'Cancelar' }).click();
    await confirmar.waitFor({ state: 'hidden' });
    assert.equal(await ipc(app, 'es_demo'), true);
    assert.ok((await ipc(app, 'listar_usuarios_login')).some(([, n]) => n === 'Cajero'));

    await page.getByRole('button', { name: 'Salir Demo' }).click();
    await confirmar.getByRole('button', { name: 'Salir Demo' }).click();
    // The page starts afresh at the sign-in screen.
    await page.getByRole('button', { name: 'OK', exact: true }).waitFor();
    assert.equal(await ipc(app, 'es_demo'), false);
    assert.deepEqual(
      (await ipc(app, 'listar_usuarios_login')).map(([, n]) => n),
      ['ADMINISTRADOR'],
    );
    // Nobody stays signed in as a user that is gone.
    assert.equal((await ipcRaw(app, 'obtener_sesion_actual')).body.data, null);

    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'ADMINISTRADOR');
    assert.deepEqual(nav.errores, []);
  });
});
