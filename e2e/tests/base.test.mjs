// The page comes from the real executable, reaches the back end through the
// bridge, and nobody else may call the bridge.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, iniciarApp, ipcRaw } from '../lib/app.mjs';

describe('página servida por el ejecutable', () => {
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

  it('carga la aplicación y muestra una respuesta del back end', async () => {
    const { page } = nav;
    await page.goto(app.url);
    assert.equal(await page.title(), 'Zarquentovila Punto de Venta');
    await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
    // The user list of the password form is the answer of listar_usuarios_login.
    await page.getByRole('button', { name: 'Iniciar con usuario y contraseña' }).click();
    const opciones = await page.locator('select option').allTextContents();
    assert.deepEqual(opciones, ['ADMINISTRADOR']);
    // The key left the address bar once stored.
    assert.equal(new URL(page.url()).hash, '');
    assert.deepEqual(nav.errores, []);
  });

  it('cualquier ruta desconocida responde la página', async () => {
    for (const ruta of ['/', '/caja', '/pos', '/no/existe']) {
      const res = await fetch(app.base + ruta);
      assert.equal(res.status, 200, ruta);
      assert.match(await res.text(), /<div id="root"><\/div>/, ruta);
    }
  });
});

describe('puente de comandos', () => {
  let app;
  before(async () => {
    app = await iniciarApp();
  });
  after(async () => app?.detener());

  it('rechaza llamadas sin la clave o desde otro origen', async () => {
    const origen = app.base;
    const casos = [
      { que: 'sin clave', headers: {} },
      { que: 'clave ajena', headers: { 'X-Pos-Key': '0'.repeat(32) } },
      { que: 'origen ajeno', headers: { 'X-Pos-Key': app.key, Origin: 'http://evil.example' } },
      { que: 'otro puerto local', headers: { 'X-Pos-Key': app.key, Origin: 'http://127.0.0.1:1' } },
    ];
    for (const c of casos) {
      const r = await ipcRaw(app, 'obtener_config', {}, c.headers);
      assert.equal(r.status, 403, c.que);
      assert.deepEqual(r.body, { ok: false, error: 'Acceso denegado' }, c.que);
    }
    const bien = await ipcRaw(app, 'obtener_config', {}, { 'X-Pos-Key': app.key, Origin: origen });
    assert.equal(bien.status, 200);
    assert.equal(bien.body.ok, true);
  });

  it('devuelve el texto de error del comando sin cambios, con su tipo', async () => {
    const r = await ipcRaw(app, 'iniciar_sesion', { pin: '0000', password: null, usuarioId: null });
    assert.deepEqual(r.body, { ok: false, error: 'PIN incorrecto', tipo: 'invalido' });
    const nada = await ipcRaw(app, 'no_existe');
    assert.deepEqual(nada.body, { ok: false, error: 'Command no_existe not found', tipo: 'no_encontrado' });
    const sinSesion = await ipcRaw(app, 'abrir_caja', { montoInicial: 5 });
    assert.equal(sinSesion.status, 200);
    assert.deepEqual(sinSesion.body, { ok: false, error: 'Debe iniciar sesión para abrir la caja', tipo: 'sin_sesion' });
  });
});
