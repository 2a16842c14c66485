// A product sold by the box or by the unit, an expiry-batch product with the
// first-expiring batch proposed, a fixed combo and a flexible combo, all in
// one sale whose stock effects are checked.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, capturaLimpia, aviso, lineaDe, lineas, stockDe, tiendaAbierta, totalEnPantalla, ventasDelDia } from '../lib/punto_venta.mjs';

// A local date `dias` from today, as the batches store it.
function fechaEn(dias) {
  const d = new Date(Date.now() + dias * 86_400_000);
  return d.toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
}

describe('presentaciones, lotes por caducidad y combos', () => {
  let tienda;
  let nav;
  let ids;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        GASEOSA: { precio_venta: 0.75, stock_actual: 48 },
        YOGURT: { precio_venta: 1.2, stock_actual: 12, requiere_caducidad: true },
        PAN: { precio_venta: 0.2, stock_actual: 50 },
        CAFE: { precio_venta: 1, stock_actual: 20 },
        JUGO: { precio_venta: 1, stock_actual: 20 },
        AGUA: { precio_venta: 0.5, stock_actual: 20 },
        FLAN: { precio_venta: 1, stock_actual: 20 },
        FRUTA: { precio_venta: 0.8, stock_actual: 20 },
        'COMBO DESAYUNO': { precio_venta: 1.5, stock_actual: 0, tipo_producto: 'COMBO_FIJO' },
        'COMBO ALMUERZO': { precio_venta: 5, stock_actual: 0, tipo_producto: 'COMBO_FLEXIBLE' },
      },
    });
    ids = tienda.ids;
    const app = tienda.app;
    await ipc(app, 'guardar_unidades_producto', {
      productoId: ids.GASEOSA,
      unidades: [{ nombre: 'Caja', abreviatura: 'CJ', factor: 12, precio: 8 }],
    });
    await ipc(app, 'registrar_lote_caducidad', { productoId: ids.YOGURT, lote: 'B', fechaCaducidad: fechaEn(30), cantidad: 8 });
    await ipc(app, 'registrar_lote_caducidad', { productoId: ids.YOGURT, lote: 'A', fechaCaducidad: fechaEn(4), cantidad: 2 });
    await ipc(app, 'guardar_combo_estructura', {
      productoPadreId: ids['COMBO DESAYUNO'],
      grupos: [],
      componentes: [
        { producto_padre_id: ids['COMBO DESAYUNO'], producto_hijo_id: ids.PAN, cantidad: 2 },
        { producto_padre_id: ids['COMBO DESAYUNO'], producto_hijo_id: ids.CAFE, cantidad: 1 },
      ],
    });
    const padre = ids['COMBO ALMUERZO'];
    await ipc(app, 'guardar_combo_estructura', {
      productoPadreId: padre,
      grupos: [
        { id: -1, producto_padre_id: padre, nombre: 'Bebida', minimo: 1, maximo: 1 },
        { id: -2, producto_padre_id: padre, nombre: 'Postre', minimo: 1, maximo: 2 },
      ],
      componentes: [
        { producto_padre_id: padre, producto_hijo_id: ids.JUGO, cantidad: 1, grupo_id: -1, precio_extra: 0.5 },
        { producto_padre_id: padre, producto_hijo_id: ids.AGUA, cantidad: 1, grupo_id: -1 },
        { producto_padre_id: padre, producto_hijo_id: ids.FLAN, cantidad: 1, grupo_id: -2, precio_extra: 0.5 },
        { producto_padre_id: padre, producto_hijo_id: ids.FRUTA, cantidad: 1, grupo_id: -2 },
      ],
    });
    nav = await abrirPuntoDeVenta(app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('una caja de 12 y una unidad suelta de la misma gaseosa', async () => {
    const { page } = nav;
    // The screen takes a second touch of one tile within half a second for a
    // double tap; the test's clock says when the second touch comes.
    await page.clock.install();
    await page.getByRole('button', { name: 'GASEOSA', exact: true }).click();
    const picker = page.getByRole('dialog', { name: 'Seleccionar presentación - GASEOSA' });
    await picker.getByText('Este producto tiene varias presentaciones. Elija la que va a vender:').waitFor();
    await capturaLimpia(page, 'venta-presentacion');
    await picker.getByRole('button', { name: /Caja \(CJ\)/ }).click();
    const caja = lineaDe(page, 'GASEOSA (CJ)');
    await caja.waitFor();
    await caja.getByText('×12').waitFor();
    assert.equal(await caja.getByTitle('Haga clic para cambiar precio o lista de precios').textContent(), '$8.00');

    await page.clock.fastForward(550);
    await page.getByRole('button', { name: 'GASEOSA', exact: true }).click();
    await picker.getByRole('button', { name: /Unidad individual/ }).click();
    const suelta = lineaDe(page, 'GASEOSA (UND)');
    await suelta.waitFor();
    assert.equal(await suelta.getByTitle('Haga clic para cambiar precio o lista de precios').textContent(), '$0.75');
  });

  it('el yogurt propone el lote que vence primero', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'YOGURT', exact: true }).click();
    const picker = page.getByRole('dialog', { name: '🕐 Seleccionar lote - YOGURT' });
    await picker.getByText('Stock libre (sin lote): 2').waitFor();
    const primero = picker.locator('.pv-lote').first();
    assert.match(await primero.textContent(), /^FEFOLote A/);
    await picker.getByLabel('Cantidad a vender').fill('5');
    // Batch A (2 units) no longer covers 5: partial, and no FEFO tag.
    await picker.getByText('PARCIAL').waitFor();
    assert.equal(await picker.getByText('FEFO', { exact: true }).count(), 0);
    await picker.getByText('Sin lote insuficiente (2 disp.)').waitFor();
    await picker.getByLabel('Cantidad a vender').fill('1');
    await capturaLimpia(page, 'venta-lotes');
    await primero.click();
    await aviso(page, /🕐 Lote A vence en \d día\(s\)/);
    const linea = lineaDe(page, 'YOGURT');
    await linea.getByText(/🕐 Lote A · Vence en \dd/).waitFor();
  });

  it('el combo fijo muestra lo que incluye', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'COMBO DESAYUNO', exact: true }).click();
    const linea = lineaDe(page, 'COMBO DESAYUNO');
    await linea.getByText('🎁 Incluye:').waitFor();
    await linea.getByText('+ PAN × 2').waitFor();
    await linea.getByText('+ CAFE × 1').waitFor();
  });

  it('el combo flexible se arma por grupos con sus extras', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'COMBO ALMUERZO', exact: true }).click();
    const picker = page.getByRole('dialog', { name: '🍽 Personalizar combo - COMBO ALMUERZO' });
    const agregar = picker.getByRole('button', { name: 'Agregar al carrito' });
    await agregar.waitFor();
    assert.equal(await agregar.isDisabled(), true);
    await picker.getByRole('button', { name: 'Agregar JUGO' }).click();
    assert.equal(await picker.getByRole('button', { name: 'Agregar AGUA' }).isDisabled(), true);
    await picker.getByRole('button', { name: 'Agregar FLAN' }).click();
    await picker.getByText('Base $5.00 + extras $1.00').waitFor();
    await picker.getByText('Total: $6.00').waitFor();
    await capturaLimpia(page, 'venta-combo-flexible');
    await agregar.click();
    const linea = lineaDe(page, 'COMBO ALMUERZO');
    await linea.getByText('🍽 JUGO × 1').waitFor();
    await linea.getByText('🍽 FLAN × 1').waitFor();
    assert.equal(await linea.getByTitle('Haga clic para cambiar precio o lista de precios').textContent(), '$6.00');
  });

  it('la venta descuenta cajas, el lote elegido y los componentes de los combos', async () => {
    const { page } = nav;
    assert.equal(await lineas(page).count(), 5);
    // 8.00 + 0.75 + 1.20 + 1.50 + 6.00
    assert.equal(await totalEnPantalla(page), '$17.45');
    await capturaLimpia(page, 'venta-carrito-combos');
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    const [v] = await ventasDelDia(tienda.app);
    assert.equal(v.total, 17.45);
    const app = tienda.app;
    assert.equal(await stockDe(app, ids.GASEOSA), 48 - 13);
    assert.equal(await stockDe(app, ids.YOGURT), 11);
    const lotes = await ipc(app, 'listar_lotes_producto', { productoId: ids.YOGURT });
    assert.deepEqual(lotes.map((l) => [l.lote, l.cantidad]).sort(), [
      ['A', 1],
      ['B', 8],
    ]);
    assert.equal(await stockDe(app, ids.PAN), 48);
    assert.equal(await stockDe(app, ids.CAFE), 19);
    assert.equal(await stockDe(app, ids.JUGO), 19);
    assert.equal(await stockDe(app, ids.FLAN), 19);
    assert.equal(await stockDe(app, ids.AGUA), 20);
    assert.equal(await stockDe(app, ids.FRUTA), 20);
    assert.deepEqual(nav.errores, []);
  });
});
