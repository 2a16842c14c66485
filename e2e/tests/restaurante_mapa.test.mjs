// The table map: zones as filters, each table's state, waiter, total and
// minutes open, a map that follows what other terminals do without a touch,
// and the way in to an order: a free table opens one, any other shows it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captura, esperarIgual, ipc } from '../lib/app.mjs';
import { aviso } from '../lib/punto_venta.mjs';
import { dialogo, entrarRestaurante, panelPedido, pedidoEn, restaurante, sql, tarjetaMesa } from '../lib/restaurante.mjs';

describe('mapa de mesas', () => {
  let r;
  let nav;
  before(async () => {
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, stock_actual: 50 }, Cola: { precio_venta: 1.25, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6', Terraza: '#10b981' },
      mesas: [
        ['Mesa 1', 'Salón', 4],
        ['Mesa 2', 'Salón', 4],
        ['Mesa 3', 'Terraza', 6],
        ['Mesa 4', 'Terraza', 2],
      ],
    });
    nav = await entrarRestaurante(r.app, '/mesas');
    await tarjetaMesa(nav.page, 'Mesa 1').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  const resumen = (page) => page.getByTestId('resumen-mesas').textContent();

  it('muestra las mesas por zona y filtra con los chips', async () => {
    const { page } = nav;
    assert.equal(await resumen(page), '4 mesas · 4 libres · 0 ocupadas');
    assert.equal(await page.getByTestId('total-abierto').textContent(), '$0.00');
    assert.equal(await tarjetaMesa(page, 'Mesa 3').locator('.rs-mesa-zona').textContent(), 'Terraza · 6 pax');
    await page.getByRole('group', { name: 'Zonas' }).getByRole('button', { name: 'Terraza' }).click();
    await esperarIgual(() => page.getByTestId('mesa').evaluateAll((l) => l.map((e) => e.dataset.mesa)), ['Mesa 3', 'Mesa 4']);
    await page.getByRole('group', { name: 'Zonas' }).getByRole('button', { name: 'Todas' }).click();
    await esperarIgual(() => page.getByTestId('mesa').count(), 4);
  });

  it('se actualiza sola con los pedidos de otras terminales: estado, mesero, total, cocina y minutos', async () => {
    const { page } = nav;
    const p1 = await pedidoEn(r.app, r.ids.mesas['Mesa 1'], [[r.ids.Locro], [r.ids.Cola]], { mesero: 'Carlos' });
    const p2 = await pedidoEn(r.app, r.ids.mesas['Mesa 2'], [[r.ids.Cola]]);
    await ipc(r.app, 'rest_pedir_cuenta', { pedidoId: p2 });
    await sql(r.app, `UPDATE rest_pedidos_abiertos SET fecha_apertura = datetime('now', 'localtime', '-75 minutes', '-20 seconds') WHERE id = ${p1}`);
    await esperarIgual(() => resumen(page), '4 mesas · 2 libres · 2 ocupadas · 1 esperando cuenta');
    const m1 = tarjetaMesa(page, 'Mesa 1');
    await esperarIgual(() => m1.locator('.rs-insignia').textContent(), 'OCUPADA');
    assert.match(await m1.textContent(), /👤 Carlos/);
    assert.equal(await m1.locator('.rs-mesa-total').textContent(), '$5.75');
    await esperarIgual(() => m1.getByTestId('minutos').textContent(), '⏱ 1h 15m');
    assert.equal(await m1.getByTitle('Ítems pendientes en cocina').textContent(), '🔔 2');
    assert.equal(await tarjetaMesa(page, 'Mesa 2').locator('.rs-insignia').textContent(), 'CUENTA');
    assert.equal(await page.getByTestId('total-abierto').textContent(), '$7.00');

    // A partial payment shows the balance on the tile.
    await ipc(r.app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(r.app, 'rest_registrar_abono', { pedidoId: p1, monto: 2, formaPago: 'EFECTIVO', bancoId: null, referenciaPago: null });
    await m1.getByText('💵 Cuenta parcial · saldo $3.75').waitFor();
    await captura(page, 'restaurante-mapa-ocupado');
  });

  it('una mesa unida muestra su mesa principal y abre el pedido de esa mesa', async () => {
    const { page } = nav;
    const pedidos = await ipc(r.app, 'rest_listar_mesas_con_estado');
    const p1 = pedidos.find((m) => m.nombre === 'Mesa 1').pedido_id;
    await ipc(r.app, 'rest_unir_mesas', { pedidoId: p1, mesasIds: [r.ids.mesas['Mesa 4']] });
    const m4 = tarjetaMesa(page, 'Mesa 4');
    await esperarIgual(() => m4.locator('.rs-insignia').textContent(), 'UNIDA');
    assert.match(await m4.textContent(), /🔗 Unida a Mesa 1/);
    assert.equal(await m4.getAttribute('title'), 'Unida a Mesa 1 — haga clic para ver el pedido');
    await tarjetaMesa(page, 'Mesa 1').getByTitle('Unida con 1 mesa(s) más').waitFor();
    await m4.click();
    const panel = panelPedido(page);
    await panel.getByRole('heading', { name: /Mesa 1/ }).waitFor();
    await panel.getByText('🔗 Mesa 4').waitFor();
    await panel.getByRole('button', { name: 'Cerrar' }).click();
    await panel.waitFor({ state: 'detached' });
  });

  it('una mesa libre abre un pedido con los comensales y muestra su panel', async () => {
    const { page } = nav;
    await tarjetaMesa(page, 'Mesa 3').click();
    const d = dialogo(page, 'Abrir pedido — Mesa 3');
    await d.getByText('Zona: Terraza').waitFor();
    await d.getByText('Mesero: ADMINISTRADOR').waitFor();
    const campo = d.getByLabel('Número de comensales');
    assert.equal(await campo.getAttribute('max'), '12');
    await campo.fill('5');
    await campo.press('Enter');
    await aviso(page, 'Pedido abierto en Mesa 3');
    const panel = panelPedido(page);
    await panel.getByText('Sin ítems aún. Haga clic en "+ Agregar productos".').waitFor();
    assert.match(await panel.locator('.gs-subtitulo').first().textContent(), /Terraza · 5 comensales \(cap\. 6\) · ADMINISTRADOR/);
    const pedido = (await ipc(r.app, 'rest_listar_mesas_con_estado')).find((m) => m.nombre === 'Mesa 3');
    assert.equal(pedido.estado, 'OCUPADA');
    assert.equal(pedido.comensales, 5);
    assert.equal(pedido.mesero_nombre, 'ADMINISTRADOR');
    // A click beside the panel closes it; the map has the table occupied.
    await page.mouse.click(20, 300);
    await panel.waitFor({ state: 'detached' });
    await esperarIgual(() => tarjetaMesa(page, 'Mesa 3').locator('.rs-insignia').textContent(), 'OCUPADA');
  });

  it('las mesas tienen tamaño de dedo', async () => {
    const { page } = nav;
    for (const b of await page.getByTestId('mesa').all()) assert.ok((await b.boundingBox()).height >= 44);
  });
});
