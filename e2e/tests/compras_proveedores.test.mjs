// The suppliers of a shop with more of them than a page: the suppliers screen
// reads them a page at a time and searches over all of them, and a purchase
// picks a supplier the list has not read from those its search finds.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarIgual, ipc } from '../lib/app.mjs';
import { entrar } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

describe('proveedores por páginas', () => {
  let app;
  let visor;
  let nav;

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    for (let i = 0; i < 130; i++)
      await ipc(app, 'crear_proveedor', { proveedor: { nombre: `Proveedor Paginado ${String(i).padStart(3, '0')}`, dias_credito: 30, activo: true } });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('la lista lee una página y la siguiente con Ver más, y busca entre todos', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    await page.getByRole('tab', { name: 'Proveedores' }).click();
    const filas = page.getByRole('row').filter({ hasText: 'Proveedor Paginado' });
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    await page.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(129).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Ver más' }).count(), 0);
    await page.getByPlaceholder('Buscar proveedor por nombre o RUC...').fill('paginado 12');
    // Row 129 is on screen before the search answers too: what says the
    // search has answered is the list holding only what it found.
    await esperarIgual(() => filas.count(), 10);
    await page.getByRole('row').filter({ hasText: 'Proveedor Paginado 129' }).waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('la compra elige un proveedor de los que su búsqueda encuentra', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    await page.getByRole('button', { name: '+ Nueva Compra' }).click();
    const form = page.getByTestId('nueva-compra');
    const selector = form.getByRole('combobox', { name: 'Proveedor' });
    await selector.locator('option', { hasText: 'Proveedor Paginado 099' }).waitFor({ state: 'attached' });
    assert.equal(await selector.locator('option', { hasText: 'Proveedor Paginado 129' }).count(), 0);
    await form.getByRole('searchbox', { name: 'Buscar proveedor' }).fill('paginado 129');
    await selector.selectOption({ label: 'Proveedor Paginado 129' });
    // The chosen supplier stays on offer when the search moves on.
    await form.getByRole('searchbox', { name: 'Buscar proveedor' }).fill('');
    await selector.locator('option', { hasText: 'Proveedor Paginado 000' }).waitFor({ state: 'attached' });
    // The list of the empty search may draw before the chosen one is put back in it.
    const elegido = String((await ipc(app, 'listar_proveedores', { texto: 'paginado 129' }))[0].id);
    await esperarIgual(() => selector.inputValue(), elegido);
    assert.deepEqual(nav.errores, []);
  });
});
