// Long exports on the inventory screen (a CSV) and the reports screen (a
// PDF): each shows the rows written of the rows to write as the back end
// writes them, and "Cancelar" stops it without leaving a file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarAviso, ipc } from '../lib/app.mjs';
import { entrar, irA, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

// Enough movements that writing them takes a while on any machine.
const MOVIMIENTOS = 600_000;
// Enough sales that drawing their pages takes a while on any machine.
const VENTAS = 30_000;

// Clicks the bar's "Cancelar" at once, once it is there to click: waiting
// for it to stand still, as a pointer's click does, let an export on a busy
// machine end first and take the button with it.
async function cancelar(avance) {
  const boton = avance.getByRole('button', { name: 'Cancelar' });
  assert.equal(await boton.isVisible(), true);
  assert.equal(await boton.isEnabled(), true);
  await boton.dispatchEvent('click');
}

describe('exportación larga con su avance', () => {
  let app;
  let visor;
  let nav;

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({ productos: { Arroz: { precio_venta: 10 } } }));
    const db = await ipc(app, 'obtener_ruta_db');
    // One statement, its pages held in memory until it commits: with the
    // default cache the table's six indexes spill to the log over and over,
    // and the seed alone took over a minute on two cores (the app's idle
    // connection then closed under the next call). The thousand times of the
    // movements are worked out once each, not once per row.
    execFileSync('sqlite3', [
      db,
      `PRAGMA cache_size = -400000;
       WITH RECURSIVE s(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM s WHERE k < 999),
       r(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM r WHERE j < ${MOVIMIENTOS / 1000}),
       t(creado) AS (SELECT datetime('now', 'localtime', '-1 day', '-' || k || ' seconds') FROM s)
       INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo, usuario, created_at)
       SELECT ${ids.Arroz}, 'ENTRADA', 1, 0, 1, 1, 'Carga de la bodega', 'ADMINISTRADOR', creado FROM t, r;
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${VENTAS})
       INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento, usuario, caja_id)
       SELECT 'L-' || i, datetime('now', 'localtime', '-' || (i % 60) || ' seconds'), 2, 0, 2, 'EFECTIVO', 2, 'COMPLETADA', 'NOTA_VENTA',
              'ADMINISTRADOR', (SELECT MAX(id) FROM caja) FROM n`,
    ]);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  const sinArchivo = (nombre) => {
    const generados = join(app.dataDir, 'generados');
    assert.deepEqual(existsSync(generados) ? readdirSync(generados).filter((f) => f.includes(nombre)) : [], []);
  };
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('muestra las filas escritas de las que hay y la cancela sin dejar archivo', async () => {
    const { page } = nav;
    await irA(page, app, '/inventario');
    const I = panel(page, '/inventario');
    await I.getByRole('button', { name: 'Exportar Kardex CSV' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    await guardar.getByRole('textbox').fill('kardex-largo.csv');
    await guardar.getByRole('button', { name: 'Guardar' }).click();
    const avance = I.getByTestId('avance-exportacion');
    // Some rows written, of all of them (the product came with one movement of its own).
    await avance.filter({ hasText: /Exportando… [1-9]\d* de 600001 filas/ }).waitFor();
    assert.equal(await I.getByRole('button', { name: 'Exportar Kardex CSV' }).isDisabled(), true);
    await cancelar(avance);
    // The person's own stop is told as such, never as a failed export.
    const dicho = await esperarAviso(page, 'Exportación cancelada');
    assert.match(dicho, /Exportación cancelada: no se guardó ningún archivo\./);
    assert.doesNotMatch(dicho, /Error/);
    await avance.waitFor({ state: 'detached' });
    sinArchivo('kardex-largo');
    assert.deepEqual(nav.errores, []);
  });

  it('el reporte de ventas en PDF muestra su avance y se cancela sin dejar archivo', async () => {
    const { page } = nav;
    await irA(page, app, '/reportes');
    const R = panel(page, '/reportes');
    await R.getByRole('tab', { name: 'Ventas detalladas', exact: true }).click();
    const ventas = R.locator('[data-tab="ventas"]');
    await ventas.getByTestId('tabla-ventas').waitFor();
    await ventas.getByRole('button', { name: '📄 Exportar PDF' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    await guardar.getByRole('textbox').fill('ventas-largo.pdf');
    await guardar.getByRole('button', { name: 'Guardar' }).click();
    const avance = R.getByTestId('avance-exportacion');
    // Some rows written, of all of them and the row of totals.
    await avance.filter({ hasText: /Exportando… [1-9]\d* de 30001 filas/ }).waitFor();
    await cancelar(avance);
    // The person's own stop is told as such, never as a failed export.
    const dicho = await esperarAviso(page, 'Exportación cancelada');
    assert.match(dicho, /Exportación cancelada: no se guardó ningún archivo\./);
    assert.doesNotMatch(dicho, /Error/);
    await avance.waitFor({ state: 'detached' });
    sinArchivo('ventas-largo');
    assert.deepEqual(nav.errores, []);
  });
});
