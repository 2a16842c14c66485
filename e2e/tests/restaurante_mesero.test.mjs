// A waiter who is not an administrator: the restaurant's entries in the
// side bar, no way into the set-up, an order opened and served from the map,
// a refusal of the back end told on screen with the panel as it was, and a
// transfer that needs its reference.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { esperarIgual, ipc } from '../lib/app.mjs';
import { aviso, ventasDelDia } from '../lib/punto_venta.mjs';
import { abrirPanel, dialogo, entrarRestaurante, grupo, panelPedido, pedidoEn, restaurante, tarjetaMesa } from '../lib/restaurante.mjs';

const PIN_MESERO = '4321';

describe('mesero en el mapa de mesas', () => {
  let r;
  let nav;
  let bancoId;
  let pedidoMesa2;
  before(async () => {
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6' },
      mesas: [
        ['Mesa 1', 'Salón', 4],
        ['Mesa 2', 'Salón', 4],
      ],
      config: { transferencia_requiere_referencia: '1' },
    });
    bancoId = (
      await ipc(r.app, 'crear_cuenta_banco', {
        cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Restaurante', activa: true },
      })
    ).id;
    await ipc(r.app, 'crear_usuario', { usuario: { nombre: 'Pedro Mesero', pin: PIN_MESERO, rol: 'CAJERO', permisos: '{"atiende_mesas":true}' } });
    pedidoMesa2 = await pedidoEn(r.app, r.ids.mesas['Mesa 2'], [[r.ids.Locro]]);
    nav = await entrarRestaurante(r.app, '/mesas', PIN_MESERO);
    await tarjetaMesa(nav.page, 'Mesa 1').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  it('ve Mesas y Cocina en el menú, pero no la configuración', async () => {
    const { page } = nav;
    const menu = page.getByRole('navigation', { name: 'Menú principal' });
    await menu.getByRole('link', { name: 'Mesas' }).waitFor();
    await menu.getByRole('link', { name: 'Cocina' }).waitFor();
    assert.equal(await page.getByRole('button', { name: '⚙ Configurar' }).count(), 0);
    await page.goto(`${r.app.base}/config-mesas`);
    await esperarIgual(() => page.evaluate(() => location.pathname), '/');
    assert.equal(await page.getByRole('heading', { name: 'Configuración Restaurante' }).count(), 0);
  });

  it('abre y atiende una mesa; lo que su permiso no alcanza se avisa y el panel sigue igual', async () => {
    const { page } = nav;
    await page.goto(`${r.app.base}/mesas`);
    await tarjetaMesa(page, 'Mesa 1').click();
    await dialogo(page, 'Abrir pedido — Mesa 1').getByText('Mesero: Pedro Mesero').waitFor();
    await dialogo(page, 'Abrir pedido — Mesa 1').getByRole('button', { name: 'Abrir pedido' }).click();
    const panel = panelPedido(page);
    await panel.getByRole('button', { name: '+ Agregar productos' }).click();
    const selector = dialogo(page, 'Agregar productos');
    await selector.getByTestId('producto-mesa').filter({ hasText: 'Locro' }).getByRole('button').first().click();
    await grupo(page, 'Locro').waitFor();
    await selector.getByRole('button', { name: 'Cerrar' }).click();

    // Cancelling an order is not among his permissions.
    await panel.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await dialogo(page, '¿Cancelar pedido?').getByRole('button', { name: 'Sí, cancelar pedido' }).click();
    await aviso(page, 'No tiene permiso para cancelar pedidos');
    await dialogo(page, '¿Cancelar pedido?').getByRole('button', { name: 'No, volver' }).click();
    await grupo(page, 'Locro').waitFor();
    const m1 = (await ipc(r.app, 'rest_listar_mesas_con_estado')).find((m) => m.nombre === 'Mesa 1');
    assert.deepEqual([m1.estado, m1.mesero_nombre, m1.total_actual], ['OCUPADA', 'Pedro Mesero', 4.5]);
    await panel.getByRole('button', { name: 'Cerrar', exact: true }).click();
    await panel.waitFor({ state: 'detached' });
  });

  it('una transferencia pide su referencia, que no se pierde, y cobra con la cuenta elegida', async () => {
    const { page } = nav;
    await tarjetaMesa(page, 'Mesa 2').getByText('👤 Carlos').waitFor();
    const panel = await abrirPanel(page, 'Mesa 2');
    await panel.getByRole('button', { name: '💰 Cobrar $4.50' }).click();
    await dialogo(page, 'Cobrar $4.50').getByRole('button', { name: '🏦 Transferencia' }).click();
    const t = dialogo(page, '🏦 Cobrar por transferencia $4.50');
    assert.equal(await t.getByLabel('Cuenta bancaria de destino').inputValue(), String(bancoId));
    await t.getByRole('button', { name: 'Confirmar transferencia' }).click();
    await aviso(page, 'La referencia es obligatoria para transferencias (configurado en Cuentas Bancarias)');
    const ref = t.getByLabel('Referencia / N° comprobante *');
    await ref.fill(' TRX-0012345 ');
    await ref.press('Enter');
    await aviso(page, /Venta .+ registrada/);
    await dialogo(page, '¿Liberar la Mesa 2?').getByRole('button', { name: 'Aceptar' }).click();
    await panel.waitFor({ state: 'detached' });
    await esperarIgual(() => tarjetaMesa(page, 'Mesa 2').locator('.rs-insignia').textContent(), 'LIBRE');
    const venta = (await ventasDelDia(r.app)).find((v) => (v.observacion ?? '').includes(`Pedido #${pedidoMesa2}`));
    assert.deepEqual([venta.forma_pago, venta.total, venta.banco_id, venta.referencia_pago], ['TRANSFER', 4.5, bancoId, 'TRX-0012345']);
  });
});
