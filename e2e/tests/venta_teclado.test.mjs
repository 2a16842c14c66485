// The sale screen with the keyboard alone: Ctrl+B to the search, a scanned
// code, F9 to charge, F10 to start over (discarding a cart), F8 for the exact
// amount, Escape to clear the search.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { esperarQuieta, ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, aviso, capturaLimpia, campoBusqueda, lineaDe, lineas, tiendaAbierta, ventasDelDia } from '../lib/punto_venta.mjs';

// A scanner types where the focus is: these tests type as it does, without
// first putting the focus in the search field.
async function teclearCodigo(page, codigo) {
  await page.keyboard.type(codigo, { delay: 5 });
  await page.keyboard.press('Enter');
}

const enfocado = (page) => page.evaluate(() => document.activeElement?.getAttribute('data-action') ?? document.activeElement?.tagName);

describe('venta solo con el teclado', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        GALLETAS: { codigo: 'GAL', codigo_barras: '7860000002001', precio_venta: 0.6, stock_actual: 30 },
        CHICLE: { codigo: 'CHI', codigo_barras: '7860000002002', precio_venta: 0.1, stock_actual: 30 },
        AGUA: { codigo: 'AGU', codigo_barras: '7860000002003', precio_venta: 0.5, stock_actual: 60 },
        LECHE: { codigo: 'LEC', precio_venta: 0.9, stock_actual: 60 },
      },
    });
    // Water is sold by the bottle (its barcode) or by the pack of six.
    await ipc(tienda.app, 'guardar_unidades_producto', {
      productoId: tienda.ids.AGUA,
      unidades: [{ nombre: 'Paquete', abreviatura: 'PQ', factor: 6, precio: 2.7 }],
    });
    await ipc(tienda.app, 'guardar_unidades_producto', {
      productoId: tienda.ids.LECHE,
      unidades: [{ nombre: 'Funda', abreviatura: 'FU', factor: 6, precio: 5 }],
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
    // The screen puts the cursor in the search once it has drawn; Tab moves
    // it elsewhere only after that, or the search would take it back.
    await esperarQuieta(page);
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

  it('un código escaneado sobre "Venta Completada" empieza la venta siguiente con ese producto', async () => {
    const { page } = nav;
    await page.getByTestId('venta-completada').waitFor();
    await teclearCodigo(page, '7860000002001');
    await lineaDe(page, 'GALLETAS').waitFor();
    assert.equal(await lineas(page).count(), 1);
  });

  it('tras un clic en una forma de pago, el código escaneado va a la venta y su Enter no pulsa el botón otra vez', async () => {
    const { page } = nav;
    const fiado = page.locator('.pv-metodo.credito');
    await fiado.click();
    await page.locator('.pv-metodo.credito.activo').waitFor();
    await teclearCodigo(page, '7860000002002');
    await lineaDe(page, 'CHICLE').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await page.locator('.pv-metodo.credito.activo').count(), 1, 'el Enter del escáner no volvió a pulsar "Fiado"');
    await fiado.click();
    await page.locator('.pv-metodo.efectivo.activo').waitFor();
  });

  it('el código de barras de la botella agrega una botella, sin preguntar la presentación', async () => {
    const { page } = nav;
    await page.keyboard.press('Control+b');
    await teclearCodigo(page, '7860000002003');
    await lineaDe(page, 'AGUA').waitFor();
    await page.getByLabel('Cantidad de AGUA').and(page.locator('[value="1"]')).waitFor();
    assert.equal(await page.getByRole('dialog', { name: /Seleccionar presentaci/ }).count(), 0);
    assert.equal(await lineaDe(page, 'AGUA').locator('.pv-linea-nombre').textContent(), 'AGUA');
  });

  it('con un diálogo abierto, un escaneo se rechaza con un aviso y nada se agrega detrás', async () => {
    const { page } = nav;
    await page.locator('.pv-tile-boton[aria-label="LECHE"]').click();
    const selector = page.getByRole('dialog', { name: /Seleccionar presentaci/ });
    await selector.waitFor();
    await teclearCodigo(page, '7860000002001');
    await aviso(page, 'No se agregó el código 7860000002001: termine o cierre primero el diálogo abierto.');
    assert.equal(await lineas(page).count(), 3);
    assert.equal(await page.getByLabel('Cantidad de GALLETAS').inputValue(), '1');
    await page.keyboard.press('Escape');
    await selector.waitFor({ state: 'detached' });
    assert.deepEqual(nav.errores, []);
  });
});
