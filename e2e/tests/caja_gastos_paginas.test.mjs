// A busy drawer's breakdown: the summary counts and totals every expense of
// the session, and its detail reads the expenses a page at a time, newest
// first, with "Ver más" for the next page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import { abrirPuntoDeVenta, tiendaAbierta } from '../lib/punto_venta.mjs';

// More expenses than the detail's first page.
const GASTOS = 130;

describe('desglose de una caja con más gastos que una página', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({ productos: { PAN: { codigo: 'PAN', precio_venta: 1.5, stock_actual: 50 } } });
    const db = await ipc(tienda.app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${GASTOS})
       INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id)
       SELECT 'Gasto ' || printf('%03d', i), 0.25, 'Varios', datetime('now', 'localtime', '-' || (${GASTOS} - i) || ' seconds'),
              (SELECT MAX(id) FROM caja) FROM n`,
    ]);
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('cuenta y suma todos los gastos y los muestra por páginas con "Ver más"', async () => {
    const { page } = nav;
    await page.keyboard.press('F5');
    await page.locator('.tab.activa[data-path="/caja"]').waitFor();
    const desglose = page.getByTestId('desglose-caja');
    // The whole session's figures, from the back end.
    await desglose.getByText(`(−) Gastos (${GASTOS}):`).waitFor();
    await desglose.getByText('−$32.50').waitFor();
    await desglose.getByRole('button', { name: '▼ Ver detalle de gastos/retiros' }).click();
    const filas = desglose.getByTestId('gasto-de-la-caja');
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    assert.match(await filas.first().textContent(), new RegExp(`Gasto ${GASTOS}`));
    await desglose.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(GASTOS - 1).waitFor();
    assert.equal(await filas.count(), GASTOS);
    assert.match(await filas.last().textContent(), /Gasto 001/);
    assert.equal(await desglose.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores ?? [], []);
  });
});
