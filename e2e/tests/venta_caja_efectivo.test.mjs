// A cash sale from end to end on the sale screen: scanner, keyboard quantity,
// touch grid, customer by identity number and created on the spot, cash with
// change, and the registered sale, its stock and its ticket PDF.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import {
  abrirPuntoDeVenta,
  aviso,
  campoBusqueda,
  escanear,
  lineaDe,
  lineas,
  stockDe,
  tiendaAbierta,
  totalEnPantalla,
  ventasDelDia,
  capturaLimpia,
} from '../lib/punto_venta.mjs';

describe('venta en efectivo de principio a fin', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      caja: false,
      config: { auto_imprimir: '1', ticket_usar_pdf: '1' },
      productos: {
        'AGUA 500ML': { codigo: 'AG500', codigo_barras: '7861234500011', precio_venta: 0.99, incluye_iva: true, iva_porcentaje: 15, stock_actual: 50 },
        PAN: { codigo: 'PAN01', precio_venta: 0.25, stock_actual: 100 },
        'YOGURT FRESA': { codigo: 'YOG1', codigo_barras: '7861234500028', precio_venta: 1.5, stock_actual: 10 },
      },
    });
    await ipc(tienda.app, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: '0912345675', nombre: 'MARIA LOPEZ', activo: true },
    });
    nav = await abrirPuntoDeVenta(tienda.app, undefined, { cajaAbierta: false });
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('sin caja abierta pide abrirla, y al abrirse muestra la pantalla de venta', async () => {
    const { page } = nav;
    await page.getByRole('heading', { name: 'Caja Cerrada' }).waitFor();
    await page.getByText('Debe abrir la caja antes de comenzar a vender.').waitFor();
    await capturaLimpia(page, 'venta-caja-cerrada');
    await ipc(tienda.app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio')));
    await campoBusqueda(page).waitFor();
    await page.locator('.pv-tile').first().waitFor();
    await capturaLimpia(page, 'venta-vacia');
  });

  it('un código escaneado dos veces seguidas suma dos unidades y el campo queda vacío', async () => {
    const { page } = nav;
    await escanear(page, '7861234500011');
    await lineaDe(page, 'AGUA 500ML').waitFor();
    assert.equal(await campoBusqueda(page).inputValue(), '');
    await escanear(page, '7861234500011');
    await page.getByLabel('Cantidad de AGUA 500ML').and(page.locator('[value="2"]')).waitFor();
    assert.equal(await lineas(page).count(), 1);
    assert.equal(await campoBusqueda(page).inputValue(), '');
    // The scan leaves the cursor in the field for the next one.
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-action')), 'busqueda');
  });

  it('la cantidad se cambia con el teclado y el total es el que registrará el sistema', async () => {
    const { page } = nav;
    const cantidad = page.getByLabel('Cantidad de AGUA 500ML');
    await cantidad.focus();
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    await page.getByTestId('items').filter({ hasText: 'Ítems: 10' }).waitFor();
    // Ten at 0.99 with VAT included charge 9.90: 8.61 + 1.29 of VAT.
    assert.equal(await page.getByTestId('subtotal').textContent(), '$8.61');
    assert.equal(await page.getByTestId('iva').textContent(), '$1.29');
    assert.equal(await totalEnPantalla(page), '$9.90');
  });

  it('un producto de la cuadrícula táctil entra como otra línea', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'PAN', exact: true }).click();
    await lineaDe(page, 'PAN').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await totalEnPantalla(page), '$10.15');
  });

  it('crea un cliente al vuelo cuando no existe y elige otro por su cédula', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    const buscar = page.getByLabel('Buscar cliente');
    await buscar.fill('juan perez');
    await page.getByText('No encontrado. Use').waitFor();
    await page.getByRole('button', { name: 'Crear cliente nuevo' }).click();
    assert.equal(await page.getByLabel('Nombre completo *').inputValue(), 'juan perez');
    await page.getByLabel('Teléfono').fill('0991234567');
    await page.getByRole('button', { name: 'Crear', exact: true }).click();
    await aviso(page, 'Cliente JUAN PEREZ creado');
    await page.getByTestId('cliente-elegido').filter({ hasText: 'JUAN PEREZ' }).waitFor();
    const creado = await ipc(tienda.app, 'buscar_clientes', { termino: 'JUAN PEREZ' });
    assert.equal(creado.length, 1);
    assert.equal(creado[0].tipo_identificacion, 'CONSUMIDOR_FINAL');

    await page.getByRole('button', { name: 'Quitar cliente', exact: true }).click();
    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('0912345675');
    await aviso(page, 'Cliente seleccionado: MARIA LOPEZ');
    await page.getByTestId('cliente-elegido').filter({ hasText: 'MARIA LOPEZ' }).waitFor();
  });

  it('el efectivo que no alcanza no registra nada y el cambio nunca es negativo', async () => {
    const { page } = nav;
    const recibido = page.getByLabel('Monto recibido');
    await recibido.fill('5');
    await page.getByTestId('falta').filter({ hasText: '$5.15' }).waitFor();
    assert.equal(await page.getByTestId('cambio').count(), 0);
    await recibido.press('Enter');
    await aviso(page, 'Monto recibido ($5.00) es menor al total ($10.15)');
    assert.equal((await ventasDelDia(tienda.app)).length, 0);
  });

  it('cobra en efectivo con cambio, una sola vez aunque se pulse dos veces', async () => {
    const { page } = nav;
    const stockAntes = await stockDe(tienda.app, tienda.ids['AGUA 500ML']);
    await page.getByLabel('Monto recibido').fill('20,00');
    assert.equal(await page.getByLabel('Monto recibido').inputValue(), '20.00');
    await page.getByTestId('cambio').filter({ hasText: '$9.85' }).waitFor();
    await capturaLimpia(page, 'venta-carrito-efectivo');
    // F9 twice in a row, then Enter in the cash field: one sale.
    await page.keyboard.press('F9');
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    await page.keyboard.press('F9');
    assert.equal(await page.getByTestId('venta-total').textContent(), 'Total: $10.15');
    assert.equal(await page.getByTestId('venta-cambio').textContent(), 'Cambio: $9.85');
    await capturaLimpia(page, 'venta-completada');

    const ventas = await ventasDelDia(tienda.app);
    assert.equal(ventas.length, 1);
    const v = ventas[0];
    assert.equal(v.total, 10.15);
    assert.equal(v.iva, 1.29);
    assert.equal(v.forma_pago, 'EFECTIVO');
    assert.equal(v.monto_recibido, 20);
    assert.equal(v.cambio, 9.85);
    assert.match(await page.getByTestId('venta-numero').textContent(), new RegExp(`Nota de Venta ${v.numero}`));
    const completa = await ipc(tienda.app, 'obtener_venta', { id: v.id });
    assert.equal(completa.cliente_nombre, 'MARIA LOPEZ');
    assert.deepEqual(
      completa.detalles.map((d) => [d.nombre_producto, d.cantidad, d.precio_unitario, d.subtotal]),
      [
        ['AGUA 500ML', 10, 0.86087, 8.61],
        ['PAN', 1, 0.25, 0.25],
      ],
    );
    assert.equal(await stockDe(tienda.app, tienda.ids['AGUA 500ML']), stockAntes - 10);
    assert.equal(await stockDe(tienda.app, tienda.ids.PAN), 99);

    // The ticket PDF was written and handed to the viewer.
    await tienda.visor.esperarAbiertos(1);
    const [pdf] = tienda.visor.abiertos();
    assert.ok(pdf, 'no se abrió ningún ticket');
    // Saved under the sale's number, with a unique ending of the temporary folder.
    assert.match(pdf, new RegExp(`/Ticket-${v.numero}(-\\w+)?\\.pdf$`));
    assert.ok(existsSync(pdf));
    assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
  });

  it('Nueva Venta deja la pantalla lista para el siguiente cliente', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: /Nueva Venta/ }).click();
    await campoBusqueda(page).waitFor();
    assert.equal(await lineas(page).count(), 0);
    assert.equal(await page.getByTestId('cliente-elegido').count(), 0);
    assert.deepEqual(nav.errores, []);
  });
});
