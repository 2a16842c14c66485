// Drafts and quotations from the sale screen, the recent-documents panel, a
// draft loaded back into the cart and charged, and the delivery note.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { POS_BIN, comandosEnviados, ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, capturaLimpia, aviso, escanear, lineaDe, lineas, tiendaAbierta, totalEnPantalla, ventasDelDia } from '../lib/punto_venta.mjs';

describe('borradores, cotizaciones y documentos recientes', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        CUADERNO: { codigo_barras: '7860000001001', precio_venta: 2.3, iva_porcentaje: 15, stock_actual: 40 },
        LAPIZ: { codigo_barras: '7860000001002', precio_venta: 0.35, stock_actual: 40 },
      },
    });
    await ipc(tienda.app, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: '0102030400', nombre: 'ESCUELA CENTRAL', activo: true },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('el borrador con el carrito vacío no hace nada; con líneas se guarda y vacía el carrito', async () => {
    const { page } = nav;
    const enviados = comandosEnviados(page);
    await page.getByRole('button', { name: '📝 Borrador' }).click();
    // The click is handled by the time the page answers the test's next
    // question; with no draft sent, no reply can bring a notification later.
    assert.deepEqual(enviados.filter((c) => c === 'guardar_borrador'), []);
    assert.equal(await page.getByTestId('toast').count(), 0);

    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('ESCUELA');
    await page.getByRole('button', { name: /ESCUELA CENTRAL/ }).click();
    await escanear(page, '7860000001001');
    await lineaDe(page, 'CUADERNO').waitFor();
    const cantidad = page.getByLabel('Cantidad de CUADERNO');
    await cantidad.fill('3');
    await cantidad.press('Enter');
    await escanear(page, '7860000001002');
    await lineaDe(page, 'LAPIZ').waitFor();
    const total = await totalEnPantalla(page);
    // 6.90 + its 1.035 of VAT, half a cent up, + 0.35.
    assert.equal(total, '$8.29');
    await page.getByRole('button', { name: '📝 Borrador' }).click();
    await aviso(page, 'Borrador guardado');
    assert.equal(await lineas(page).count(), 0);
    // The customer stays for the next document.
    await page.getByTestId('cliente-elegido').filter({ hasText: 'ESCUELA CENTRAL' }).waitFor();
  });

  it('la cotización recibe su número', async () => {
    const { page } = nav;
    await escanear(page, '7860000001002');
    await lineaDe(page, 'LAPIZ').waitFor();
    await page.getByRole('button', { name: '📄 Cotización' }).click();
    await aviso(page, /Cotización COT-\d+ creada/);
    assert.equal(await lineas(page).count(), 0);
  });

  it('el panel lista ambos, filtra, y el borrador vuelve al carrito y se cobra', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: '🕘 Recientes' }).click();
    const panel = page.getByRole('dialog', { name: 'Documentos Recientes' });
    await panel.locator('.pv-doc').first().waitFor();
    const numeros = await panel.locator('.pv-doc b').allTextContents();
    assert.equal(numeros.length, 2);
    assert.match(numeros[0], /^COT-/);
    assert.match(numeros[1], /^BR-/);
    await panel.getByRole('button', { name: 'Borrador', exact: true }).click();
    assert.equal(await panel.locator('.pv-doc').count(), 1);
    await capturaLimpia(page, 'venta-recientes');
    await panel.getByRole('button', { name: 'Abrir' }).click();
    await aviso(page, 'Borrador cargado en carrito');
    await panel.waitFor({ state: 'detached' });

    await lineaDe(page, 'CUADERNO').waitFor();
    assert.equal(await lineas(page).count(), 2);
    await page.getByTestId('cliente-elegido').filter({ hasText: 'ESCUELA CENTRAL' }).waitFor();
    const total = await totalEnPantalla(page);
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    assert.equal(await page.getByTestId('venta-total').textContent(), `Total: ${total}`);
    const ventas = await ventasDelDia(tienda.app);
    const cobrada = ventas.find((v) => (v.tipo_estado ?? 'COMPLETADA') === 'COMPLETADA');
    assert.equal(`$${cobrada.total.toFixed(2)}`, total);
    assert.equal(cobrada.cambio, 0);
    // The draft itself stays as it was.
    assert.ok(ventas.some((v) => v.tipo_estado === 'BORRADOR'));
    await page.keyboard.press('F10');
  });

  it('la nota de entrega no va a Consumidor Final y muestra el texto del comando', async () => {
    const { page } = nav;
    await escanear(page, '7860000001002');
    await lineaDe(page, 'LAPIZ').waitFor();
    await page.getByRole('button', { name: '🚚 Nota Entrega' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nota de Entrega' });
    await dialogo.getByPlaceholder('ABC-1234').fill('pbx-0962');
    assert.equal(await dialogo.getByPlaceholder('ABC-1234').inputValue(), 'PBX-0962');
    await dialogo.getByRole('button', { name: 'Crear Nota de Entrega' }).click();
    await aviso(page, 'La nota de entrega no puede ser a Consumidor Final. Seleccione un cliente.');
    await dialogo.getByRole('button', { name: 'Cancelar' }).click();

    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('ESCUELA');
    await page.getByRole('button', { name: /ESCUELA CENTRAL/ }).click();
    await page.getByRole('button', { name: '🚚 Nota Entrega' }).click();
    await dialogo.getByRole('button', { name: 'Crear Nota de Entrega' }).click();
    // Whatever the back end answers is what the cashier reads: while the
    // delivery-note command is not built, its own error text.
    const catalogo = execFileSync(POS_BIN, ['--commands']).toString();
    if (/^guardar_guia_remision\t\w+\t\d+\tbuilt$/m.test(catalogo)) {
      await aviso(page, /Nota de Entrega .+ creada \(en tránsito\)\. El stock se descuenta al recibir\./);
      assert.equal(await lineas(page).count(), 0);
    } else {
      await aviso(page, 'Error: Command guardar_guia_remision not found');
      assert.equal(await lineas(page).count(), 1);
    }
    assert.deepEqual(nav.errores, []);
  });
});
