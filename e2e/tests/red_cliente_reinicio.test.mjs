// A client till offers only what it does (its back end says what it refuses,
// and its screens follow), tells after a restart whether the sale it sent
// just before dying was registered, and, restarted while its server is
// away, keeps the session its server holds for it and goes on selling.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, campoBusqueda, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-caja-reinicio-7';

describe('una caja cliente que se reinicia', () => {
  let servidor;
  let cliente;
  let nav;
  let puerto;
  let puertoUi;
  let argsCliente;
  const argsServidor = () => ['--lan-port', String(puerto), '--lan-token', TOKEN];
  // The till starts again on its own data folder and window port.
  const reiniciarCaja = async () => {
    cliente = await iniciarApp({ args: argsCliente, dataDir: cliente.dataDir, uiPuerto: puertoUi });
  };
  // The last operation the till's back end keeps, read from its offline database.
  const ultimaOperacion = () =>
    execFileSync('sqlite3', [join(cliente.dataDir, 'offline.db'), "SELECT value FROM cache_config WHERE key = 'ultima_operacion'"])
      .toString()
      .trim();

  before(async () => {
    puerto = await puertoLibre();
    puertoUi = await puertoLibre();
    servidor = await iniciarApp({ args: argsServidor() });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await crearProducto(servidor, { nombre: 'AZUCAR BLANCA', codigo: 'AZU01', codigo_barras: '7862222200001', precio_venta: 2, stock_actual: 80 });
    argsCliente = ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN];
    cliente = await iniciarApp({
      args: argsCliente,
      config: { terminal_establecimiento: '001', terminal_punto_emision: '002' },
      uiPuerto: puertoUi,
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  it('no ofrece lo que se hace en la caja principal, y la venta sí', async () => {
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    const menu = page.getByRole('navigation', { name: 'Menú principal' });
    await menu.locator('a[href="/pos"]').waitFor();
    for (const ruta of ['/contabilidad', '/cuentas', '/guias', '/series', '/caducidad', '/pagar', '/movimientos-bancarios']) {
      assert.equal(await menu.locator(`a[href="${ruta}"]`).count(), 0, ruta);
    }
    // Nor by its address: the till goes back to its home screen.
    await page.goto(`${cliente.base}/contabilidad`);
    await page.waitForURL(`${cliente.base}/`);
    // The sale screen offers no draft, quotation, delivery note or recent documents, which the server keeps.
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('30');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
    await page.goto(`${cliente.base}/pos`);
    await campoBusqueda(page).waitFor();
    for (const boton of ['📝 Borrador', '📄 Cotización', '🚚 Nota Entrega', '🕘 Recientes']) {
      assert.equal(await page.getByRole('button', { name: boton }).count(), 0, boton);
    }
    await escanear(page, '7862222200001');
    await lineaDe(page, 'AZUCAR BLANCA').waitFor();
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    assert.equal((await ventasDelDia(servidor)).length, 1);
  });

  it('muerta tras enviar una venta y antes de la respuesta, al volver dice que quedó registrada y con qué número', async () => {
    const { page } = nav;
    // A long wait for the server, so the page does not give up on the sale first.
    await page.evaluate(() => localStorage.setItem('pos.timeoutRemotoMs', '60000'));
    await page.goto(`${cliente.base}/pos`);
    await campoBusqueda(page).waitFor();
    await escanear(page, '7862222200001');
    await lineaDe(page, 'AZUCAR BLANCA').waitFor();
    // The server holds still: the sale reaches it, its reply does not leave yet.
    servidor.proc.kill('SIGSTOP');
    try {
      await page.keyboard.press('F8');
      await esperarIgual(async () => /"vista":false/.test(ultimaOperacion()), true);
      cliente.proc.kill('SIGKILL');
    } finally {
      servidor.proc.kill('SIGCONT');
    }
    await esperarIgual(async () => (await ventasDelDia(servidor)).length, 2);
    const [ultima] = (await ventasDelDia(servidor)).sort((a, b) => b.id - a.id);
    await cliente.detener({ conservarDatos: true });
    await reiniciarCaja();
    await page.goto(cliente.url);
    await page.getByTestId('frame').waitFor();
    await page
      .getByTestId('aviso-ultima-venta')
      .filter({ hasText: `La última venta enviada justo antes del cierre de la caja quedó registrada en el servidor como ${ultima.numero}. No la vuelva a cobrar.` })
      .waitFor();
    // Told once: the till's back end keeps it as seen.
    assert.match(ultimaOperacion(), /"vista":true/);
    await page.getByTestId('aviso-ultima-venta').getByRole('button', { name: 'Entendido' }).click();
    await page.getByTestId('aviso-ultima-venta').waitFor({ state: 'detached' });
  });

  it('reiniciada con el servidor detenido sigue con su sesión y vende', async () => {
    const { page } = nav;
    // The usual wait again: a stopped server refuses at once.
    await page.evaluate(() => localStorage.removeItem('pos.timeoutRemotoMs'));
    await servidor.detener({ conservarDatos: true });
    await cliente.detener({ conservarDatos: true });
    await reiniciarCaja();
    // The window opens anew on the till's new key (the same address would only move to its fragment).
    await page.goto(cliente.url);
    await page.reload();
    // The frame, not the PIN pad.
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByRole('button', { name: 'OK', exact: true }).count(), 0);
    await page.goto(`${cliente.base}/pos`);
    await campoBusqueda(page).waitFor();
    assert.equal(await page.getByTestId('caja-cerrada').count(), 0);
    await escanear(page, '7862222200001');
    await lineaDe(page, 'AZUCAR BLANCA').waitFor();
    await page.keyboard.press('F8');
    await page.getByTestId('badge-offline').filter({ hasText: 'MODO OFFLINE (1 pendiente' }).waitFor();
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 1);

    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await page.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await esperarIgual(async () => (await ventasDelDia(servidor)).length, 3);
  });
});
