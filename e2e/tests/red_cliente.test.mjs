// Two tills on one shop's network: a server and a client terminal. The client
// sells through the server; with the server stopped it keeps selling into its
// queue; when the server is back the queued sale reaches it once and the
// badge clears. The network settings card of both sides.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, iniciarApp, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, campoBusqueda, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-0123456789';

function puertoLibre() {
  return new Promise((res, rej) => {
    const s = createServer();
    s.once('error', rej);
    s.listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => res(p));
    });
  });
}

const TERMINAL = '0123456789abcdef0123456789abcdef';

describe('dos cajas en red: servidor y cliente', () => {
  let servidor;
  let cliente;
  let nav;
  let puerto;
  const argsServidor = () => ['--lan-port', String(puerto), '--lan-token', TOKEN];

  before(async () => {
    puerto = await puertoLibre();
    servidor = await iniciarApp({ args: argsServidor() });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await ipc(servidor, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    await crearProducto(servidor, { nombre: 'CAFE MOLIDO', codigo: 'CAF01', codigo_barras: '7861111100001', precio_venta: 2.5, stock_actual: 30 });
    await ipc(servidor, 'cerrar_sesion');
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  async function vender(page) {
    await escanear(page, '7861111100001');
    await lineaDe(page, 'CAFE MOLIDO').waitFor();
    await page.keyboard.press('F8');
  }

  it('el cliente inicia sesión y vende contra el servidor', async () => {
    const { page } = nav;
    await page.goto(cliente.url);
    await page.evaluate((id) => {
      localStorage.setItem('pos.pingMs', '300');
      localStorage.setItem('pos.timeoutRemotoMs', '1500');
      localStorage.setItem('pos.terminalId', id);
    }, TERMINAL);
    await page.goto(cliente.url);
    await entrarConPin(page, PIN_ADMIN);
    await page.getByTestId('frame').waitFor();
    // The till sells into a drawer of its own, which it opens on the server.
    const comoLaCaja = (command, args) =>
      fetch(`http://127.0.0.1:${puerto}/api/v1/invoke`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${TOKEN}`, 'X-Pos-Terminal': TERMINAL },
        body: JSON.stringify({ command, args }),
      }).then((r) => r.json());
    const sesion = await comoLaCaja('obtener_sesion_actual', {});
    if (!sesion.data) assert.equal((await comoLaCaja('iniciar_sesion', { pin: PIN_ADMIN })).ok, true);
    const apertura = await comoLaCaja('abrir_caja', { montoInicial: 0 });
    assert.equal(apertura.ok, true, JSON.stringify(apertura));
    await page.goto(`${cliente.base}/pos`);
    await page.locator('.pv-tile').first().waitFor();
    await vender(page);
    await page.getByTestId('venta-completada').waitFor();
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.length, 1);
    // The server's window was not signed in by the terminal.
    assert.equal(await ipc(servidor, 'obtener_sesion_actual'), null);
    // The client keeps a block of sales-note numbers from the server.
    const bloque = await ipc(cliente, 'estado_secuenciales_offline', { tipoDocumento: 'NOTA_VENTA' });
    assert.equal(bloque.restantes, 50);
  });

  it('sin servidor la venta queda en cola y al volver llega una sola vez', async () => {
    const { page } = nav;
    await page.keyboard.press('F10');
    await campoBusqueda(page).waitFor();
    await servidor.detener({ conservarDatos: true });
    await vender(page);
    await page.getByTestId('toast').filter({ hasText: 'Venta guardada sin conexión' }).first().waitFor();
    await page.getByTestId('badge-offline').filter({ hasText: 'MODO OFFLINE (1 pendiente)' }).waitFor();
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 1);

    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await page.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.length, 2);
    assert.equal(new Set(ventas.map((v) => v.numero)).size, 2);
  });

  it('la tarjeta de red del cliente prueba la conexión con su servidor', async () => {
    const { page } = nav;
    await page.goto(`${cliente.base}/config`);
    await page.getByRole('heading', { name: 'Red y Multi-Terminal' }).waitFor();
    assert.equal(await page.getByRole('radio', { name: /^Cliente/ }).isChecked(), true);
    assert.equal(await page.getByLabel('Dirección del servidor:').inputValue(), `http://127.0.0.1:${puerto}`);
    await page.getByRole('button', { name: 'Probar conexión' }).click();
    await page.getByTestId('prueba-red').filter({ hasText: 'Conexión exitosa' }).waitFor();
    await page.getByLabel('Token del servidor:').fill('');
    await page.getByRole('button', { name: 'Guardar red' }).click();
    await page.getByTestId('toast').filter({ hasText: 'Escriba el token que muestra el equipo servidor' }).first().waitFor();
  });
});

describe('tarjeta de red del servidor', () => {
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

  it('genera un token que se muestra una vez y se guarda solo su huella', async () => {
    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, PIN_ADMIN);
    await page.getByTestId('frame').waitFor();
    await page.goto(`${app.base}/config`);
    await page.getByRole('radio', { name: /^Servidor/ }).check();
    await page.getByRole('button', { name: 'Generar token' }).click();
    const texto = await page.getByTestId('token-nuevo').locator('code').textContent();
    assert.match(texto, /^[0-9a-z]{32}$/);
    await page.getByRole('button', { name: 'Guardar red' }).click();
    await page.getByTestId('toast').filter({ hasText: 'Reinicie la aplicación' }).first().waitFor();
    const config = await ipc(app, 'obtener_config');
    assert.equal(config.modo_red, 'servidor');
    assert.ok(!JSON.stringify(config).includes(texto));
  });
});
