// The kitchen queue: dishes by table, coloured by the table's wait, one tap
// per state from waiting to delivered, the state chips, and a queue that
// follows the tables' sendings on its own.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captura, esperarIgual, ipc } from '../lib/app.mjs';
import { aviso } from '../lib/punto_venta.mjs';
import { entrarRestaurante, pedidoEn, restaurante, sql } from '../lib/restaurante.mjs';

describe('cola de cocina', () => {
  let r;
  let nav;
  before(async () => {
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, stock_actual: 50 }, Seco: { precio_venta: 6, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6' },
      mesas: [
        ['Mesa 1', 'Salón', 4],
        ['Mesa 2', null, 4],
      ],
    });
    nav = await entrarRestaurante(r.app, '/cocina');
    await nav.page.getByText('🌟 Sin pedidos pendientes — ¡cocina al día!').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  const comandas = (page) => page.getByTestId('comanda');
  const chip = (page, texto) => page.getByRole('group', { name: 'Filtrar por estado' }).getByRole('button', { name: texto });

  it('muestra lo enviado por mesa, sin tocar nada, con el color de la espera', async () => {
    const { page } = nav;
    assert.equal(await page.getByText('Auto-actualización cada 8s').count(), 1);
    const p1 = await pedidoEn(r.app, r.ids.mesas['Mesa 1'], [[r.ids.Locro, 'sin cebolla'], [r.ids.Seco]], { mesero: 'Carlos' });
    await ipc(r.app, 'rest_enviar_cocina', { pedidoId: p1 });
    const p2 = await pedidoEn(r.app, r.ids.mesas['Mesa 2'], [[r.ids.Seco]]);
    await ipc(r.app, 'rest_enviar_cocina', { pedidoId: p2 });
    await sql(r.app, `UPDATE rest_pedido_items SET fecha_envio_cocina = datetime('now', 'localtime', '-16 minutes') WHERE pedido_id = ${p1} AND info_adicional IS NOT NULL`);
    await sql(r.app, `UPDATE rest_pedido_items SET fecha_envio_cocina = datetime('now', 'localtime', '-14 minutes', '-10 seconds') WHERE pedido_id = ${p2}`);

    await esperarIgual(() => comandas(page).locator('.rs-comanda-mesa').allTextContents(), ['Salón · Mesa 1', '— · Mesa 2']);
    await esperarIgual(() => comandas(page).evaluateAll((l) => l.map((e) => e.dataset.nivel)), ['tarde', 'aviso']);
    const m1 = comandas(page).first();
    assert.equal(await m1.locator('.rs-comanda-edad').textContent(), '⏱ 16m');
    assert.equal(await m1.locator('.rs-comanda-mesero').textContent(), '👤 Carlos');
    await m1.getByText('↳ sin cebolla').waitFor();
    assert.equal(await chip(page, 'Todos (3)').count(), 1);
    assert.equal(await chip(page, 'Pendientes (3)').count(), 1);
    for (const b of await page.getByTestId('plato').all()) {
      const caja = await b.boundingBox();
      assert.ok(caja.height >= 44);
      assert.ok(Number.parseFloat(await b.locator('.rs-plato-nombre').evaluate((e) => getComputedStyle(e).fontSize)) >= 20);
    }
    await captura(page, 'restaurante-cocina');
  });

  it('un toque por estado: empezar, listo y entregar, que lo saca de la cola', async () => {
    const { page } = nav;
    const plato = page.getByTestId('plato').filter({ hasText: 'sin cebolla' });
    assert.match(await plato.textContent(), /PENDIENTE.*▶ Empezar/);
    await plato.click();
    await esperarIgual(() => plato.getAttribute('data-estado'), 'EN_PREPARACION');
    assert.match(await plato.textContent(), /EN COCINA.*✓ Listo/);
    await chip(page, 'En cocina (1)').waitFor();

    // Only ready dishes in the chip's view; the counts still cover everything.
    await chip(page, /Listos/).click();
    await page.getByText('Sin ítems en este filtro').waitFor();
    await chip(page, 'Pendientes (2)').waitFor();
    await chip(page, /En cocina/).click();
    await plato.click();
    await page.getByText('Sin ítems en este filtro').waitFor();
    await chip(page, 'Listos (1)').click();
    assert.match(await plato.textContent(), /LISTO.*📦 Entregar/);
    await plato.click();
    await aviso(page, 'Entregado ✓');
    await esperarIgual(() => plato.count(), 0);
    await chip(page, 'Todos (2)').click();
    const cola = await ipc(r.app, 'rest_listar_items_cocina_pendientes');
    assert.equal(cola.some((i) => i.info_adicional === 'sin cebolla'), false);
  });
});
