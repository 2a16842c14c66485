// The sale screen with the keyboard alone: Ctrl+B to the search, a scanned
// code, F9 to charge, F10 to start over (discarding a cart), F8 for the exact
// amount, Escape to clear the search.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, capturaLimpia, campoBusqueda, lineaDe, lineas, tiendaAbierta, ventasDelDia } from '../lib/punto_venta.mjs';

const enfocado = (page) => page.evaluate(() => document.activeElement?.getAttribute('data-action') ?? document.activeElement?.tagName);

describe('venta solo con el teclado', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        GALLETAS: { codigo: 'GAL', codigo_barras: '7860000002001', precio_venta: 0.6, stock_actual: 30 },
        CHICLE: { codigo: 'CHI', codigo_barras: '7860000002002', precio_venta: 0.1, stock_actual: 30 },
      },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('Ctrl+B lleva el cursor a la búsqueda desde cualquier parte', async () => {
    const { page } = nav;
    for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
    assert.notEqual(await enfocado(page), 'busqueda');
    await page.keyboard.press('Control+b');
    assert.equal(await enfocado(page), 'busqueda');
  });

  it('Escape limpia la búsqueda; Enter con un código lo agrega; F9 cobra el monto exacto', async () => {
    const { page } = nav;
    await page.keyboard.type('gall');
    await page.getByRole('listbox', { name: 'Resultados' }).waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await campoBusqueda(page).inputValue(), '');

    await page.keyboard.type('7860000002001');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'GALLETAS').waitFor();
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    assert.equal(await page.getByTestId('venta-total').textContent(), 'Total: $0.60');
    const [v] = await ventasDelDia(tienda.app);
    assert.equal(v.total, 0.6);
  });

  it('F10 empieza otra venta y descarta un carrito a medias', async () => {
    const { page } = nav;
    await page.keyboard.press('F10');
    await campoBusqueda(page).waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-action') === 'busqueda');
    await page.keyboard.type('CHI');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'CHICLE').waitFor();
    await page.keyboard.type('GAL');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'GALLETAS').waitFor();
    assert.equal(await lineas(page).count(), 2);
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
    assert.equal((await ventasDelDia(tienda.app)).length, 1);
  });

  it('F8 pone el monto exacto y cobra', async () => {
    const { page } = nav;
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-action') === 'busqueda');
    await page.keyboard.type('7860000002002');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'CHICLE').waitFor();
    await page.keyboard.type('7860000002002');
    await page.keyboard.press('Enter');
    await page.getByLabel('Cantidad de CHICLE').and(page.locator('[value="2"]')).waitFor();
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    const ventas = await ventasDelDia(tienda.app);
    assert.equal(ventas.length, 2);
    const v = ventas.find((x) => x.total === 0.2);
    assert.ok(v);
    assert.equal(v.monto_recibido, 0.2);
    assert.equal((await ipc(tienda.app, 'obtener_producto', { id: tienda.ids.CHICLE })).stock_actual, 28);
    assert.deepEqual(nav.errores, []);
  });
});
