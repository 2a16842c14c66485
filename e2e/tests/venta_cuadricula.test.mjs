// The touch grid of the sale screen reads the catalogue a page at a time:
// scrolling to its end brings the next tiles, a category or the search text
// asks the back end for that part alone, and a tile still goes into the cart.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, campoBusqueda, capturaLimpia, crearProducto, lineaDe, tiendaAbierta } from '../lib/punto_venta.mjs';

const FRUTAS = 130;
const LACTEOS = 25;
const POR_PAGINA = 60;

describe('cuadrícula táctil por páginas', () => {
  let tienda;
  let nav;
  let frutas;
  let lacteos;
  before(async () => {
    tienda = await tiendaAbierta();
    frutas = await ipc(tienda.app, 'crear_categoria', { categoria: { nombre: 'Frutas', activo: true } });
    lacteos = await ipc(tienda.app, 'crear_categoria', { categoria: { nombre: 'Lácteos', activo: true } });
    const pendientes = [];
    for (let i = 0; i < FRUTAS; i++)
      pendientes.push(crearProducto(tienda.app, { nombre: `FRUTA ${String(i).padStart(3, '0')}`, categoria_id: frutas, codigo: `F${i}` }));
    for (let i = 0; i < LACTEOS; i++)
      pendientes.push(crearProducto(tienda.app, { nombre: `QUESO ${String(i).padStart(2, '0')}`, categoria_id: lacteos, codigo: `Q${i}` }));
    await Promise.all(pendientes);
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  const tiles = (page) => page.locator('.pv-tile');
  const nombres = (page) => page.locator('.pv-tile .pv-tile-nombre').allTextContents();
  const alFinal = (page) => page.locator('.pv-grid').evaluate((g) => g.scrollTo({ top: g.scrollHeight }));
  const cuenta = async (page, n) => page.waitForFunction((n) => document.querySelectorAll('.pv-tile').length === n, n);

  it('muestra la primera página y trae más al llegar al final, sin repetir ni saltar productos', async () => {
    const { page } = nav;
    await cuenta(page, POR_PAGINA);
    await page.getByText('Cargando más productos...').waitFor();
    const total = FRUTAS + LACTEOS;
    while ((await tiles(page).count()) < total) {
      const antes = await tiles(page).count();
      await alFinal(page);
      await page.waitForFunction((n) => document.querySelectorAll('.pv-tile').length > n, antes);
    }
    const vistos = await nombres(page);
    assert.equal(vistos.length, total);
    assert.equal(new Set(vistos).size, total);
    const esperados = [
      ...Array.from({ length: FRUTAS }, (_, i) => `FRUTA ${String(i).padStart(3, '0')}`),
      ...Array.from({ length: LACTEOS }, (_, i) => `QUESO ${String(i).padStart(2, '0')}`),
    ];
    assert.deepEqual(vistos, esperados);
    // The whole grid is read: nothing more to ask for.
    assert.equal(await page.getByText('Cargando más productos...').count(), 0);
    await capturaLimpia(page, 'venta-cuadricula-completa');
  });

  it('una categoría muestra solo sus productos y vuelve a Todos desde el principio', async () => {
    const { page } = nav;
    await page.locator('.pv-cat', { hasText: 'Lácteos' }).click();
    await cuenta(page, LACTEOS);
    for (const n of await nombres(page)) assert.match(n, /^QUESO /);
    assert.equal(await page.getByText('Cargando más productos...').count(), 0);
    await capturaLimpia(page, 'venta-cuadricula-categoria');

    await page.locator('.pv-cat', { hasText: 'Frutas' }).click();
    await cuenta(page, POR_PAGINA);
    await alFinal(page);
    await cuenta(page, 2 * POR_PAGINA);
    await alFinal(page);
    await cuenta(page, FRUTAS);
    for (const n of await nombres(page)) assert.match(n, /^FRUTA /);

    await page.getByRole('button', { name: 'Todos', exact: true }).click();
    await cuenta(page, POR_PAGINA);
    assert.equal((await nombres(page))[0], 'FRUTA 000');
  });

  it('el texto de búsqueda filtra la cuadrícula en el servidor y un toque agrega el producto', async () => {
    const { page } = nav;
    await campoBusqueda(page).fill('queso 1');
    await cuenta(page, 10);
    for (const n of await nombres(page)) assert.match(n, /^QUESO 1\d$/);
    // The search's own list opens over the grid; the tile is what is tapped.
    await page.locator('.pv-tile-boton', { hasText: 'QUESO 12' }).dispatchEvent('click');
    await lineaDe(page, 'QUESO 12').waitFor();
    await campoBusqueda(page).fill('');
    await cuenta(page, POR_PAGINA);
  });
});
