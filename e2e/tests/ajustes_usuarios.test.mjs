// The users card: a new cashier with a PIN, single permissions given and
// taken away, a PIN change that refuses an empty PIN, a password, and the
// switch of the sign-in mode to password, with which the cashier signs in.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc } from '../lib/app.mjs';

const NOMBRE = 'MARÍA LÓPEZ';

async function permisosDe(app) {
  const u = (await ipc(app, 'listar_usuarios')).find((x) => x.nombre === NOMBRE);
  return JSON.parse(u.permisos);
}

describe('configuración: cajeros, permisos y modo de inicio de sesión', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('crea una cajera con PIN; el campo del PIN solo admite dígitos', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-usuarios');
    await page.getByRole('button', { name: '+ Nuevo' }).click();
    await page.getByLabel('Nombre del cajero').fill(NOMBRE);
    const pin = page.getByLabel('PIN (4-6 dígitos)');
    await pin.pressSequentially('12a3x4');
    assert.equal(await pin.inputValue(), '1234');
    await page.getByRole('button', { name: 'Crear', exact: true }).click();
    await aviso(page, 'Cajero creado');
    await page.getByTestId(`usuario-${NOMBRE}`).waitFor();
  });

  it('da y quita permisos sueltos', async () => {
    const { page } = nav;
    const fila = page.getByTestId(`usuario-${NOMBRE}`);
    // Administrators have no permission editor.
    assert.equal(await page.getByTestId('usuario-ADMINISTRADOR').getByRole('button', { name: 'Permisos' }).count(), 0);

    await fila.getByRole('button', { name: 'Permisos' }).click();
    await fila.getByText(`Permisos de ${NOMBRE}`).waitFor();
    await fila.getByLabel('Ver reportes').check();
    await fila.getByLabel('Gestionar clientes').check();
    await fila.getByLabel('Reimprimir comandas a cocina').check();
    await capturaLimpia(page, 'ajustes-permisos');
    await fila.getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Permisos actualizados');
    assert.deepEqual(await permisosDe(app), { ver_reportes: true, gestionar_clientes: true, imprime_comandas: true });

    await fila.getByRole('button', { name: 'Permisos' }).click();
    assert.equal(await fila.getByLabel('Ver reportes').isChecked(), true);
    await fila.getByLabel('Ver reportes').uncheck();
    await fila.getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Permisos actualizados');
    // Taken away is kept as false, not dropped.
    assert.deepEqual(await permisosDe(app), { ver_reportes: false, gestionar_clientes: true, imprime_comandas: true });
  });

  it('un PIN vacío se rechaza con un texto claro; uno válido se guarda', async () => {
    const { page } = nav;
    const fila = page.getByTestId(`usuario-${NOMBRE}`);
    await fila.getByRole('button', { name: 'PIN', exact: true }).click();
    await fila.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso(page, 'Error: El PIN debe tener 4 a 6 dígitos numéricos');
    assert.equal(await page.getByTestId('toast').filter({ hasText: 'PIN actualizado' }).count(), 0);

    await fila.getByLabel('Nuevo PIN').pressSequentially('4321');
    await fila.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso(page, 'PIN actualizado');
  });

  it('con contraseña y modo «Solo Contraseña» la cajera inicia sesión', async () => {
    const { page } = nav;
    const fila = page.getByTestId(`usuario-${NOMBRE}`);
    await fila.getByRole('button', { name: 'Contraseña' }).click();
    await fila.getByLabel('Nueva contraseña').fill('cajera2026');
    await fila.getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Contraseña actualizada');

    await page.getByLabel('Modo de inicio de sesión').selectOption('password');
    await aviso(page, 'Modo de inicio de sesión actualizado');
    assert.equal((await ipc(app, 'obtener_config')).modo_login, 'password');
    await mostrarTarjeta(page, 'cfg-usuarios');
    await capturaLimpia(page, 'ajustes-cajeros');

    await page.getByTitle('Cerrar Sesión').click();
    await page.getByLabel('Usuario').selectOption({ label: NOMBRE });
    await page.getByLabel('Contraseña').fill('cajera2026');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), NOMBRE);
    // The permissions given show in the side bar; the one taken away does not.
    await page.locator('nav.sidebar').getByRole('link', { name: 'Clientes', exact: true }).waitFor();
    assert.equal(await page.locator('nav.sidebar').getByRole('link', { name: 'Reportes', exact: true }).count(), 0);
    // Settings stay closed to a cashier.
    await page.goto(`${app.base}/config`);
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('configuracion').count(), 0);
    assert.deepEqual(nav.errores, []);
  });
});
