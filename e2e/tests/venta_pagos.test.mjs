// Mixed payment within the two-cent tolerance, a sale on credit, and the
// refusals of the back end (stock taken meanwhile, a price under the minimum)
// shown with its own text while nothing is registered.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captura, ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, capturaLimpia, aviso, escanear, lineaDe, stockDe, tiendaAbierta, totalEnPantalla, ventasDelDia } from '../lib/punto_venta.mjs';

// The shop's bank account, created by the administrator through its command
// before the sale screen loads the list.
async function cuentaBancaria(app) {
  const cuenta = await ipc(app, 'crear_cuenta_banco', {
    cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'Ahorros', numero_cuenta: '2205678901', titular: null, activa: true },
  });
  assert.equal(cuenta.id, 1);
}

async function agregarPago(page, boton, monto) {
  await page.getByRole('button', { name: boton, exact: true }).click();
  const dialogo = page.getByRole('dialog', { name: /Agregar pago/ });
  await dialogo.getByLabel('Monto').fill(monto);
  await dialogo.getByRole('button', { name: 'Agregar pago' }).click();
  await dialogo.waitFor({ state: 'detached' });
}

describe('pago mixto y venta a crédito', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: { 'ARROZ 5KG': { codigo_barras: '7860000000051', precio_venta: 15, stock_actual: 30 } },
    });
    await ipc(tienda.app, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: '1712345675', nombre: 'PEDRO CREDITO', activo: true, permite_credito: true, limite_credito: 500 },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
    await cuentaBancaria(tienda.app);
    await nav.page.reload();
    await nav.page.getByPlaceholder('Buscar producto... (Ctrl+B)').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('efectivo más transferencia: las partes suman el total al centavo, un centavo de más no se cobra', async () => {
    const { page } = nav;
    await escanear(page, '7860000000051');
    await lineaDe(page, 'ARROZ 5KG').waitFor();
    assert.equal(await totalEnPantalla(page), '$15.00');
    await page.getByRole('button', { name: '+ Pago mixto' }).click();
    await page.getByText('Sin pagos. Agregue al menos uno.').waitFor();

    await agregarPago(page, '+ Efectivo', '10');
    await agregarPago(page, '+ Transferencia', '5.01');
    await page.getByText('Excede por:').waitFor();
    const cobrar = page.locator('[data-action="cobrar"]');
    assert.equal(await cobrar.isDisabled(), true);
    await page.keyboard.press('F9');
    await aviso(page, 'La suma de pagos ($15.01) no coincide con el total ($15.00)');
    assert.equal((await ventasDelDia(tienda.app)).length, 0);

    await page.getByTitle('Quitar pago').last().click();
    await agregarPago(page, '+ Transferencia', '5');
    await page.getByText('✓ Pago completo').waitFor();
    await capturaLimpia(page, 'venta-pago-mixto');
    await cobrar.click();
    await page.getByTestId('venta-completada').waitFor();

    const [v] = await ventasDelDia(tienda.app);
    assert.equal(v.forma_pago, 'MIXTO');
    assert.equal(v.total, 15);
    const pagos = await ipc(tienda.app, 'listar_pagos_venta', { ventaId: v.id });
    assert.deepEqual(
      pagos.map((p) => [p.forma_pago, p.monto, p.banco_id ?? null]),
      [
        ['EFECTIVO', 10, null],
        ['TRANSFER', 5, 1],
      ],
    );
    await page.keyboard.press('F10');
  });

  it('a crédito necesita un cliente y queda como fiado del cliente', async () => {
    const { page } = nav;
    await escanear(page, '7860000000051');
    await lineaDe(page, 'ARROZ 5KG').waitFor();
    await page.getByRole('button', { name: 'Fiado', exact: true }).click();
    await page.getByText('Consumidor Final no puede comprar a crédito. Seleccione arriba un cliente con crédito habilitado.').waitFor();
    const cobrar = page.locator('[data-action="cobrar"]');
    assert.match(await cobrar.textContent(), /Crédito\$15\.00/);
    assert.equal(await cobrar.isDisabled(), true);

    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('PEDRO');
    await page.getByRole('button', { name: /PEDRO CREDITO/ }).click();
    await page.getByText('Se registrará como cuenta por cobrar a PEDRO CREDITO.').waitFor();
    await capturaLimpia(page, 'venta-credito');
    await cobrar.click();
    await page.getByTestId('venta-completada').waitFor();

    const ventas = await ventasDelDia(tienda.app);
    const v = ventas.find((x) => x.forma_pago === 'CREDITO');
    assert.ok(v, 'no se registró la venta a crédito');
    assert.equal(v.total, 15);
    assert.equal(v.monto_recibido, 0);
    assert.equal((await ipc(tienda.app, 'obtener_venta', { id: v.id })).cliente_nombre, 'PEDRO CREDITO');
  });
});

describe('rechazos del back end', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      config: { stock_negativo_modo: 'BLOQUEAR' },
      productos: {
        LECHE: { codigo_barras: '7860000000099', precio_venta: 1.1, stock_actual: 2 },
        ACEITE: { codigo: 'ACE1', precio_venta: 3, precio_minimo: 2.5, stock_actual: 10 },
      },
    });
    await ipc(tienda.app, 'crear_usuario', { usuario: { nombre: 'CAJERA ANA', pin: '1357', rol: 'CAJERO', permisos: null } });
    nav = await abrirPuntoDeVenta(tienda.app, '1357');
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('el stock vendido por otra caja mientras tanto: muestra el texto del back end y no registra nada', async () => {
    const { page } = nav;
    await escanear(page, '7860000000099');
    await lineaDe(page, 'LECHE').waitFor();
    await escanear(page, '7860000000099');
    await page.getByLabel('Cantidad de LECHE').and(page.locator('[value="2"]')).waitFor();
    // A third unit is more than the stock: the screen itself refuses it.
    await escanear(page, '7860000000099');
    await aviso(page, 'Sin stock: LECHE. Disponible: 0.00, ya en carrito: 2.00.');

    // Another till sells the two units in the meantime.
    await ipc(tienda.app, 'registrar_venta', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: tienda.ids.LECHE, cantidad: 2, precio_unitario: 1.1, descuento: 0, iva_porcentaje: 0, subtotal: 2.2 }],
        forma_pago: 'EFECTIVO',
        monto_recibido: 0,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
      },
    });
    const antes = (await ventasDelDia(tienda.app)).length;
    await page.keyboard.press('F9');
    await aviso(page, "Error al registrar venta: Stock insuficiente para 'LECHE': requiere 2.00, disponible 0.00.");
    await captura(page, 'venta-rechazo-stock');
    assert.equal((await ventasDelDia(tienda.app)).length, antes);
    assert.equal(await stockDe(tienda.app, tienda.ids.LECHE), 0);
    // The cart stays for the cashier to correct.
    await lineaDe(page, 'LECHE').waitFor();
    await page.getByRole('button', { name: 'Eliminar LECHE' }).click();
  });

  it('un precio bajo el mínimo: sin el PIN del supervisor no cambia, y con él el back end lo rechaza', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'ACEITE', exact: true }).click();
    const linea = lineaDe(page, 'ACEITE');
    await linea.waitFor();
    await linea.getByTitle('Haga clic para cambiar precio o lista de precios').click();
    const pin = page.getByRole('dialog', { name: 'PIN de Administrador' });
    await pin.getByLabel('PIN de administrador').fill('9999');
    await pin.getByRole('button', { name: 'Confirmar' }).click();
    await pin.getByText('PIN incorrecto').waitFor();
    await pin.getByRole('button', { name: 'Cancelar' }).click();
    await pin.waitFor({ state: 'detached' });
    assert.equal(await linea.getByTitle('Haga clic para cambiar precio o lista de precios').textContent(), '$3.00');

    await linea.getByTitle('Haga clic para cambiar precio o lista de precios').click();
    await pin.getByLabel('PIN de administrador').fill('8526');
    await pin.getByLabel('PIN de administrador').press('Enter');
    const precio = page.getByRole('dialog', { name: '💰 Cambiar precio · ACEITE' });
    await precio.getByLabel('Precio manual').fill('2');
    await precio.getByRole('button', { name: 'Aplicar' }).click();
    assert.equal(await linea.getByTitle('Haga clic para cambiar precio o lista de precios').textContent(), '$2.00');

    const antes = (await ventasDelDia(tienda.app)).length;
    await page.keyboard.press('F9');
    await aviso(page, "Error al registrar venta: El precio mínimo de 'ACEITE' es 2.5000 y se intentó vender a 2.0000");
    assert.equal((await ventasDelDia(tienda.app)).length, antes);
    assert.equal(await stockDe(tienda.app, tienda.ids.ACEITE), 10);
    assert.deepEqual(nav.errores, []);
  });
});
