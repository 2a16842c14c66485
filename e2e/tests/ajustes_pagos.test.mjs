// Payments and price lists on the settings screen: the discounts by form of
// payment are written as each field is left (a cleared one as 0), and price
// lists are created, edited and made the default.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';

describe('configuración: descuentos por forma de pago y listas de precios', () => {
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

  it('los porcentajes se guardan al salir del campo; uno vacío guarda 0', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-descuentos');
    await page.getByRole('switch', { name: 'Activar descuentos automáticos por forma de pago' }).check();
    await aviso(page, 'Descuentos por forma de pago ACTIVADOS');
    const efectivo = page.getByLabel('💵 Efectivo');
    await efectivo.fill('5');
    await efectivo.blur();
    await page.getByLabel('🏦 Transferencia').fill('2.5');
    await page.getByLabel('🏦 Transferencia').blur();
    await capturaLimpia(page, 'ajustes-descuentos');
    // Each field is written when it is left; the writes reach the back end a moment later.
    const guardados = async () => {
      const c = await ipc(app, 'obtener_config');
      return [c.descuento_forma_pago_activo, c.descuento_efectivo_pct, c.descuento_transfer_pct];
    };
    await esperarIgual(guardados, ['1', '5', '2.5']);

    await efectivo.fill('');
    await efectivo.blur();
    // The field is written when it is left, and the write reaches the back end a moment later.
    await esperarIgual(async () => (await ipc(app, 'obtener_config')).descuento_efectivo_pct, '0');
  });

  it('crea, edita y elige la lista de precios por defecto', async () => {
    const { page } = nav;
    await mostrarTarjeta(page, 'cfg-listas');
    const tarjeta = page.locator('#cfg-listas');
    await tarjeta.getByPlaceholder('Nombre de lista...').fill('  Mayorista ');
    await tarjeta.getByPlaceholder('Nombre de lista...').press('Enter');
    await aviso(page, 'Lista creada');
    const fila = tarjeta.locator('li', { hasText: 'Mayorista' });
    await fila.getByRole('button', { name: 'Editar' }).click();
    await tarjeta.getByLabel('Descripción').fill('Compras desde 12 unidades');
    await tarjeta.getByRole('button', { name: 'OK', exact: true }).click();
    await aviso(page, 'Lista actualizada');
    await fila.getByRole('button', { name: 'Defecto' }).click();
    await aviso(page, '"Mayorista" es ahora la lista por defecto');
    await fila.getByText('Por defecto').waitFor();
    await capturaLimpia(page, 'ajustes-listas-precios');

    const listas = await ipc(app, 'listar_listas_precios');
    const mayorista = listas.find((l) => l.nombre === 'Mayorista');
    assert.equal(mayorista.descripcion, 'Compras desde 12 unidades');
    assert.equal(mayorista.es_default, true);
    assert.equal(listas.filter((l) => l.es_default).length, 1);
    assert.deepEqual(nav.errores, []);
  });
});
