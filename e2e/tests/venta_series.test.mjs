// A product sold by serial number: a cashier with no permissions picks the
// serial of one unit from those available and scans the serial of another;
// the sale marks both sold and stock and the available serials agree.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc, esperarIgual } from '../lib/app.mjs';
import { PIN_ADMIN, abrirPuntoDeVenta, escanear, lineaDe, lineas, stockDe, tiendaAbierta, totalEnPantalla, ventasDelDia } from '../lib/punto_venta.mjs';

// Charges the sale on screen (F9) and checks that it sold `vendida` of the
// product's serials, that `libre` stays available, and that its stock is the
// serials available.
async function cobradaConSuSerie(nav, app, productoId, vendida, libre) {
  await nav.page.keyboard.press('F9');
  await nav.page.getByTestId('venta-completada').waitFor();
  const [v] = await ventasDelDia(app);
  const series = await ipc(app, 'listar_series_producto', { productoId, estado: null });
  assert.deepEqual(
    series.map((s) => [s.serial, s.estado, s.venta_id]).sort(),
    [
      [vendida, 'VENDIDO', v.id],
      [libre, 'DISPONIBLE', null],
    ].sort(),
  );
  assert.equal(await stockDe(app, productoId), 1);
  assert.deepEqual(nav.errores, []);
}

describe('un producto que se vende por número de serie', () => {
  let tienda;
  let nav;
  let celular;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        CELULAR: { codigo_barras: '7861234500017', precio_venta: 150, stock_actual: 0, requiere_serie: true },
      },
    });
    celular = tienda.ids.CELULAR;
    // Registered by hand, the units with a serial enter stock.
    await ipc(tienda.app, 'registrar_series', { productoId: celular, seriales: ['IMEI-111', 'IMEI-222', 'IMEI-333'], compraId: null });
    assert.equal(await stockDe(tienda.app, celular), 3);
    await ipc(tienda.app, 'crear_usuario', { usuario: { nombre: 'CAJERA ANA', pin: '1357', rol: 'CAJERO', permisos: null } });
    nav = await abrirPuntoDeVenta(tienda.app, '1357');
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('la venta pide la serie de cada unidad: se escoge de las disponibles o se escanea', async () => {
    const { page } = nav;
    await page.clock.install();
    await page.getByRole('button', { name: 'CELULAR', exact: true }).click();
    const picker = page.getByRole('dialog', { name: '🔢 Número de serie - CELULAR' });
    await picker.getByText('Escoja o escanee la serie de la unidad que vende:').waitFor();
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['IMEI-111', 'IMEI-222', 'IMEI-333']);
    await picker.getByRole('button', { name: 'IMEI-222' }).click();
    await picker.waitFor({ state: 'detached' });
    await lineaDe(page, 'CELULAR').getByTestId('series-linea').filter({ hasText: 'N.º de serie: IMEI-222' }).waitFor();

    // The product's barcode opens the picker again; the serial in the cart is no longer offered.
    await page.clock.fastForward(550);
    await escanear(page, '7861234500017');
    await picker.waitFor();
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['IMEI-111', 'IMEI-333']);
    const campo = picker.getByLabel('Número de serie');
    await campo.fill('imei-999');
    await campo.press('Enter');
    await picker.getByRole('alert').filter({ hasText: 'La serie IMEI-999 no está disponible para CELULAR.' }).waitFor();
    await campo.fill(' imei-333 ');
    await campo.press('Enter');
    await picker.waitFor({ state: 'detached' });
    // The line goes in once the cart has checked the product, just after the picker closes.
    await page.getByTestId('series-linea').filter({ hasText: 'N.º de serie: IMEI-333' }).waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await totalEnPantalla(page), '$300.00');
  });

  it('la venta marca vendidas sus series y el stock queda igual a las disponibles', async () => {
    const { page } = nav;
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    const [v] = await ventasDelDia(tienda.app);
    assert.equal(v.total, 300);
    const app = tienda.app;
    assert.deepEqual(nav.errores, []);
    // The serials' list is the administrator's.
    await ipc(app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    const series = await ipc(app, 'listar_series_producto', { productoId: celular, estado: null });
    assert.deepEqual(
      series.map((s) => [s.serial, s.estado, s.venta_id]).sort(),
      [
        ['IMEI-111', 'DISPONIBLE', null],
        ['IMEI-222', 'VENDIDO', v.id],
        ['IMEI-333', 'VENDIDO', v.id],
      ],
    );
    assert.equal(await stockDe(app, celular), 1);
  });
});

// A saved draft of a product sold by serial, opened to be charged, asks for
// the serial of its units with the same picker: the sale marks it sold.
// Before, the draft went to the cart without its serial and the charge was
// refused with the count of serials missing.
describe('un borrador con un producto que se vende por número de serie', () => {
  let tienda;
  let nav;
  let celular;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: { CELULAR: { precio_venta: 150, stock_actual: 0, requiere_serie: true } },
    });
    celular = tienda.ids.CELULAR;
    await ipc(tienda.app, 'registrar_series', { productoId: celular, seriales: ['IMEI-111', 'IMEI-222'], compraId: null });
    await ipc(tienda.app, 'guardar_borrador', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: celular, cantidad: 1, precio_unitario: 150, descuento: 0, iva_porcentaje: 0, subtotal: 150 }],
        forma_pago: 'EFECTIVO',
        monto_recibido: 150,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
      },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('al abrirlo pide la serie de la unidad y la venta la marca vendida', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: '🕘 Recientes' }).click();
    const panel = page.getByRole('dialog', { name: 'Documentos Recientes' });
    await panel.getByRole('button', { name: 'Borrador', exact: true }).click();
    await panel.getByRole('button', { name: 'Abrir' }).click();
    const picker = page.getByRole('dialog', { name: '🔢 Número de serie - CELULAR' });
    await picker.getByText('Escoja o escanee la serie de la unidad que vende:').waitFor();
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['IMEI-111', 'IMEI-222']);
    await picker.getByRole('button', { name: 'IMEI-222' }).click();
    await picker.waitFor({ state: 'detached' });
    await lineaDe(page, 'CELULAR').getByTestId('series-linea').filter({ hasText: 'N.º de serie: IMEI-222' }).waitFor();
    await cobradaConSuSerie(nav, tienda.app, celular, 'IMEI-222', 'IMEI-111');
  });
});

// A combo that takes a unit sold by serial asks, on the sale screen, for the
// serial of that component with the same picker: the sale marks it sold.
// Before, the combo went to the cart without it and the charge was refused
// naming the component.
describe('un combo con un componente que se vende por número de serie', () => {
  let tienda;
  let nav;
  let celular;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        CELULAR: { precio_venta: 150, stock_actual: 0, requiere_serie: true },
        FUNDA: { precio_venta: 5, stock_actual: 10 },
        KIT: { precio_venta: 160, stock_actual: 0, tipo_producto: 'COMBO_FIJO' },
      },
    });
    celular = tienda.ids.CELULAR;
    await ipc(tienda.app, 'registrar_series', { productoId: celular, seriales: ['IMEI-111', 'IMEI-222'], compraId: null });
    const kit = tienda.ids.KIT;
    await ipc(tienda.app, 'guardar_combo_estructura', {
      productoPadreId: kit,
      grupos: [],
      componentes: [
        { producto_padre_id: kit, producto_hijo_id: tienda.ids.FUNDA, cantidad: 1 },
        { producto_padre_id: kit, producto_hijo_id: celular, cantidad: 1 },
      ],
    });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('pide la serie del componente y la venta la marca vendida', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'KIT', exact: true }).click();
    const picker = page.getByRole('dialog', { name: '🔢 Número de serie - CELULAR' });
    await picker.getByText('Escoja o escanee la serie de la unidad que vende:').waitFor();
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['IMEI-111', 'IMEI-222']);
    await picker.getByRole('button', { name: 'IMEI-111' }).click();
    await picker.waitFor({ state: 'detached' });
    await lineaDe(page, 'KIT').getByTestId('series-linea').filter({ hasText: 'N.º de serie: IMEI-111' }).waitFor();
    assert.equal(await totalEnPantalla(page), '$160.00');
    await cobradaConSuSerie(nav, tienda.app, celular, 'IMEI-111', 'IMEI-222');
  });
});
