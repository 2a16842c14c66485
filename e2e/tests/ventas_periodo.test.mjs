// The sales of a range, and of a day, on the Ventas screen: a busy period or
// day is read a page at a time, the first page shown and the next one added
// with "Ver más", while the figures are the whole set's, from its summary.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, ipc } from '../lib/app.mjs';
import { entrar } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const VENTAS = 150;

describe('ventas de un periodo, por páginas', () => {
  let app;
  let visor;
  let nav;
  let sqlite;

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({ productos: { Arroz: { precio_venta: 10 } } }));
    const item = { producto_id: ids.Arroz, cantidad: 1, precio_unitario: 10, descuento: 0, iva_porcentaje: 0, subtotal: 10 };
    await ipc(app, 'registrar_venta', {
      venta: { cliente_id: 1, items: [item], forma_pago: 'EFECTIVO', monto_recibido: 10, descuento: 0, tipo_documento: 'NOTA_VENTA', es_fiado: false },
    });
    // The rest of the period: copies of that sale, a minute apart, yesterday.
    const db = await ipc(app, 'obtener_ruta_db');
    sqlite = (sql) => execFileSync('sqlite3', [db, sql], { env: { ...process.env, TZ: 'America/Guayaquil' } }).toString().trim();
    const columnas = sqlite("SELECT group_concat(name) FROM pragma_table_info('ventas') WHERE name NOT IN ('id', 'numero', 'fecha')");
    sqlite(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${VENTAS - 1})
      INSERT INTO ventas (numero, fecha, ${columnas})
      SELECT 'COPIA-' || printf('%04d', i), datetime('now', 'localtime', '-1 day', '-' || i || ' minutes'), ${columnas} FROM n, (SELECT * FROM ventas LIMIT 1)`);
    sqlite(`UPDATE ventas SET fecha = datetime('now', 'localtime', '-1 day') WHERE numero NOT LIKE 'COPIA-%'`);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('muestra la primera página del periodo y carga la siguiente con "Ver más"', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('heading', { name: 'Ventas del Día' }).waitFor();
    await page.getByRole('button', { name: '7 días' }).click();
    await page.getByRole('heading', { name: 'Reporte de Ventas' }).waitFor();
    const conteo = page.locator('.vd-conteo');
    await conteo.filter({ hasText: /^100 registros cargados$/ }).waitFor();
    // The figures are the whole period's.
    await page.getByTestId('cifra-Num. Ventas').filter({ hasText: String(VENTAS) }).waitFor();
    assert.equal(await page.getByTestId('cifra-Total Ventas').locator('.vd-valor').textContent(), '$1500.00');

    await page.getByRole('button', { name: 'Ver más' }).click();
    await conteo.filter({ hasText: new RegExp(`^${VENTAS} registros$`) }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('muestra el día por páginas, con sus anuladas, y las cifras de todo el día', async () => {
    const { page } = nav;
    const columnas = sqlite("SELECT group_concat(name) FROM pragma_table_info('ventas') WHERE name NOT IN ('id', 'numero', 'fecha', 'anulada')");
    // Today's sales: copies of the first, a second apart, the last ten voided.
    sqlite(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${VENTAS})
      INSERT INTO ventas (numero, fecha, anulada, ${columnas})
      SELECT 'HOY-' || printf('%04d', i), datetime('now', 'localtime', 'start of day', '+' || i || ' seconds'),
             CASE WHEN i > ${VENTAS - 10} THEN 1 ELSE 0 END, ${columnas} FROM n, (SELECT * FROM ventas WHERE numero NOT LIKE 'COPIA-%' LIMIT 1)`);
    sqlite(`UPDATE ventas SET estado = 'ANULADA' WHERE numero LIKE 'HOY-%' AND anulada = 1`);
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('heading', { name: 'Ventas del Día' }).waitFor();
    const conteo = page.locator('.vd-conteo');
    await conteo.filter({ hasText: /^100 registros cargados$/ }).waitFor();
    await page.getByTestId('cifra-Num. Ventas').filter({ hasText: String(VENTAS - 10) }).waitFor();
    await page.getByRole('button', { name: 'Ver más' }).click();
    await conteo.filter({ hasText: new RegExp(`^${VENTAS} registros$`) }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });
});
