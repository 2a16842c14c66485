// The detailed sales report of a period with more sales than a page holds:
// the screen shows one page of the sales at a time while its figures and its
// footer stay those of the whole period, and its export, which the back end
// writes, holds every sale. The cashiers' tab has the card's own column.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, panel, entrar } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const venta = (productoId, precio, forma = 'EFECTIVO') => ({
  venta: {
    cliente_id: 1,
    items: [{ producto_id: productoId, cantidad: 1, precio_unitario: precio, descuento: 0, iva_porcentaje: 0, subtotal: precio }],
    forma_pago: forma,
    monto_recibido: forma === 'EFECTIVO' ? precio : 0,
    descuento: 0,
    tipo_documento: 'NOTA_VENTA',
    es_fiado: false,
  },
});

describe('reporte de ventas por páginas', () => {
  let app;
  let visor;
  let nav;
  const dir = carpetaTemporal();

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({
      productos: { Cafe: { precio_venta: 4, precio_costo: 1, stock_actual: 50 }, Pan: { precio_venta: 0.5, precio_costo: 0.2, stock_actual: 500 } },
    }));
    // 101 sales: a page and one more.
    for (let i = 0; i < 100; i++) await ipc(app, 'registrar_venta', venta(ids.Pan, 0.5));
    await ipc(app, 'registrar_venta', venta(ids.Cafe, 4, 'TARJETA'));
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('muestra la página 1, pasa a la 2 y las cifras siguen siendo las del período', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    const R = panel(page, '/reportes');
    await R.getByRole('tab', { name: 'Ventas detalladas', exact: true }).click();
    const ventas = R.locator('[data-tab="ventas"]');
    const tabla = ventas.getByTestId('tabla-ventas');
    const paginas = ventas.getByTestId('paginas-ventas');
    await paginas.getByText('Página 1 de 2 · 101 ventas listadas').waitFor();
    assert.equal(await tabla.locator('tbody tr').count(), 100);
    // The newest sale, the card one, opens the first page.
    assert.match(await tabla.locator('tbody tr').first().textContent(), /Tarjeta.*\$4\.00/);
    const pie = /TOTAL \(101 ventas\).*\$54\.00/;
    assert.match(await tabla.locator('tfoot').textContent(), pie);
    const cifra = (etiqueta) => ventas.getByTestId(`cifra-${etiqueta}`).locator('.valor');
    assert.equal(await cifra('Total facturado').textContent(), '$54.00');
    assert.equal(await paginas.getByRole('button', { name: '◀ Anterior' }).isDisabled(), true);

    await paginas.getByRole('button', { name: 'Siguiente ▶' }).click();
    await paginas.getByText('Página 2 de 2 · 101 ventas listadas').waitFor();
    assert.equal(await tabla.locator('tbody tr').count(), 1);
    assert.match(await tabla.locator('tbody tr').first().textContent(), /Efectivo.*\$0\.50/);
    assert.match(await tabla.locator('tfoot').textContent(), pie);
    assert.equal(await cifra('Total facturado').textContent(), '$54.00');
    assert.equal(await cifra('Ventas en el período').textContent(), '101');
    assert.equal(await paginas.getByRole('button', { name: 'Siguiente ▶' }).isDisabled(), true);
    await captura(page, 'reportes-ventas-pagina-2');

    // The export holds every sale of the period, not the page shown.
    const desde = await R.getByLabel('Desde').inputValue();
    const hasta = await R.getByLabel('Hasta').inputValue();
    await ventas.getByRole('button', { name: '⬇ CSV' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), `ventas_${desde}_${hasta}.csv`);
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    const ruta = join(dir, descarga.suggestedFilename());
    await descarga.saveAs(ruta);
    await aviso(page, 'Reporte exportado a');
    const lineas = readFileSync(ruta, 'utf8').split('\n').filter((l) => l !== '');
    assert.equal(lineas[0], '\uFEFFFecha;Número;Cliente;Identif.;Cajero;Forma pago;Tipo doc.;Subtotal;IVA;Descuento;Total;Estado');
    assert.equal(lineas.length, 1 + 101 + 1);
    assert.equal(lineas.at(-1), ';;;;;;TOTAL;54.00;0.00;0.00;54.00;');

    // The cashiers' tab has the card takings in their own column.
    await R.getByRole('tab', { name: 'Cajeros', exact: true }).click();
    const cajeros = R.locator('[data-tab="cajeros"]').getByTestId('tabla-cajeros');
    await cajeros.locator('tbody tr').first().waitFor();
    const encabezados = await cajeros.locator('thead th').allTextContents();
    const fila = await cajeros.locator('tbody tr').first().locator('td').allTextContents();
    assert.equal(fila[encabezados.indexOf('Tarjeta')], '$4.00');
    assert.equal(fila[encabezados.indexOf('Efectivo')], '$50.00');
    assert.equal(fila[encabezados.indexOf('Otros')], '$0.00');
    assert.deepEqual(nav.errores, []);
  });
});
