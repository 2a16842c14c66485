// A cashier without permissions opens every screen that every signed-in user
// may open (start, sale, cash, sales list, receivables, tables, kitchen), and
// none of them asks the back end for anything she is refused, nor offers her
// an action it would refuse; the documents screen is not hers.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { esperarIgual, ipc } from '../lib/app.mjs';
import { entrarRestaurante, pedidoEn, restaurante } from '../lib/restaurante.mjs';

const PIN_CAJERA = '4321';

describe('acceso: las pantallas de todo usuario con una cajera sin permisos', () => {
  let r;
  let nav;
  // Every command the page sent and the back end refused, by name.
  const rechazados = [];
  // The commands sent and not yet answered.
  const enCurso = new Set();

  before(async () => {
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, precio_costo: 2, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6' },
      mesas: [['Mesa 1', 'Salón', 4], ['Mesa 2', 'Salón', 2]],
    });
    await ipc(r.app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: PIN_CAJERA, rol: 'CAJERO', permisos: '{}' } });
    await pedidoEn(r.app, r.ids.mesas['Mesa 1'], [[r.ids.Locro]]);
    await ipc(r.app, 'rest_enviar_cocina', { pedidoId: (await ipc(r.app, 'rest_listar_pedidos_abiertos'))[0].id });
    nav = await entrarRestaurante(r.app, '/', PIN_CAJERA);
    const ipcDe = (req) => /^\/ipc\/([^/]+)$/.exec(new URL(req.url()).pathname)?.[1];
    nav.page.on('request', (req) => {
      if (ipcDe(req)) enCurso.add(req);
    });
    nav.page.on('requestfailed', (req) => enCurso.delete(req));
    nav.page.on('requestfinished', async (req) => {
      const nombre = ipcDe(req);
      if (!nombre) return;
      const res = await req.response();
      if (res && (res.status() === 401 || res.status() === 403)) rechazados.push(nombre);
      enCurso.delete(req);
    });
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  const pantallas = [
    ['/', (p) => p.getByText('Bienvenido, Ana Cajera')],
    ['/pos', (p) => p.locator('.pv-tile').first()],
    ['/caja', (p) => p.locator('[data-panel="/caja"]')],
    ['/ventas', (p) => p.locator('[data-panel="/ventas"]')],
    ['/cuentas', (p) => p.locator('[data-panel="/cuentas"]')],
    ['/mesas', (p) => p.locator('[data-testid="mesa"][data-mesa="Mesa 1"]')],
    ['/cocina', (p) => p.locator('[data-panel="/cocina"]').getByText('Locro').first()],
  ];
  for (const [ruta, visible] of pantallas) {
    it(`abre ${ruta} sin que se le niegue nada`, async () => {
      const { page } = nav;
      await page.goto(`${r.app.base}${ruta}`);
      await visible(page).waitFor();
      // What the screen asked for on opening has been answered.
      await esperarIgual(() => enCurso.size, 0);
      assert.deepEqual(rechazados, []);
    });
  }

  it('no abre los documentos del SRI', async () => {
    const { page } = nav;
    await page.goto(`${r.app.base}/contabilidad`);
    await esperarIgual(() => page.evaluate(() => location.pathname), '/');
    assert.equal(await page.getByRole('link', { name: 'Documentos SRI' }).count(), 0);
  });

  // Opening an order is for whoever attends tables: a free table offers her
  // no "Abrir pedido" that the back end would refuse.
  it('no le ofrece abrir un pedido en una mesa libre', async () => {
    const { page } = nav;
    await page.goto(`${r.app.base}/mesas`);
    const libre = page.locator('[data-testid="mesa"][data-mesa="Mesa 2"]');
    await libre.waitFor();
    await libre.click();
    await page.waitForTimeout(300);
    assert.equal(await page.getByText('Abrir pedido — Mesa 2').count(), 0);
    assert.deepEqual(rechazados, []);
  });
});
