// The start screen's figures are today's real sales: cash, transfer and card
// sales made in the test, with a quotation, a draft, a delivery note and a voided
// sale beside them that must not count.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, capturaLimpia, crearProducto, tiendaAbierta } from '../lib/punto_venta.mjs';

const venta = (productoId, cantidad, precio, forma = 'EFECTIVO', extra = {}) => ({
  venta: {
    cliente_id: 1,
    items: [{ producto_id: productoId, cantidad, precio_unitario: precio, descuento: 0, iva_porcentaje: 0, subtotal: cantidad * precio }],
    forma_pago: forma,
    monto_recibido: forma === 'EFECTIVO' ? cantidad * precio : 0,
    descuento: 0,
    tipo_documento: 'NOTA_VENTA',
    es_fiado: false,
    ...extra,
  },
});

describe('inicio: las cifras del día', () => {
  let app;
  let visor;
  let nav;

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({ productos: { Cafe: { precio_venta: 4, precio_costo: 1 }, Pan: { precio_venta: 0.5, precio_costo: 0.2 } } }));
    const { Cafe: cafe, Pan: pan } = ids;
    await ipc(app, 'registrar_venta', venta(cafe, 3, 4)); // $12 cash
    await ipc(app, 'registrar_venta', venta(pan, 10, 0.5, 'TRANSFER', { referencia_pago: 'REF-1' })); // $5 transfer
    await ipc(app, 'registrar_venta', venta(cafe, 1, 4)); // $4 cash
    await ipc(app, 'registrar_venta', venta(pan, 4, 0.5, 'TARJETA', { referencia_pago: 'VOUCHER-1' })); // $2 card
    const anulada = (await ipc(app, 'registrar_venta', venta(cafe, 5, 4))).venta;
    await ipc(app, 'anular_venta', { ventaId: anulada.id, motivo: 'error', efectivoDevuelto: true });
    await ipc(app, 'guardar_cotizacion', venta(cafe, 50, 4));
    await ipc(app, 'guardar_borrador', venta(pan, 70, 0.5));
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('muestra el total, las transacciones y cada forma de pago de hoy', async () => {
    const { page } = nav;
    const tablero = page.getByTestId('dashboard');
    await tablero.getByTestId('ventas-hoy').waitFor();
    assert.equal((await tablero.getByTestId('total-hoy').textContent()).trim(), '$23.00');
    assert.match(await tablero.getByTestId('transacciones-hoy').textContent(), /^4 transacc\. · ticket promedio \$5\.75 · utilidad \$/);
    // Yesterday sold nothing: no percentage against it.
    assert.match(await tablero.getByTestId('cifra-Efectivo').textContent(), /\$16\.00Ayer sin ventas$/);
    assert.match(await tablero.getByTestId('cifra-Transferencia').textContent(), /\$5\.00Ayer sin ventas$/);
    assert.match(await tablero.getByTestId('cifra-Tarjeta').textContent(), /\$2\.00Ayer sin ventas$/);
    assert.match(await tablero.getByTestId('cifra-Cheque').textContent(), /\$0\.00= 0% vs ayer$/);
    // Best sellers and the last sales: only the real ones.
    const top = tablero.getByTestId('top-productos');
    await top.getByText('Cafe').waitFor();
    assert.match(await top.textContent(), /Cafe\$16\.00.*4 uds/);
    assert.match(await top.textContent(), /Pan\$7\.00.*14 uds/);
    assert.equal(await tablero.getByTestId('ultimas-ventas').locator('tbody tr').count(), 4);

    // The same figures as the sales list of the day.
    await page.goto(`${app.base}/ventas`);
    await page.getByTestId('cifra-Total Ventas').getByText('$23.00').waitFor();
    assert.equal(await page.getByTestId('cifra-Num. Ventas').locator('.vd-valor').textContent(), '4');
    for (const [forma, valor] of [['Efectivo', '$16.00'], ['Transferencia', '$5.00'], ['Tarjeta', '$2.00'], ['Cheque', '$0.00']])
      assert.equal(await page.getByTestId('resumen-ventas').getByTestId(`cifra-${forma}`).locator('.vd-valor').textContent(), valor, forma);
    await page.goto(`${app.base}/`);
    await tablero.getByTestId('total-hoy').waitFor();
    await capturaLimpia(page, 'dashboard-hoy');
    assert.deepEqual(nav.errores, []);
  });

  it('cuenta el stock bajo por clase y muestra solo los primeros', async () => {
    const { page } = nav;
    for (let i = 0; i < 12; i++) await crearProducto(app, { nombre: `Agotado ${i}`, stock_actual: 0, stock_minimo: 5 });
    for (let i = 0; i < 10; i++) await crearProducto(app, { nombre: `Escaso ${i}`, stock_actual: 1, stock_minimo: 5 });
    await page.goto(`${app.base}/ventas`);
    await page.goto(`${app.base}/`);
    const tablero = page.getByTestId('dashboard');
    await tablero.getByRole('button', { name: '⛔ Sin stock (12) ver / exportar →' }).waitFor();
    await tablero.getByRole('button', { name: '⚠ Stock bajo (10) ver / exportar →' }).waitFor();
    await tablero.getByRole('button', { name: 'y 9 más...' }).waitFor();
    await tablero.getByRole('button', { name: 'y 7 más...' }).waitFor();
    await tablero.getByText('🔴 12 sin stock').waitFor();
    await tablero.getByText('🟠 10 críticos').waitFor();
    await tablero.getByRole('button', { name: 'Ver los 14 restantes →' }).waitFor();
    assert.deepEqual(nav.errores, []);
  });
});

// The shop's day is the back end's, whatever time zone the browser runs in:
// the browser here is put on a day other than the shop's at this hour.
describe('inicio y ventas en un navegador de otra zona horaria', () => {
  let app;
  let visor;
  let nav;
  const horaTienda = Number(new Date().toLocaleString('en-US', { hour: 'numeric', hourCycle: 'h23', timeZone: 'America/Guayaquil' }));
  const zona = horaTienda >= 5 ? 'Pacific/Kiritimati' : 'Etc/GMT+12';
  const hoyTienda = new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({ productos: { Cafe: { precio_venta: 4, precio_costo: 1 } } }));
    await ipc(app, 'registrar_venta', venta(ids.Cafe, 2, 4, 'TRANSFERENCIA', { referencia_pago: 'REF-2' })); // $8 by transfer
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador({ zonaHoraria: zona });
    assert.notEqual(await nav.page.evaluate(() => new Date().toLocaleDateString('en-CA')), hoyTienda, 'el navegador está en otro día');
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('hoy es el día de la tienda, y una venta por transferencia no se lee como fiado', async () => {
    const { page } = nav;
    const tablero = page.getByTestId('dashboard');
    await tablero.getByTestId('total-hoy').getByText('$8.00').waitFor();
    const fila = tablero.getByTestId('ultimas-ventas').locator('tbody tr');
    await fila.first().waitFor();
    assert.equal(await fila.count(), 1);
    assert.match(await fila.first().textContent(), /Transfer/);
    assert.doesNotMatch(await fila.first().textContent(), /Fiado/);
    await capturaLimpia(page, 'dashboard-otra-zona');

    await page.goto(`${app.base}/ventas`);
    await page.getByTestId('cifra-Total Ventas').getByText('$8.00').waitFor();
    assert.equal(await page.getByTestId('cifra-Num. Ventas').locator('.vd-valor').textContent(), '1');

    // A downloaded file carries the shop's date in its name.
    await page.goto(`${app.base}/clientes`);
    await page.getByRole('button', { name: '⬇ Exportar' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await guardar.getByRole('textbox').inputValue(), `clientes_${hoyTienda}.xlsx`);
    const [descarga] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    assert.equal(descarga.suggestedFilename(), `clientes_${hoyTienda}.xlsx`);
    assert.deepEqual(nav.errores, []);
  });
});
