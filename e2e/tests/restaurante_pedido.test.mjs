// The order panel of a table: dishes added with and without a note, taken
// off, sent to the kitchen; tables joined; the bill asked for, a partial
// payment, a split bill charged part by part, the whole order charged as a
// sales note and the table kept with a new order; a cancelled order. A call
// that fails leaves what the waiter chose on screen.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captura, esperarIgual, esperarQuieta, ipc } from '../lib/app.mjs';
import { aviso, ventasDelDia } from '../lib/punto_venta.mjs';
import { abrirPanel, dialogo, entrarRestaurante, grupo, panelPedido, pedidoEn, restaurante, tarjetaMesa } from '../lib/restaurante.mjs';

describe('panel del pedido', () => {
  let r;
  let nav;
  before(async () => {
    r = await restaurante({
      productos: {
        Locro: { precio_venta: 4.5, stock_actual: 50 },
        Cola: { precio_venta: 1.25, stock_actual: 50, destino_preparacion: 'BARRA' },
        Agua: { precio_venta: 1, stock_actual: 50, destino_preparacion: 'DIRECTO' },
        Ceviche: { precio_venta: 7, stock_actual: 0 },
      },
      zonas: { Salón: '#3b82f6' },
      mesas: [
        ['Mesa 1', 'Salón', 4],
        ['Mesa 2', 'Salón', 4],
        ['Mesa 3', 'Salón', 2],
        ['Mesa 4', 'Salón', 2],
        ['Mesa 5', 'Salón', 4],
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

  const pedidoDe = async (mesa) => (await ipc(r.app, 'rest_listar_mesas_con_estado')).find((m) => m.nombre === mesa).pedido_id;
  const cerrarPanel = async (page) => {
    await panelPedido(page).getByRole('button', { name: 'Cerrar', exact: true }).click();
    await panelPedido(page).waitFor({ state: 'detached' });
  };
  const insignias = (g) => g.locator('.rs-insignia-item').allTextContents();

  it('agrega platos con y sin observación, quita uno y envía lo nuevo a cocina', async () => {
    const { page } = nav;
    await tarjetaMesa(page, 'Mesa 1').click();
    await dialogo(page, 'Abrir pedido — Mesa 1').getByRole('button', { name: 'Abrir pedido' }).click();
    const panel = panelPedido(page);
    await panel.getByText('Sin ítems aún.', { exact: false }).waitFor();

    await panel.getByRole('button', { name: '+ Agregar productos' }).click();
    const selector = dialogo(page, 'Agregar productos');
    await selector.getByTestId('productos-mostrados').getByText('4 producto(s)').waitFor();
    // A dish without stock cannot be chosen.
    const ceviche = selector.getByTestId('producto-mesa').filter({ hasText: 'Ceviche' });
    assert.match(await ceviche.textContent(), /SIN STOCK/);
    assert.equal(await ceviche.getByRole('button').first().isDisabled(), true);

    const locro = selector.getByTestId('producto-mesa').filter({ hasText: 'Locro' }).getByRole('button').first();
    await locro.click();
    await aviso(page, '+ Locro');
    await esperarIgual(() => grupo(page, 'Locro').locator('.rs-item-cant').textContent(), '1');
    await locro.click();
    await esperarIgual(() => grupo(page, 'Locro').locator('.rs-item-cant').textContent(), '2');

    await selector.getByRole('button', { name: 'Agregar Cola con observación' }).click();
    const nota = dialogo(page, 'Observación para Cola');
    await nota.getByPlaceholder('Ej: sin cebolla, término medio, picante...').fill('  sin hielo ');
    await nota.getByPlaceholder('Ej: sin cebolla, término medio, picante...').press('Enter');
    await grupo(page, 'Cola').getByText('↳ sin hielo').waitFor();
    assert.deepEqual(await insignias(grupo(page, 'Cola')), ['🍷 BARRA NUEVO']);

    await selector.getByPlaceholder('Buscar producto...').fill('agu');
    await selector.getByTestId('productos-mostrados').getByText('1 producto(s)').waitFor();
    await selector.getByTestId('producto-mesa').getByRole('button').first().click();
    await grupo(page, 'Agua').waitFor();
    assert.deepEqual(await insignias(grupo(page, 'Agua')), ['📦 DIRECTO']);
    await selector.getByRole('button', { name: 'Cerrar' }).click();

    await grupo(page, 'Locro').getByRole('button', { name: 'Quitar uno de Locro' }).click();
    await aviso(page, 'Quitado: Locro');
    await esperarIgual(() => grupo(page, 'Locro').locator('.rs-item-cant').textContent(), '1');
    assert.equal(await panel.getByTestId('total-pedido').textContent(), '$6.75');

    // Lines for direct dispatch are already sent: two go to the kitchen.
    await panel.getByRole('button', { name: '🔔 Enviar cocina (2)' }).click();
    await aviso(page, /2 ítem\(s\) enviado\(s\)/);
    const enviar = panel.getByRole('button', { name: /🔔 Enviar cocina/ });
    await esperarIgual(() => enviar.getAttribute('title'), 'No hay ítems nuevos');
    assert.equal(await enviar.isDisabled(), true);
    await panel.getByRole('button', { name: '🖨 Reimprimir comanda' }).waitFor();
    assert.deepEqual(await insignias(grupo(page, 'Locro')), []);
    assert.equal(await grupo(page, 'Locro').getByRole('button', { name: /Quitar uno/ }).count(), 0);
    const cola = await ipc(r.app, 'rest_listar_items_cocina_pendientes');
    assert.deepEqual(cola.map((i) => [i.producto_nombre, i.info_adicional, i.estado_cocina]), [
      ['Locro', null, 'PENDIENTE'],
      ['Cola', 'sin hielo', 'PENDIENTE'],
    ]);

    // The same dish again is a new group; taking one off touches only it.
    await panel.getByRole('button', { name: '+ Agregar productos' }).click();
    await selector.getByTestId('producto-mesa').filter({ hasText: 'Locro' }).getByRole('button').first().click();
    await esperarIgual(() => grupo(page, 'Locro').count(), 2);
    await selector.getByRole('button', { name: 'Cerrar' }).click();
    await grupo(page, 'Locro').nth(1).getByRole('button', { name: 'Quitar uno de Locro' }).click();
    await esperarIgual(() => grupo(page, 'Locro').count(), 1);
    assert.equal((await ipc(r.app, 'rest_obtener_pedido', { id: await pedidoDe('Mesa 1') })).items.length, 3);
    for (const b of await panel.getByRole('button').all()) if (await b.isVisible()) assert.ok((await b.boundingBox()).height >= 28);
    await captura(page, 'restaurante-panel-enviado');
    await cerrarPanel(page);
  });

  it('une una mesa libre y la desune; si la mesa se ocupa entretanto, el error deja la elección en pantalla', async () => {
    const { page } = nav;
    const panel = await abrirPanel(page, 'Mesa 1');
    await panel.getByRole('button', { name: '🔗 Unir mesas' }).click();
    const unir = dialogo(page, '🔗 Unir mesas a Mesa 1');
    await unir.getByRole('button', { name: /Mesa 3/ }).click();
    await unir.getByRole('button', { name: /Mesa 4/ }).click();
    await unir.getByText('2 mesa(s) · +4 comensales').waitFor();
    // Another terminal takes Mesa 4 meanwhile.
    await pedidoEn(r.app, r.ids.mesas['Mesa 4']);
    await unir.getByRole('button', { name: '🔗 Unir (2)' }).click();
    await aviso(page, 'No se pudieron unir mesas: La mesa Mesa 4 ya tiene un pedido propio abierto');
    assert.equal(await unir.getByRole('button', { name: '✓ Mesa 4 cap. 2' }).count(), 1);
    await unir.getByRole('button', { name: /Mesa 4/ }).click();
    await unir.getByRole('button', { name: '🔗 Unir (1)' }).click();
    await aviso(page, '1 mesa(s) unida(s) al pedido');
    await panel.getByRole('button', { name: '🔗 Unir mesas (ya unidas: 1)' }).waitFor();
    await panel.getByRole('button', { name: 'Desunir Mesa 3' }).click();
    await dialogo(page, 'Desunir mesa').getByText('¿Liberar la Mesa 3 del grupo? Sus ítems quedan en la mesa principal.').waitFor();
    await dialogo(page, 'Desunir mesa').getByRole('button', { name: 'Aceptar' }).click();
    await aviso(page, 'Mesa 3 liberada del grupo');
    await panel.getByRole('button', { name: '🔗 Unir mesas', exact: true }).waitFor();
    await cerrarPanel(page);
  });

  it('pide la cuenta, toma un abono, divide la cuenta y cobra cada parte', async () => {
    const { page } = nav;
    const panel = await abrirPanel(page, 'Mesa 1');
    await panel.getByRole('button', { name: '📄 Pedir cuenta' }).click();
    await aviso(page, /Cuenta (solicitada|marcada)/);
    await panel.getByText('CUENTA PEDIDA').waitFor();
    await panel.getByRole('button', { name: '🖨 Reimprimir cuenta' }).waitFor();
    await panel.getByRole('button', { name: '+ Agregar productos (mesa pidió cuenta)' }).click();
    await page.getByText('Si agrega más productos, deberá reimprimir la pre-cuenta.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Cancelar', exact: true }).last().click();

    // A partial payment above the balance is refused and the amount stays typed.
    await panel.getByRole('button', { name: '+ Registrar pago parcial (abono)', exact: true }).click();
    const abono = dialogo(page, 'Registrar pago parcial');
    const monto = abono.getByLabel('Monto del abono');
    assert.equal(await monto.inputValue(), '6.75');
    await monto.fill('6.77');
    await abono.getByRole('button', { name: 'Registrar abono' }).click();
    await aviso(page, 'El abono no puede superar el saldo ($6.75)');
    assert.equal(await monto.inputValue(), '6.77');
    await monto.fill('2,5');
    await abono.getByRole('button', { name: 'Registrar abono' }).click();
    await aviso(page, 'Abono de $2.50 registrado · Saldo $4.25');
    await panel.getByTestId('saldo-pedido').getByText('$4.25').waitFor();
    await panel.getByText('Abonado (parcial)').waitFor();
    await panel.getByRole('button', { name: '💰 Cobrar $4.25 (saldo)' }).click();
    // The charge dialog asks for the balance the button names, not the total.
    const cobro = dialogo(page, 'Cobrar $4.25');
    await cobro.getByRole('button', { name: 'Cancelar' }).click();
    await cobro.waitFor({ state: 'detached' });

    await panel.getByRole('button', { name: '✂️ Dividir cuenta entre varios' }).click();
    const dividir = dialogo(page, '✂️ Dividir cuenta');
    const partes = dividir.getByLabel('Número de partes');
    assert.equal(await partes.inputValue(), '2');
    await dividir.getByRole('button', { name: 'Menos partes' }).click();
    assert.equal(await partes.inputValue(), '2');
    await partes.fill('35');
    await dividir.getByRole('button', { name: '✂️ Dividir en 20' }).waitFor();
    await partes.fill('3');
    // The held $2.50 is already paid: the parts share the $4.25 left.
    await dividir.getByText('Saldo a dividir').waitFor();
    // $4.25 does not split into equal cents: the preview is the back end's
    // split, the first parts taking a cent more, and the notice says the same.
    await dividir.getByTestId('cuota-parte').filter({ hasText: '$1.42 / $1.42 / $1.41' }).waitFor();
    await dividir.getByRole('button', { name: '✂️ Dividir en 3' }).click();
    await aviso(page, 'Cuenta dividida en 3 partes ($1.42 / $1.42 / $1.41)');
    const division = panel.getByTestId('division');
    await division.getByText('✂️ Cuenta dividida en 3 partes').waitFor();
    assert.deepEqual(await division.getByTestId('parte').evaluateAll((l) => l.map((e) => e.firstElementChild.textContent)), [
      'Parte 1/3 · $1.42',
      'Parte 2/3 · $1.42',
      'Parte 3/3 · $1.41',
    ]);
    // A split bill is charged part by part: the panel no longer offers to
    // change its lines, take an advance, split it again or charge it whole;
    // while no part is charged it may still be cancelled or its split undone.
    for (const nombre of ['+ Agregar productos (mesa pidió cuenta)', '+ Registrar pago parcial (abono)', '✂️ Dividir cuenta entre varios'])
      assert.equal(await panel.getByRole('button', { name: nombre }).count(), 0, nombre);
    assert.equal(await panel.getByRole('button', { name: /💰 Cobrar \$/ }).count(), 0);
    await division.getByRole('button', { name: 'Cancelar división' }).waitFor();
    await panel.getByRole('button', { name: 'Cancelar', exact: true }).waitFor();

    const cobrarParte = async (n, forma) => {
      await division.getByTestId('parte').nth(n - 1).getByRole('button', { name: '💰 Cobrar' }).click();
      const cobro = dialogo(page, n === 3 ? 'Cobrar $1.41' : 'Cobrar $1.42');
      // Only the last part's charge frees the table, and the dialog says so.
      await cobro
        .getByText(n === 3 ? 'Se generará una nota de venta y la mesa quedará libre.' : 'la mesa sigue abierta hasta cobrar las demás partes', { exact: false })
        .waitFor();
      assert.equal(await cobro.getByText('la mesa quedará libre', { exact: false }).count(), n === 3 ? 1 : 0);
      await cobro.getByRole('button', { name: forma }).click();
    };
    // The order and its split show as read together: with the order's new
    // reading held back, the split's own (part 1 charged) is not shown beside
    // the order's old steps, which still offer to undo the split.
    let soltarPedido;
    const pedidoSuelto = new Promise((r) => (soltarPedido = r));
    await page.route('**/ipc/rest_obtener_pedido', async (route) => {
      await pedidoSuelto;
      await route.continue().catch(() => {});
    });
    const partesReleidas = page.waitForResponse((r) => r.url().endsWith('/ipc/rest_listar_subcuentas'));
    await cobrarParte(1, '💵 Efectivo');
    await aviso(page, 'Sub-cuenta 1 cobrada · Quedan 2 pendiente(s)');
    await partesReleidas;
    await esperarQuieta(page);
    assert.equal(await division.getByText('COBRADA').count(), 0);
    await division.getByRole('button', { name: 'Cancelar división' }).waitFor();
    soltarPedido();
    await division.getByTestId('parte').first().getByText('COBRADA').waitFor();
    await page.unroute('**/ipc/rest_obtener_pedido');
    assert.equal(await division.getByRole('button', { name: 'Cancelar división' }).count(), 0);
    // A charged part is a sale: it is not charged again, and the order is no
    // longer cancelled.
    assert.equal(await division.getByTestId('parte').first().getByRole('button', { name: '💰 Cobrar' }).count(), 0);
    assert.equal(await panel.getByRole('button', { name: 'Cancelar', exact: true }).count(), 0);
    // While the parts are read again after a charge, no part is offered for
    // charging: the last part's dialog must start from the reading that says
    // it frees the table, not from the one before.
    let soltarPartes;
    const partesSueltas = new Promise((r) => (soltarPartes = r));
    await page.route('**/ipc/rest_listar_subcuentas', async (route) => {
      await partesSueltas;
      await route.continue().catch(() => {});
    });
    await cobrarParte(2, '💳 Tarjeta');
    await aviso(page, 'Sub-cuenta 2 cobrada · Quedan 1 pendiente(s)');
    const cobrarTercera = division.getByTestId('parte').nth(2).getByRole('button', { name: '💰 Cobrar' });
    await esperarIgual(() => cobrarTercera.isDisabled(), true);
    soltarPartes();
    await page.unroute('**/ipc/rest_listar_subcuentas');
    await cobrarParte(3, '💵 Efectivo');
    await aviso(page, 'Sub-cuenta 3 cobrada · 🎉 Mesa liberada (todas pagadas)');
    await panel.waitFor({ state: 'detached' });
    await esperarIgual(() => tarjetaMesa(page, 'Mesa 1').locator('.rs-insignia').textContent(), 'LIBRE');
    const ventas = (await ventasDelDia(r.app)).filter((v) => (v.observacion ?? '').includes('Sub-cuenta'));
    // The first part's sale carries the held payment too.
    assert.deepEqual(ventas.map((v) => v.total).sort((a, b) => a - b), [1.41, 1.42, 3.92]);
    assert.deepEqual(new Set(ventas.map((v) => v.tipo_documento)), new Set(['NOTA_VENTA']));
  });

  it('cobra con tarjeta lo que el abono en efectivo no cubre, en una nota de venta mixta, y deja la mesa ocupada con una cuenta nueva', async () => {
    const { page } = nav;
    const pedidoId = await pedidoEn(r.app, r.ids.mesas['Mesa 2'], [[r.ids.Locro], [r.ids.Cola]], { mesero: 'Lucía', comensales: 3 });
    await ipc(r.app, 'rest_registrar_abono', { pedidoId, monto: 2, formaPago: 'EFECTIVO', bancoId: null, referenciaPago: null });
    await tarjetaMesa(page, 'Mesa 2').getByText('💵 Cuenta parcial · saldo $3.75').waitFor();
    const panel = await abrirPanel(page, 'Mesa 2');
    await panel.getByText('Consumido').waitFor();
    await panel.getByRole('button', { name: '💰 Cobrar $3.75 (saldo)' }).click();
    // The dialog asks for the balance; the sale carries the advance too.
    await dialogo(page, 'Cobrar $3.75').getByRole('button', { name: '💳 Tarjeta' }).click();
    await aviso(page, /Venta .+ registrada/);
    const liberar = dialogo(page, '¿Liberar la Mesa 2?');
    await liberar.getByText('• Aceptar = la mesa queda LIBRE.', { exact: false }).waitFor();
    await liberar.getByRole('button', { name: 'Cancelar' }).click();
    await aviso(page, 'Mesa sigue ocupada — cuenta nueva abierta');
    await panel.waitFor({ state: 'detached' });

    const venta = (await ventasDelDia(r.app)).find((v) => (v.observacion ?? '').includes(`Pedido #${pedidoId}`));
    assert.equal(venta.forma_pago, 'MIXTO');
    assert.equal(venta.total, 5.75);
    assert.equal(venta.tipo_documento, 'NOTA_VENTA');
    const m2 = (await ipc(r.app, 'rest_listar_mesas_con_estado')).find((m) => m.nombre === 'Mesa 2');
    assert.notEqual(m2.pedido_id, pedidoId);
    assert.deepEqual([m2.estado, m2.mesero_nombre, m2.comensales, m2.total_actual], ['OCUPADA', 'Lucía', 3, 0]);
    const viejo = await ipc(r.app, 'rest_obtener_pedido', { id: pedidoId });
    assert.equal(viejo.pedido.estado, 'COBRADO');
    assert.deepEqual(viejo.abonos.map((a) => a.estado), ['APLICADO']);
  });

  it('cancela un pedido sin registrar venta y libera la mesa', async () => {
    const { page } = nav;
    await pedidoEn(r.app, r.ids.mesas['Mesa 5'], [[r.ids.Locro]]);
    const panel = await abrirPanel(page, 'Mesa 5');
    await panel.getByRole('button', { name: 'Cancelar', exact: true }).click();
    const d = dialogo(page, '¿Cancelar pedido?');
    await d.getByText('SIN registrar venta').waitFor();
    await d.getByRole('button', { name: 'No, volver' }).click();
    await panel.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await d.getByRole('button', { name: 'Sí, cancelar pedido' }).click();
    await aviso(page, 'Pedido cancelado');
    await panel.waitFor({ state: 'detached' });
    await esperarIgual(() => tarjetaMesa(page, 'Mesa 5').locator('.rs-insignia').textContent(), 'LIBRE');
  });

  // The button is tied to the order's "cobrar" flag: a panel that drew it
  // from anything else would let an empty order be charged.
  it('"Cobrar" sigue lo que el pedido permite: un pedido vacío no se cobra; con un plato, sí', async () => {
    const { page } = nav;
    const pedido = await pedidoEn(r.app, r.ids.mesas['Mesa 5']);
    const panel = await abrirPanel(page, 'Mesa 5');
    await panel.getByText('Sin ítems aún.', { exact: false }).waitFor();
    const cobrar = panel.getByRole('button', { name: /💰 Cobrar/ });
    assert.equal((await ipc(r.app, 'rest_obtener_pedido', { id: pedido })).acciones.cobrar, false);
    assert.equal(await cobrar.isDisabled(), true);
    await ipc(r.app, 'rest_agregar_item', { pedidoId: pedido, productoId: r.ids.Locro, cantidad: 1, infoAdicional: null });
    // Opened again, the panel reads the order with its dish.
    await cerrarPanel(page);
    await abrirPanel(page, 'Mesa 5');
    await panel.getByRole('button', { name: '💰 Cobrar $4.50' }).and(page.locator(':enabled')).waitFor();
    assert.equal((await ipc(r.app, 'rest_obtener_pedido', { id: pedido })).acciones.cobrar, true);
  });
});
