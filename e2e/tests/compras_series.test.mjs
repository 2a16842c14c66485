// A purchase of a product sold by serial number: the purchase screen asks for
// the serial of each unit bought, and the purchase registers them with the
// units it brings into stock.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, crearProducto, stockDe, tiendaAbierta } from '../lib/punto_venta.mjs';

describe('compra de un producto que se vende por número de serie', () => {
  let app;
  let visor;
  let nav;
  let celular;

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    celular = await crearProducto(app, { nombre: 'CELULAR', precio_costo: 90, stock_actual: 0, requiere_serie: true });
    await ipc(app, 'crear_proveedor', { proveedor: { ruc: '1790012344001', nombre: 'Distribuidora Sur', dias_credito: 30, activo: true } });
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

  it('pide una serie por unidad y la compra las registra con su stock', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    await page.getByRole('button', { name: '+ Nueva Compra' }).click();
    const form = page.getByTestId('nueva-compra');
    await form.getByRole('combobox', { name: 'Proveedor' }).selectOption({ label: 'Distribuidora Sur (1790012344001)' });
    await form.getByRole('combobox', { name: 'Forma de pago' }).selectOption('CREDITO');
    const l0 = form.getByTestId('linea-compra-0');
    await l0.getByPlaceholder('Buscar producto o escribir descripción...').fill('CELU');
    await l0.getByRole('option').filter({ hasText: 'CELULAR' }).click();
    await l0.getByLabel('Cantidad').fill('2');
    const series = form.getByLabel(/Números de serie: uno por fila, uno por unidad/);
    await form.getByText('Números de serie: uno por fila, uno por unidad (0 de 2)').waitFor();

    // Without every serial the purchase is refused as the back end says why.
    await series.fill('IMEI-A');
    await form.getByText('(1 de 2)').waitFor();
    await form.getByRole('button', { name: 'Registrar Compra' }).click();
    await aviso(page, "'CELULAR' se registra por número de serie: indique 2 series (una por unidad comprada); indicó 1.");
    assert.equal(await stockDe(app, celular), 0);

    await series.fill('IMEI-A\nimei-b\n');
    await form.getByText('(2 de 2)').waitFor();
    await form.getByRole('button', { name: 'Registrar Compra' }).click();
    await form.waitFor({ state: 'detached' });
    assert.equal(await stockDe(app, celular), 2);
    const registradas = await ipc(app, 'series_disponibles', { productoId: celular });
    assert.deepEqual(
      registradas.map((s) => s.serial),
      ['IMEI-A', 'IMEI-B'],
    );
    assert.deepEqual(nav.errores, []);
  });
});
