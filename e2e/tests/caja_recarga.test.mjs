// The cash screen left open in its tab while selling on another: its
// breakdown follows every sale and a table's cash advance, without a false
// alarm, and with the technical service on it also asks for the service
// advances it holds, without errors. A setting saved on the settings screen
// reaches a screen already open.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { aviso } from '../lib/ajustes.mjs';
import { ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, capturaLimpia, escanear, lineaDe, tiendaAbierta } from '../lib/punto_venta.mjs';

const DEL_SERVICIO = ['st_listar_holdings_caja', 'st_abonos_por_venta'];

describe('caja abierta en otra pestaña mientras se vende', () => {
  let tienda;
  let nav;
  const pedidos = [];
  before(async () => {
    tienda = await tiendaAbierta({
      config: { modulo_servicio_tecnico: '1' },
      productos: { PAN: { codigo: 'PAN', precio_venta: 1.5, stock_actual: 50 } },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
    nav.page.on('request', (r) => pedidos.push(new URL(r.url()).pathname));
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  const irA = async (page, tecla, ruta) => {
    await page.keyboard.press(tecla);
    await page.locator(`.tab.activa[data-path="${ruta}"]`).waitFor();
  };

  it('el desglose de la caja se recarga con cada venta hecha en la pestaña de venta', async () => {
    const { page } = nav;
    await irA(page, 'F5', '/caja');
    const desglose = page.getByTestId('desglose-caja');
    await desglose.getByText('Ventas EFECTIVO (0 ventas en esta sesión):').waitFor();

    for (const [n, esperado] of [
      [1, '$21.50'],
      [2, '$23.00'],
    ]) {
      await irA(page, 'F1', '/pos');
      await escanear(page, 'PAN');
      await lineaDe(page, 'PAN').waitFor();
      await page.keyboard.press('F9');
      await page.getByTestId('venta-completada').waitFor();
      await page.keyboard.press('F10');
      await irA(page, 'F5', '/caja');
      await desglose.getByText(`Ventas EFECTIVO (${n} ${n === 1 ? 'venta' : 'ventas'} en esta sesión):`).waitFor();
      assert.equal(await page.getByTestId('monto-esperado').textContent(), esperado);
      assert.equal(await page.getByText(/desincronización de la caja/).count(), 0);
    }
    await capturaLimpia(page, 'caja-tras-ventas-en-otra-pestana');
  });

  it('un depósito sobre la sesión abierta y una venta por transferencia se ven al volver, con la regla del efectivo del sistema', async () => {
    const { page } = nav;
    const [caja] = await ipc(tienda.app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    const banco = await ipc(tienda.app, 'crear_cuenta_banco', {
      cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Tienda', activa: true },
    });
    await ipc(tienda.app, 'registrar_deposito_cierre', { cajaId: caja.id, monto: 1.5, bancoId: banco.id, referencia: null, comprobanteImagen: null });
    await ipc(tienda.app, 'registrar_venta', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: tienda.ids.PAN, cantidad: 1, precio_unitario: 1.5, descuento: 0, iva_porcentaje: 0, subtotal: 1.5 }],
        forma_pago: 'TRANSFER',
        monto_recibido: 0,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
        referencia_pago: 'REF-1',
      },
    });
    // A card sale: its vouchers are counted at the closing from the panel.
    await ipc(tienda.app, 'registrar_venta', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: tienda.ids.PAN, cantidad: 2, precio_unitario: 1.5, descuento: 0, iva_porcentaje: 0, subtotal: 3 }],
        forma_pago: 'TARJETA',
        monto_recibido: 3,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
      },
    });
    await irA(page, 'F1', '/pos');
    await irA(page, 'F5', '/caja');
    const desglose = page.getByTestId('desglose-caja');
    const otras = desglose.getByTestId('otras-formas-pago');
    await otras.getByText('· Tarjeta:').waitFor();
    assert.deepEqual(
      await otras.locator('.gs-linea').evaluateAll((ls) => ls.map((l) => l.textContent)),
      ['· Transferencia (1 venta):$1.50', '· Tarjeta:$3.00'],
    );
    // 23.00 less the 1.50 deposited; the transfer sale is not a cash sale.
    await page.getByTestId('monto-esperado').getByText('$21.50', { exact: true }).waitFor();
    await desglose.getByText('Ventas EFECTIVO (2 ventas en esta sesión):').waitFor();
    const abierta = await ipc(tienda.app, 'obtener_caja_abierta');
    assert.equal(abierta.monto_esperado, 21.5);
    assert.deepEqual(nav.errores, []);
  });

  it('el abono en efectivo de una mesa entra al efectivo esperado en cuanto se recibe y se ve aparte en el desglose', async () => {
    const { page } = nav;
    const mesa = await ipc(tienda.app, 'rest_crear_mesa', { mesa: { nombre: 'Mesa 1', capacidad: 4, orden: 0 } });
    const pedido = await ipc(tienda.app, 'rest_abrir_pedido', { mesaId: mesa, meseroNombre: 'Ana', comensales: 2 });
    await ipc(tienda.app, 'rest_agregar_item', { pedidoId: pedido, productoId: tienda.ids.PAN, cantidad: 2 });
    await ipc(tienda.app, 'rest_registrar_abono', { pedidoId: pedido, monto: 1, formaPago: 'EFECTIVO' });
    await irA(page, 'F1', '/pos');
    await irA(page, 'F5', '/caja');
    const linea = page.getByTestId('desglose-caja').getByTestId('abonos-mesa');
    await linea.waitFor();
    assert.equal(await linea.textContent(), '(+/-) Abonos de mesas:+$1.00');
    // 21.50 and the 1.00 the drawer took.
    await page.getByTestId('monto-esperado').getByText('$22.50', { exact: true }).waitFor();
    assert.equal((await ipc(tienda.app, 'obtener_caja_abierta')).monto_esperado, 22.5);
    assert.deepEqual(nav.errores, []);
  });

  it('con el servicio técnico activo pide sus abonos retenidos y los de la venta sin errores', async () => {
    const { page } = nav;
    await page.keyboard.press('F4');
    await page.locator('.tab.activa[data-path="/ventas"]').waitFor();
    await page.getByTitle('Haga clic para ver el detalle completo').first().click();
    await page.getByTestId('detalle-venta').waitFor();
    await page.keyboard.press('Escape');
    for (const c of DEL_SERVICIO) assert.ok(pedidos.some((p) => p.endsWith(`/${c}`)), c);
    assert.deepEqual(nav.errores, []);
    assert.ok(pedidos.some((p) => p.endsWith('/obtener_resumen_caja')));
  });

  it('un ajuste guardado llega a la pantalla de ventas ya abierta', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Impr.', exact: true }).first().waitFor();
    await page.keyboard.press('F6');
    await page.getByTestId('configuracion').waitFor();
    await page.getByRole('switch', { name: 'Generar ticket como PDF (abrir en visor del sistema)' }).check();
    await page.locator('#cfg-impresora').getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Configuración guardada');
    await page.keyboard.press('F4');
    await page.locator('.tab.activa[data-path="/ventas"]').waitFor();
    await page.getByRole('button', { name: 'PDF', exact: true }).first().waitFor();
    assert.equal(await page.getByRole('button', { name: 'Impr.', exact: true }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });
});
