// A client terminal's bridge: routed commands go to the server's
// /api/v1/invoke with the terminal token; the server's refusal reaches the
// screen unchanged; a silent server counts as unreachable once the wait runs
// out (10 seconds; this test shortens it, the unit tests of the bridge check
// the 10 seconds).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, iniciarApp } from '../lib/app.mjs';
import { iniciarServidorFalso } from '../lib/servidor_falso.mjs';

const USUARIO_REMOTO = { usuario_id: 7, nombre: 'Cajera Remota', rol: 'CAJERO', permisos: '{}' };

describe('puente en modo cliente contra un servidor falso', () => {
  let app;
  let nav;
  let servidor;
  let respuestaPassword = { body: { ok: false, error: 'Token inválido' } };

  before(async () => {
    servidor = await iniciarServidorFalso((command, args) => {
      switch (command) {
        case 'obtener_sesion_actual':
          return { ok: true, data: null };
        case 'obtener_config':
          return { ok: true, data: { modo_login: 'ambos', nombre_negocio: 'Servidor Central' } };
        case 'listar_usuarios_login':
          return { ok: true, data: [[7, 'Cajera Remota']] };
        case 'es_demo':
          return { ok: true, data: false };
        case 'iniciar_sesion':
          if (args.pin === '2468') return { ok: true, data: USUARIO_REMOTO };
          if (args.pin) return { ok: false, error: 'PIN incorrecto' };
          return respuestaPassword;
        default:
          return { ok: false, error: `Comando no permitido: ${command}` };
      }
    });
    app = await iniciarApp({
      config: { modo_red: 'cliente', servidor_url: servidor.url, servidor_token: 'tok-123' },
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    await servidor?.cerrar();
  });

  it('envía los comandos al servidor con el token y usa su respuesta', async () => {
    const { page } = nav;
    // The page calls only its own back end, which holds the token and sends
    // the calls on: no request of the page names the server's commands route
    // or carries a token.
    const delaPagina = [];
    page.on('request', (r) => delaPagina.push({ url: r.url(), autorizacion: r.headers().authorization }));
    await page.goto(app.url);
    // Settings come from the server: its login mode shows the PIN | password switch.
    await page.getByRole('tab', { name: 'Contraseña' }).waitFor();
    await page.getByRole('tab', { name: 'PIN' }).click();
    await entrarConPin(page, '2468');
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'Cajera Remota');
    await page.getByText('Servidor Central').waitFor();

    const login = servidor.pedidos.find((p) => p.cuerpo?.command === 'iniciar_sesion');
    assert.equal(login.metodo, 'POST');
    assert.equal(login.ruta, '/api/v1/invoke');
    assert.equal(login.autorizacion, 'Bearer tok-123');
    assert.deepEqual(login.cuerpo, { command: 'iniciar_sesion', args: { pin: '2468', password: null, usuarioId: null } });
    // A command without arguments goes on with an empty object.
    const sinArgs = servidor.pedidos.find((p) => p.cuerpo?.command === 'obtener_config');
    assert.deepEqual(sinArgs.cuerpo.args, {});
    assert.ok(delaPagina.length > 0);
    assert.deepEqual(delaPagina.filter((r) => r.autorizacion !== undefined || r.url.includes('/api/v1/invoke')), []);
    // And the settings it reads carry no token.
    const config = await page.evaluate(async () => {
      const k = sessionStorage.getItem('pos-ui-key') ?? '';
      const r = await fetch('/ipc/obtener_config', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Pos-Key': k }, body: '{}' });
      return (await r.json()).data;
    });
    assert.equal(config.servidor_token, undefined);
    assert.equal(config.servidor_token_hash, undefined);
    assert.equal(config.modo_red, 'cliente');
  });

  it('un rechazo del servidor llega a la pantalla con su texto', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await page.getByRole('tab', { name: 'Contraseña' }).click();
    await page.getByPlaceholder('Ingrese su contraseña').fill('secreto1');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.getByTestId('login-mensaje').getByText('Token inválido', { exact: true }).waitFor();
    const pedido = servidor.pedidos.findLast((p) => p.cuerpo?.command === 'iniciar_sesion');
    assert.deepEqual(pedido.cuerpo.args, { pin: '', password: 'secreto1', usuarioId: 7 });

    respuestaPassword = { body: { ok: false, error: '' } };
    await page.getByPlaceholder('Ingrese su contraseña').fill('secreto1');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.getByTestId('login-mensaje').getByText('Error en servidor remoto', { exact: true }).waitFor();
  });

  it('un servidor que no contesta a tiempo cuenta como sin conexión', async () => {
    const { page } = nav;
    await page.evaluate(() => localStorage.setItem('pos.timeoutRemotoMs', '300'));
    respuestaPassword = { sinRespuesta: true };
    await page.getByPlaceholder('Ingrese su contraseña').fill('secreto1');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    const mensaje = page.getByTestId('login-mensaje');
    await mensaje.getByText(/^Sin conexión al servidor\. Tiempo de espera agotado/).waitFor();
    assert.equal(await page.getByTestId('frame').count(), 0);

    // A reply that is not JSON counts as unreachable too, and not as a wait
    // that ran out: the usual wait again, which a loaded machine cannot
    // outrun as it can 300 ms.
    await page.evaluate(() => localStorage.removeItem('pos.timeoutRemotoMs'));
    respuestaPassword = { texto: 'esto no es json' };
    await page.getByPlaceholder('Ingrese su contraseña').fill('secreto1');
    await page.getByRole('button', { name: 'Iniciar Sesión' }).click();
    await page.waitForFunction(() => {
      const t = document.querySelector('[data-testid="login-mensaje"]')?.textContent ?? '';
      return t.startsWith('Sin conexión al servidor. ') && !t.includes('Tiempo de espera');
    });
  });
});
