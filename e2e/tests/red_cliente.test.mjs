// Two tills on one shop's network: a server and a client terminal. A cashier
// signs in at the client's own screen and opens the client's drawer there;
// the client sells through the server, under its own terminal, user and
// drawer; a price change approved with an administrator's PIN at the client
// is checked by the server; with the server stopped it keeps selling into its
// queue; when the server is back the queued sale reaches it once and the
// badge clears. The network settings card of both sides.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, campoBusqueda, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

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

const PIN_CAJERA = '1357';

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
    // A cashier who may neither change prices nor give discounts.
    await ipc(servidor, 'crear_usuario', { usuario: { nombre: 'CAJERA ANA', pin: PIN_CAJERA, rol: 'CAJERO', permisos: null } });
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

  // What the server answers the till for a command, sent as the till's page
  // sends it: through the till's own back end, which holds the token and the
  // secret of its session.
  const comoLaCaja = async (command, args) => (await ipc(cliente, 'enviar_al_servidor', { comando: command, args })).cuerpo;

  it('la cajera entra y abre la caja desde la pantalla del cliente, y la venta queda con su terminal, usuario y caja', async () => {
    const { page } = nav;
    // The owner lets the till in: an administrator signs in at it once (a
    // till its server does not know reserves no numbers).
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    assert.equal((await comoLaCaja('cerrar_sesion', {})).ok, true);
    await entrarEnLaCajaDeRed(page, cliente, PIN_CAJERA);
    // The sign-in reached the server as this till's session, and only its.
    const sesion = await comoLaCaja('obtener_sesion_actual', {});
    assert.equal(sesion.data?.nombre, 'CAJERA ANA', JSON.stringify(sesion));
    assert.equal(await ipc(servidor, 'obtener_sesion_actual'), null);
    assert.equal(await ipc(cliente, 'obtener_sesion_actual'), null);
    // Another window of the same till (a browser with nothing stored) is the
    // same terminal for the server: it opens signed in as the cashier.
    const otra = await abrirNavegador();
    try {
      await otra.page.goto(cliente.url);
      await otra.page.getByTestId('frame').waitFor();
    } finally {
      await otra.cerrar();
    }

    // The till has no drawer yet: it opens its own from its cash screen.
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('15');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
    const caja = (await comoLaCaja('obtener_caja_abierta', {})).data;
    assert.equal(caja?.usuario, 'CAJERA ANA', JSON.stringify(caja));
    assert.equal(caja.monto_inicial, 15);
    // The server's own window has its own drawer, not the till's.
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    assert.notEqual((await ipc(servidor, 'obtener_caja_abierta'))?.id, caja.id);

    await page.goto(`${cliente.base}/pos`);
    await page.locator('.pv-tile').first().waitFor();
    await vender(page);
    await page.getByTestId('venta-completada').waitFor();
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.length, 1);
    assert.equal(ventas[0].caja_id, caja.id);
    const { cajeros } = await ipc(servidor, 'reporte_ventas_por_cajero', { fechaDesde: null, fechaHasta: null });
    assert.deepEqual(
      cajeros.map((c) => [c.cajero, c.num_ventas]),
      [['CAJERA ANA', 1]],
    );
    await ipc(servidor, 'cerrar_sesion');
    // The cash part counts in the till's drawer only.
    assert.equal((await comoLaCaja('obtener_caja_abierta', {})).data.monto_esperado, 17.5);
    // The client keeps a block of sales-note numbers from the server, its
    // copy past the sale the server numbered from it.
    const bloque = await ipc(cliente, 'estado_secuenciales_offline', { tipoDocumento: 'NOTA_VENTA' });
    assert.equal(bloque.restantes, 49);
  });

  it('un cambio de precio con el PIN del administrador lo verifica el servidor', async () => {
    const { page } = nav;
    await page.keyboard.press('F10');
    await campoBusqueda(page).waitFor();
    await escanear(page, '7861111100001');
    const linea = lineaDe(page, 'CAFE MOLIDO');
    await linea.waitFor();
    const precioLinea = linea.getByTitle('Haga clic para cambiar precio o lista de precios');
    await precioLinea.click();
    const pin = page.getByRole('dialog', { name: 'PIN de Administrador' });
    // The cashier's own PIN is not an administrator's on the server.
    await pin.getByLabel('PIN de administrador').fill(PIN_CAJERA);
    await pin.getByRole('button', { name: 'Confirmar' }).click();
    await pin.getByText('PIN incorrecto').waitFor();
    await pin.getByLabel('PIN de administrador').fill(PIN_ADMIN);
    await pin.getByLabel('PIN de administrador').press('Enter');
    const precio = page.getByRole('dialog', { name: '💰 Cambiar precio · CAFE MOLIDO' });
    await precio.getByLabel('Precio manual').fill('2.2');
    await precio.getByRole('button', { name: 'Aplicar' }).click();
    assert.equal(await precioLinea.textContent(), '$2.20');
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.length, 2);
    assert.deepEqual(
      ventas.map((v) => v.total).sort(),
      [2.2, 2.5],
    );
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
    assert.equal(ventas.length, 3);
    assert.equal(new Set(ventas.map((v) => v.numero)).size, 3);
  });

  it('una venta con un precio aprobado por el administrador que queda en cola llega con su precio', async () => {
    const { page } = nav;
    await page.keyboard.press('F10');
    await campoBusqueda(page).waitFor();
    await escanear(page, '7861111100001');
    const linea = lineaDe(page, 'CAFE MOLIDO');
    await linea.waitFor();
    const precioLinea = linea.getByTitle('Haga clic para cambiar precio o lista de precios');
    await precioLinea.click();
    const pin = page.getByRole('dialog', { name: 'PIN de Administrador' });
    await pin.getByLabel('PIN de administrador').fill(PIN_ADMIN);
    await pin.getByLabel('PIN de administrador').press('Enter');
    const precio = page.getByRole('dialog', { name: '💰 Cambiar precio · CAFE MOLIDO' });
    await precio.getByLabel('Precio manual').fill('2.3');
    await precio.getByRole('button', { name: 'Aplicar' }).click();
    assert.equal(await precioLinea.textContent(), '$2.30');

    // The server goes away before the sale is charged: the sale waits with
    // the approval, and the server checks it when the sale arrives.
    await servidor.detener({ conservarDatos: true });
    await page.keyboard.press('F8');
    await page.getByTestId('badge-offline').filter({ hasText: 'MODO OFFLINE (1 pendiente)' }).waitFor();
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 1);
    // Without the server no PIN can be checked, and the dialog says so.
    await campoBusqueda(page).waitFor();
    await escanear(page, '7861111100001');
    await linea.waitFor();
    await precioLinea.click();
    await pin.getByLabel('PIN de administrador').fill(PIN_ADMIN);
    await pin.getByRole('button', { name: 'Confirmar' }).click();
    await pin.getByText('Sin conexión con el servidor: el PIN no se puede verificar ahora.', { exact: false }).waitFor();
    await pin.getByRole('button', { name: 'Cancelar' }).click();
    await page.getByRole('button', { name: 'Eliminar CAFE MOLIDO' }).click();
    await linea.waitFor({ state: 'detached' });
    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await page.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.length, 4);
    assert.deepEqual(
      ventas.map((v) => v.total).sort(),
      [2.2, 2.3, 2.5, 2.5],
    );
  });

  it('la pantalla de caja del cliente muestra su caja del servidor', async () => {
    const { page } = nav;
    // Four cash sales of the till: its drawer on the server, not the till's own empty copy.
    await page.goto(`${cliente.base}/caja`);
    const desglose = page.getByTestId('desglose-caja');
    await desglose.getByText('Ventas EFECTIVO (4 ventas en esta sesión):').waitFor();
    await desglose.getByText('+$9.50').waitFor();
    // Its cash history is the server's: the till's drawer is there.
    await page.getByRole('button', { name: '📊 Historial caja' }).click();
    await page.getByTestId('historial-sesiones').getByRole('cell', { name: 'CAJERA ANA', exact: true }).first().waitFor();
    await page.keyboard.press('Escape');
  });

  it('la tarjeta de red del cliente prueba la conexión con su servidor', async () => {
    const { page } = nav;
    // The settings are an administrator's: the cashier signs out, the
    // administrator signs in at the till.
    assert.equal((await comoLaCaja('cerrar_sesion', {})).ok, true);
    await page.goto(cliente.url);
    await entrarConPin(page, PIN_ADMIN);
    await page.getByTestId('frame').waitFor();
    await page.goto(`${cliente.base}/config`);
    await page.getByRole('heading', { name: 'Red y Multi-Terminal' }).waitFor();
    // The card shows the stored settings once it has read them.
    await esperarIgual(() => page.getByRole('radio', { name: /^Cliente/ }).isChecked(), true);
    await esperarIgual(() => page.getByLabel('Dirección del servidor:').inputValue(), `http://127.0.0.1:${puerto}`);
    await page.getByRole('button', { name: 'Probar conexión' }).click();
    await page.getByTestId('prueba-red').filter({ hasText: 'Conexión exitosa' }).waitFor();
    // The token is never shown back: the field starts empty, says a token is
    // saved, and saving it empty keeps that token.
    assert.equal(await page.getByLabel('Token del servidor:').inputValue(), '');
    await esperarIgual(() => page.getByLabel('Token del servidor:').getAttribute('placeholder'), 'Token guardado (déjelo vacío para conservarlo)');
    await page.getByRole('button', { name: 'Guardar red' }).click();
    await page.getByTestId('toast').filter({ hasText: 'Configuración de red guardada' }).first().waitFor();
    assert.equal((await ipc(cliente, 'estado_tokens_red')).token_de_cliente, true);
    assert.equal((await comoLaCaja('obtener_sesion_actual', {})).data?.rol, 'ADMIN');
  });

  it('el inventario del cliente es el del servidor', async () => {
    const { page } = nav;
    await page.goto(`${cliente.base}/inventario`);
    // The product and its movements live on the server; the till's own database has none.
    const resumen = (await comoLaCaja('resumen_inventario', {})).data;
    assert.ok(resumen.total_productos > 0, JSON.stringify(resumen));
    await esperarIgual(() => page.getByTestId('cifra-productos').textContent(), String(resumen.total_productos));
    await page.getByTestId('tabla-kardex').getByText('CAFE MOLIDO').first().waitFor();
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

  it('deja escoger el modo solo cuando leyó los ajustes guardados', async () => {
    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, PIN_ADMIN);
    await page.getByTestId('frame').waitFor();
    // The card's own reading of this machine's settings is held back: the
    // one asked once the settings screen is drawn (the screen's own comes first).
    const retenidas = [];
    await page.route('**/ipc/obtener_config', async (r) => {
      if (await page.getByTestId('configuracion').count()) retenidas.push(r);
      else await r.continue();
    });
    await page.getByRole('link', { name: 'Configuración', exact: true }).click();
    const servidor = page.getByRole('radio', { name: /^Servidor/ });
    await servidor.waitFor();
    await esperarIgual(() => retenidas.length > 0, true);
    assert.equal(await servidor.isDisabled(), true);
    assert.equal(await page.getByRole('button', { name: 'Guardar red' }).isDisabled(), true);
    for (const r of retenidas) await r.continue();
    await page.unroute('**/ipc/obtener_config');
    await page.getByRole('radio', { name: 'Solo este equipo', checked: true }).waitFor();
    await servidor.check();
    await page.getByRole('button', { name: 'Generar token' }).click();
    await page.getByTestId('token-nuevo').locator('code').waitFor();
  });

  it('genera un token que se muestra una vez y se guarda solo su huella', async () => {
    const { page } = nav;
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
