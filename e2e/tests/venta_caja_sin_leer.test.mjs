// The sale and cash screens when the drawer's reading fails: each says the
// drawer could not be read, with the reason and a way to read it again, and
// never shows the register as closed nor offers to open it (a cashier would
// go and open a drawer that is open).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirPuntoDeVenta, campoBusqueda, tiendaAbierta } from '../lib/punto_venta.mjs';

const FALLO = 'La base de datos está ocupada.';

describe('venta y caja cuando la caja no se puede leer', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({ productos: { ARROZ: { codigo: 'ARR', precio_venta: 1.25, stock_actual: 5 } } });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('dice que no pudo leer la caja, con su motivo, y vuelve a leerla al pedirlo', async () => {
    const { page } = nav;
    await page.route('**/ipc/obtener_caja_abierta', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error: FALLO }) }),
    );
    await page.reload();
    const aviso = page.getByTestId('caja-sin-leer');
    await aviso.getByText(FALLO, { exact: false }).waitFor();
    await aviso.getByRole('heading', { name: 'No se pudo leer la caja' }).waitFor();
    assert.equal(await page.getByTestId('caja-cerrada').count(), 0);
    assert.equal(await campoBusqueda(page).count(), 0);

    // The reading answers again: the drawer open on the server is the screen's.
    await page.unroute('**/ipc/obtener_caja_abierta');
    await aviso.getByRole('button', { name: 'Volver a leer la caja' }).click();
    await campoBusqueda(page).waitFor();
    assert.equal(await page.getByTestId('caja-sin-leer').count(), 0);
  });

  it('la pantalla de caja no ofrece abrir una caja que no pudo leer', async () => {
    const { page } = nav;
    await page.route('**/ipc/obtener_caja_abierta', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error: FALLO }) }),
    );
    await page.goto(`${tienda.app.base}/caja`);
    await page.reload();
    // The sale screen stays open in its own tab: the cash screen's panel is the one in front.
    const panel = page.locator('[data-panel="/caja"]');
    const aviso = panel.getByTestId('caja-sin-leer');
    await aviso.getByText(FALLO, { exact: false }).waitFor();
    assert.equal(await panel.getByRole('button', { name: /Abrir Caja/ }).count(), 0);

    await page.unroute('**/ipc/obtener_caja_abierta');
    await aviso.getByRole('button', { name: 'Volver a leer la caja' }).click();
    await panel.getByLabel('Monto real contado en caja').waitFor();
    assert.equal(await panel.getByTestId('caja-sin-leer').count(), 0);
  });
});
