// A client till whose drawer is opened while its server is away: the opening
// waits in the queue, and once the server is back and the queue has reached
// it, the cash screen and the sale screen show the drawer open, without the
// page being loaded again.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, aviso, crearProducto } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-0123456789';
const PIN_CAJERA = '1357';

describe('caja abierta sin servidor', () => {
  let servidor;
  let cliente;
  let nav;
  let puerto;
  const argsServidor = () => ['--lan-port', String(puerto), '--lan-token', TOKEN];

  before(async () => {
    puerto = await puertoLibre();
    servidor = await iniciarApp({ args: argsServidor() });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await crearProducto(servidor, { nombre: 'CAFE MOLIDO', codigo: 'CAF01', precio_venta: 2.5, stock_actual: 30 });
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

  it('tras reenviar la cola, la caja y la venta muestran la caja abierta sin recargar la página', async () => {
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_CAJERA);
    await page.goto(`${cliente.base}/pos`);
    const cerrada = page.getByTestId('caja-cerrada');
    await cerrada.waitFor();
    // From here on the page is never loaded again: a load would read the
    // drawer afresh and hide a screen that kept the closed one.
    let cargas = 0;
    page.on('load', () => cargas++);

    await servidor.detener({ conservarDatos: true });
    await cerrada.getByRole('button', { name: /Abrir Caja/ }).click();
    const K = panel(page, '/caja');
    await K.getByLabel('Monto inicial en caja').fill('15');
    await K.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Sin conexión con el servidor: la operación quedó en cola y se enviará al reconectar.');
    await page.getByTestId('badge-offline').filter({ hasText: 'MODO OFFLINE (1 pendiente)' }).waitFor();

    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await page.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    const [sesion] = await ipc(servidor, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(sesion?.usuario_apertura, 'CAJERA ANA');
    assert.equal(sesion.estado, 'ABIERTA');
    assert.equal(sesion.monto_inicial, 15);
    await ipc(servidor, 'cerrar_sesion');

    // The cash screen offers the closing of the open drawer, no longer its opening.
    await K.getByLabel('Monto real contado en caja').waitFor();
    assert.equal(await K.getByLabel('Monto inicial en caja').count(), 0);
    // The sale screen, left behind on its closed-drawer notice, reads the
    // drawer again by itself, before it is brought back to the front.
    await page.locator('.tab-panel[data-panel="/pos"][hidden]').waitFor({ state: 'attached' });
    await panel(page, '/pos').getByTestId('caja-cerrada').waitFor({ state: 'detached' });
    await page.locator('.tab[data-path="/pos"]').click();
    await page.locator('.pv-tile').first().waitFor();
    assert.equal(await cerrada.count(), 0);
    assert.equal(cargas, 0);
  });
});
