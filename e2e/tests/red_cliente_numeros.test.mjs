// The shop's sales notes are one series across its window and its tills. A
// till's sales take the block of numbers set aside for it when its user
// signed in there; the window meanwhile numbers past that block, never inside
// it; and once the till's user signs out, the window's next sales take what
// the block left unused, so no number of the series is skipped. Before, the
// till's block moved the till's counter: its sale was NV-000000052 and the
// window's next NV-000000053, the block's numbers skipped for good.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { PIN_ADMIN, abrirPuntoDeVenta, aviso, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-numeros-77';

describe('las notas de venta de la ventana y de una caja son una sola serie', () => {
  let servidor;
  let cliente;
  let navVentana;
  let navCaja;
  let argsServidor;
  before(async () => {
    const puerto = await puertoLibre();
    argsServidor = ['--lan-port', String(puerto), '--lan-token', TOKEN];
    servidor = await iniciarApp({ args: argsServidor });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await crearProducto(servidor, { nombre: 'ARROZ FLOR', codigo_barras: '7861111100002', precio_venta: 3, stock_actual: 100 });
    await ipc(servidor, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
      config: { terminal_establecimiento: '001', terminal_punto_emision: '002' },
    });
    navVentana = await abrirPuntoDeVenta(servidor);
    navCaja = await abrirNavegador();
  });
  after(async () => {
    await navCaja?.cerrar();
    await navVentana?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  // One sale of a bag of rice on the sale screen of `page`; the number the
  // screen gives it, and the screen ready for the next sale.
  const vender = async (page) => {
    await escanear(page, '7861111100002');
    await lineaDe(page, 'ARROZ FLOR').waitFor();
    await page.keyboard.press('F8');
    const numero = (await page.getByTestId('venta-numero').textContent()).trim();
    await page.getByRole('button', { name: /Nueva Venta/ }).click();
    await lineaDe(page, 'ARROZ FLOR').waitFor({ state: 'detached' });
    return numero;
  };
  // The block the till keeps from its sign-in, as its server answered it.
  const bloqueDeLaCaja = async () => {
    const b = await ipc(cliente, 'estado_secuenciales_offline', { tipoDocumento: 'NOTA_VENTA' });
    return b ? `${b.desde}-${b.hasta}` : '';
  };
  // The window's next sales-note number, as its sequence settings show it.
  const proximoDeLaVentana = async () => (await ipc(servidor, 'obtener_secuenciales'))['001_001_NOTA_VENTA_secuencial'];

  it('la caja vende de su bloque, la ventana numera después de él y, al salir la caja, toma lo que el bloque dejó', async () => {
    const ventana = navVentana.page;
    const caja = navCaja.page;
    assert.equal(await vender(ventana), 'Nota de Venta NV-000000001');

    // The administrator signs in at the till (the owner lets it in): the
    // till sets aside its block at the sign-in.
    await entrarEnLaCajaDeRed(caja, cliente, PIN_ADMIN);
    await esperarIgual(bloqueDeLaCaja, '2-51');
    await caja.goto(`${cliente.base}/pos`);
    await caja.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await caja.getByLabel('Monto inicial en caja').fill('10');
    await caja.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(caja, 'Caja abierta correctamente');
    await caja.goto(`${cliente.base}/pos`);
    await caja.locator('.pv-tile').first().waitFor();
    assert.equal(await vender(caja), 'Nota de Venta NV-000000002');
    assert.equal(await vender(caja), 'Nota de Venta NV-000000003');

    // The window's next sale lands past the till's block, never inside it.
    assert.equal(await vender(ventana), 'Nota de Venta NV-000000052');

    // The till's user signs out: the window's next sales take what was left.
    await caja.goto(`${cliente.base}/caja`);
    await caja.getByRole('button', { name: 'Salir' }).click();
    await caja.getByRole('button', { name: 'OK', exact: true }).waitFor();
    await esperarIgual(proximoDeLaVentana, 4);
    assert.equal(await vender(ventana), 'Nota de Venta NV-000000004');
    assert.equal(await vender(ventana), 'Nota de Venta NV-000000005');
  });

  // Signed in again, the till holds a block again (its sign-out gave the
  // last one back), its copy follows its sales, and a sale it queues with
  // the server stopped takes its number from the block: once the server is
  // back the sale is numbered so, not after the window's. Before, the till
  // kept the copy of its first block (2-51) and asked for none: its sales
  // numbered from the window's series.
  it('de nuevo con sesión la caja tiene un bloque, y lo que vende sin servidor toma su número de él', async () => {
    const ventana = navVentana.page;
    const caja = navCaja.page;
    await entrarConPin(caja, PIN_ADMIN);
    await caja.getByTestId('frame').waitFor();
    await esperarIgual(bloqueDeLaCaja, '53-102');
    await caja.goto(`${cliente.base}/pos`);
    // The till's drawer stays open at its server across the sign-out.
    await caja.locator('.pv-tile').first().waitFor();
    assert.equal(await vender(caja), 'Nota de Venta NV-000000053');
    // The window takes what the first block left (6…51), never the till's.
    assert.equal(await vender(ventana), 'Nota de Venta NV-000000006');
    await esperarIgual(async () => (await ipc(cliente, 'estado_secuenciales_offline', { tipoDocumento: 'NOTA_VENTA' })).actual, 54);

    await servidor.detener({ conservarDatos: true });
    await escanear(caja, '7861111100002');
    await lineaDe(caja, 'ARROZ FLOR').waitFor();
    await caja.keyboard.press('F8');
    await caja.getByTestId('badge-offline').filter({ hasText: 'MODO OFFLINE (1 pendiente' }).waitFor();
    servidor = await iniciarApp({ args: argsServidor, dataDir: servidor.dataDir });
    await caja.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    // The newest sale is the till's queued one, numbered from its block.
    const ultima = async () => (await ventasDelDia(servidor)).sort((x, y) => y.id - x.id)[0]?.numero;
    await esperarIgual(ultima, 'NV-000000054');
  });
});
