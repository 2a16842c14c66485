// The expiry screen's list of every batch, on a shop with more batches than a
// page holds: it shows a page by expiry date, "Ver más" adds the next, and its
// figures are those of every batch the filters let through.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, ipc } from '../lib/app.mjs';
import { entrar, panel } from '../lib/gestion.mjs';
import { crearProducto, PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const fechaEn = (dias) => {
  const d = new Date();
  d.setDate(d.getDate() + dias);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

describe('caducidad por páginas', () => {
  let app;
  let visor;
  let nav;
  let todos;

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ config: { modulo_caducidad: '1' } }));
    const leche = await crearProducto(app, { nombre: 'Leche en lotes', codigo: 'LL1', precio_venta: 1, stock_actual: 500, requiere_caducidad: true });
    // 205 batches, a page of 200 and five more: the last five expire last.
    for (let i = 0; i < 205; i++) await ipc(app, 'registrar_lote_caducidad', { productoId: leche, lote: `L${i}`, fechaCaducidad: fechaEn(i - 10), cantidad: 2 });
    todos = await ipc(app, 'listar_todos_lotes', { limite: 1 });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('muestra una página de todos los lotes, "Ver más" añade la siguiente y las cifras son las de todos', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/caducidad`);
    const p = panel(page, '/caducidad');
    await p.getByRole('button', { name: '📋 Todos los lotes' }).click();
    const filas = p.locator('tbody tr');
    await filas.nth(199).waitFor();
    assert.equal(await filas.count(), 200);
    // The figures are those of every batch, not of the page.
    assert.equal(todos.vencidos + todos.por_vencer + todos.ok, 205);
    assert.equal(await p.getByTestId('cifra-vencidos').textContent(), String(todos.vencidos));
    assert.equal(await p.getByTestId('cifra-por-vencer').textContent(), String(todos.por_vencer));
    await p.getByText('410', { exact: true }).waitFor();
    await p.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(204).waitFor();
    assert.equal(await filas.count(), 205);
    assert.equal(await p.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.equal(await filas.nth(204).locator('td:nth-child(2)').textContent(), 'L204');
    await captura(page, 'caducidad-paginas');
    assert.deepEqual(nav.errores, []);
  });
});
