// Signing in after the sample data is loaded on a new installation: the hint
// shows PINs that sign in the sample users, and a password signs in only the
// user chosen in the list.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin, iniciarApp, ipc } from '../lib/app.mjs';

describe('inicio de sesión con los datos de demostración', () => {
  let app;
  let nav;
  let cajero;
  before(async () => {
    app = await iniciarApp({ config: { modo_login: 'ambos' } });
    await ipc(app, 'activar_demo');
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const usuarios = await ipc(app, 'listar_usuarios_login');
    const id = (nombre) => usuarios.find(([, n]) => n === nombre)[0];
    cajero = id('Cajero');
    await ipc(app, 'cambiar_password', { usuarioId: id('ADMINISTRADOR'), password: 'clave-admin' });
    await ipc(app, 'cambiar_password', { usuarioId: cajero, password: 'clave-cajero' });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('la pista muestra PIN que entran como cada usuario de demostración', async () => {
    const { page } = nav;
    await page.goto(app.url);
    const pista = page.getByTestId('login-demo');
    await pista.waitFor();
    await page.waitForFunction(() => !document.querySelector('[data-testid="login-demo"]')?.textContent.includes('8526'));
    await captura(page, 'inicio-demo');
    const pines = await pista.locator('strong').allTextContents();
    assert.equal(pines.length, 2);
    const [pinAdmin, pinCajero] = pines;
    assert.equal(pinAdmin, '2389');
    // 8526 is the first administrator's PIN on a new installation.
    assert.notEqual(pinCajero, '8526');

    await entrarConPin(page, pinCajero);
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'Cajero');
    // Leaving the demonstration empties the shop: a cashier is not offered it.
    await page.locator('.barra-demo').getByText('MODO DEMO').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Salir Demo' }).count(), 0);
    await page.getByRole('button', { name: 'Salir', exact: true }).click();

    await entrarConPin(page, pinAdmin);
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'Admin');
    // The demonstration's cash session was opened a week ago and never closed.
    const aviso = page.getByRole('dialog', { name: 'Caja sin cerrar' });
    await aviso.waitFor();
    await aviso.getByRole('button', { name: 'Después' }).click();
    await page.getByRole('button', { name: 'Salir Demo' }).waitFor();
    await page.getByRole('button', { name: 'Salir', exact: true }).click();
  });

  it('la contraseña de otro usuario no entra como el usuario elegido', async () => {
    const { page } = nav;
    await page.getByRole('tab', { name: 'Contraseña' }).click();
    await page.getByLabel('Usuario').selectOption(String(cajero));
    await page.getByPlaceholder('Ingrese su contraseña').fill('clave-admin');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.getByText('Contraseña incorrecta. Verifique que el usuario tiene contraseña configurada en Configuración.').waitFor();
    assert.equal(await ipc(app, 'obtener_sesion_actual'), null);

    await page.getByPlaceholder('Ingrese su contraseña').fill('clave-cajero');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'Cajero');
    assert.deepEqual(nav.errores, []);
  });
});
