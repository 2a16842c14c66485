// Signing in with the PIN, the frame, its tabs and keys, and signing out.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin, esperarIgual, esperarQuieta, iniciarApp, ipc } from '../lib/app.mjs';

async function textosMenu(page) {
  return (await page.locator('nav.sidebar a.sb-item').evaluateAll((l) => l.map((a) => a.getAttribute('aria-label'))));
}

async function pestanas(page) {
  return page.locator('.tabbar .tab-titulo').allTextContents();
}

describe('inicio de sesión con PIN y marco de la aplicación', () => {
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

  it('avisa de un PIN corto o incorrecto y no entra', async () => {
    const { page } = nav;
    await page.goto(app.url);
    await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
    await captura(page, 'inicio-sesion');

    for (const d of '123') await page.keyboard.press(d);
    assert.equal(await page.locator('.pin-punto.lleno').count(), 3);
    await page.keyboard.press('Enter');
    await page.getByText('Ingrese al menos 4 dígitos').waitFor();

    await page.keyboard.press('4');
    assert.equal(await page.getByTestId('login-mensaje').textContent(), '');
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByText('PIN incorrecto').waitFor();
    assert.equal(await page.locator('.pin-punto.lleno').count(), 0);

    // Another refusal of the back end is shown as it says it, not as a wrong PIN.
    await ipc(app, 'guardar_config', { configs: { modo_login: 'ambos' } });
    for (const d of '9999') await page.keyboard.press(d);
    await page.keyboard.press('Enter');
    await esperarIgual(() => page.getByTestId('login-mensaje').textContent(), 'Credenciales incorrectas');
    await ipc(app, 'guardar_config', { configs: { modo_login: 'pin' } });
  });

  it('entra con el PIN del administrador y muestra el marco', async () => {
    const { page } = nav;
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'ADMINISTRADOR');
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Inicio');
    await page.getByText('v2.6.33').waitFor();
    await page.getByTestId('dashboard').waitFor();
    await captura(page, 'marco');
    assert.deepEqual(nav.errores, []);
  });

  it('abre, cambia y cierra pestañas', async () => {
    const { page } = nav;
    await page.getByRole('link', { name: 'Venta', exact: true }).click();
    await page.waitForURL(/\/pos$/);
    await page.getByRole('link', { name: 'Ventas', exact: true }).click();
    await page.waitForURL(/\/ventas$/);
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta', 'Ventas']);
    await esperarIgual(() => page.locator('.tab.activa .tab-titulo').textContent(), 'Ventas');
    await page.getByRole('button', { name: 'Expandir menú' }).click();
    await page.getByText('PRINCIPAL', { exact: true }).waitFor();
    await captura(page, 'marco-pestanas');
    await page.getByRole('button', { name: 'Colapsar menú' }).click();

    // A screen whose tab exists only switches to it.
    await page.keyboard.press('F1');
    await page.waitForURL(/\/pos$/);
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta', 'Ventas']);
    await esperarIgual(() => page.locator('.tab.activa .tab-titulo').textContent(), 'Venta');
    await page.locator('[data-panel="/pos"]').getByText('Punto de Venta', { exact: true }).waitFor();

    // Closing a tab that is not active leaves the active one.
    await page.locator('.tab[data-path="/ventas"] .tab-cerrar').click();
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta']);
    await esperarIgual(() => page.locator('.tab.activa .tab-titulo').textContent(), 'Venta');

    // Closing the active tab lands on home.
    await page.getByRole('link', { name: 'Cobrar', exact: true }).click();
    await page.waitForURL(/\/cuentas$/);
    await page.locator('.tab[data-path="/cuentas"] .tab-cerrar').click();
    await page.waitForURL((u) => new URL(u).pathname === '/');
    await esperarIgual(() => page.locator('.tab.activa').getAttribute('data-path'), '/');
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta']);
  });

  it('con 8 pestañas abiertas la siguiente reemplaza la última que no está activa', async () => {
    const { page } = nav;
    for (const ruta of ['/caja', '/ventas', '/cuentas', '/productos', '/clientes', '/inventario']) {
      await page.goto(`${app.base}${ruta}`);
      await page.locator(`.tab.activa[data-path="${ruta}"]`).waitFor();
    }
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta', 'Caja', 'Ventas', 'Cobrar', 'Productos', 'Clientes', 'Inventario']);
    await page.getByRole('link', { name: 'Compras', exact: true }).click();
    await page.locator('.tab.activa[data-path="/compras"]').waitFor();
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta', 'Caja', 'Ventas', 'Cobrar', 'Productos', 'Compras', 'Inventario']);
    for (const ruta of ['/caja', '/ventas', '/cuentas', '/productos', '/compras', '/inventario', '/pos']) {
      await page.locator(`.tab[data-path="${ruta}"] .tab-cerrar`).click();
    }
    // Home alone: no tab bar.
    await esperarIgual(() => pestanas(page), []);
    assert.equal(await page.locator('.tab-panel:not([hidden])').getAttribute('data-panel'), '/');
    await page.getByRole('link', { name: 'Venta', exact: true }).click();
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta']);
  });

  it('al recargar en una ruta sigue en la aplicación y en esa pantalla', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/pos`);
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Venta');
    await esperarIgual(() => page.locator('.tab.activa').getAttribute('data-path'), '/pos');
    await esperarIgual(() => pestanas(page), ['Inicio', 'Venta']);

    await page.goto(`${app.base}/caja`);
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Caja');
    await page.locator('[data-panel="/caja"]').getByRole('heading', { name: 'Caja', exact: true }).waitFor();
  });

  it('las teclas F llevan a su pantalla y la lista de atajos se abre', async () => {
    const { page } = nav;
    await page.keyboard.press('F4');
    await page.waitForURL(/\/ventas$/);
    await page.keyboard.press('Shift+F1');
    assert.match(page.url(), /\/ventas$/);
    await page.getByRole('button', { name: 'Atajos de Teclado' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Atajos de Teclado' });
    await dialogo.getByText('Agregar primer resultado / Cobrar').waitFor();
    await dialogo.getByRole('button', { name: 'Cerrar' }).click();
    assert.equal(await dialogo.count(), 0);
  });

  it('cierra la sesión con Salir', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
    assert.equal(await ipc(app, 'obtener_sesion_actual'), null);
  });
});

describe('acceso según el rol', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({ config: { modulo_series_activo: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Carla', pin: '4455', rol: 'CAJERO', permisos: '{}' } });
    await ipc(app, 'crear_usuario', {
      usuario: { nombre: 'Rita', pin: '6677', rol: 'CAJERO', permisos: '{"ver_reportes":true,"gestionar_gastos":false}' },
    });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('un cajero sin permisos ve solo sus entradas y no abre configuración', async () => {
    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, '4455');
    await page.getByTestId('frame').waitFor();
    assert.deepEqual(await textosMenu(page), ['Inicio', 'Venta', 'Ventas', 'Cobrar', 'Mesas', 'Cocina']);
    assert.equal(await page.getByRole('link', { name: 'Configuración' }).count(), 0);
    await page.getByRole('link', { name: 'Caja' }).waitFor();

    await page.keyboard.press('F2');
    assert.equal(new URL(page.url()).pathname, '/');

    await page.goto(`${app.base}/config`);
    await page.getByTestId('frame').waitFor();
    await page.waitForURL((u) => new URL(u).pathname === '/');
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Inicio');
  });

  it('los permisos del usuario muestran sus entradas', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await entrarConPin(page, '6677');
    await page.getByTestId('frame').waitFor();
    assert.deepEqual(await textosMenu(page), ['Inicio', 'Venta', 'Ventas', 'Cobrar', 'Mesas', 'Cocina', 'Reportes']);
    await page.goto(`${app.base}/reportes`);
    await page.locator('.tab.activa[data-path="/reportes"]').waitFor();
    await page.getByRole('button', { name: 'Salir' }).click();
    await entrarConPin(page, '4455');
    await page.getByTestId('frame').waitFor();
  });

  it('cada usuario encuentra sus propias pestañas', async () => {
    const { page } = nav;
    await page.getByRole('link', { name: 'Cocina', exact: true }).click();
    await page.waitForURL(/\/cocina$/);
    await esperarIgual(() => pestanas(page), ['Inicio', 'Cocina']);
    await page.getByRole('button', { name: 'Salir' }).click();

    // The administrator starts on the screen the window showed, in tabs of their own.
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    await page.getByRole('link', { name: 'Series', exact: true }).waitFor();
    await esperarIgual(() => pestanas(page), ['Inicio', 'Cocina']);
    await page.getByRole('link', { name: 'Productos', exact: true }).click();
    await page.waitForURL(/\/productos$/);
    await esperarIgual(() => pestanas(page), ['Inicio', 'Cocina', 'Productos']);
    await page.getByRole('button', { name: 'Salir' }).click();

    // The cashier may not open /productos: home, and the cashier's own tabs.
    await entrarConPin(page, '4455');
    await page.getByTestId('frame').waitFor();
    await page.waitForURL((u) => new URL(u).pathname === '/');
    await esperarIgual(() => pestanas(page), ['Inicio', 'Cocina']);
    await page.getByRole('button', { name: 'Salir' }).click();

    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    await esperarIgual(() => pestanas(page), ['Inicio', 'Cocina', 'Productos']);
  });
});

// The page offers and opens only what the back end grants: the list of
// effective permissions in the sign-in reply decides, not the role's name.
describe('acceso de un técnico según lo que concede el back end', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({
      config: { modulo_series_activo: '1', modulo_caducidad: '1', modulo_servicio_tecnico: '1' },
    });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Tito', pin: '7788', rol: 'TECNICO', permisos: '{}' } });
    await ipc(app, 'crear_usuario', {
      usuario: { nombre: 'Tania', pin: '7799', rol: 'TECNICO', permisos: '{"ver_servicio_tecnico":true}' },
    });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('un técnico sin permisos concedidos no ve ni abre el servicio técnico', async () => {
    const sesion = await ipc(app, 'iniciar_sesion', { pin: '7788', password: null, usuarioId: null });
    assert.deepEqual(sesion.permisos_efectivos, []);
    await ipc(app, 'cerrar_sesion');

    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, '7788');
    await page.getByTestId('frame').waitFor();
    assert.deepEqual(await textosMenu(page), ['Inicio', 'Venta', 'Ventas', 'Cobrar', 'Mesas', 'Cocina']);

    await page.goto(`${app.base}/servicio-tecnico`);
    await page.getByTestId('frame').waitFor();
    await page.waitForURL((u) => new URL(u).pathname === '/');
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Inicio');
    assert.equal(await page.locator('.tab[data-path="/servicio-tecnico"]').count(), 0);

    // F6 is not skipped for a technician: it goes to the settings, and the
    // access rule sends the window back home at once.
    const pasos = await page.evaluate(() => history.length);
    await page.keyboard.press('F6');
    // The key's step to the settings is in the window's history once it is handled.
    await page.waitForFunction((antes) => history.length > antes, pasos);
    await esperarQuieta(page);
    assert.equal(new URL(page.url()).pathname, '/');
    assert.equal(await page.locator('.tab[data-path="/config"]').count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('con el permiso concedido lo ve y lo abre', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await entrarConPin(page, '7799');
    await page.getByTestId('frame').waitFor();
    assert.deepEqual(await textosMenu(page), ['Inicio', 'Venta', 'Ventas', 'Cobrar', 'Servicio', 'Mesas', 'Cocina']);
    await page.getByRole('link', { name: 'Servicio', exact: true }).click();
    await page.locator('.tab.activa[data-path="/servicio-tecnico"]').waitFor();
    assert.equal(await page.getByTestId('titulo-pantalla').textContent(), 'Servicio');
  });

  it('el administrador ve todas las entradas con los módulos activos', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    assert.deepEqual(await textosMenu(page), [
      'Inicio',
      'Venta',
      'Ventas',
      'Cobrar',
      'Notas de Entrega',
      'Productos',
      'Clientes',
      'Inventario',
      'Series',
      'Caducidad',
      'Compras',
      'Pagar',
      'Bancos',
      'Gastos',
      'Servicio',
      'Mesas',
      'Cocina',
      'Documentos SRI',
      'Reportes',
    ]);
    await page.getByRole('link', { name: 'Configuración' }).waitFor();
  });
});
