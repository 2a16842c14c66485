// A shop with more purchases and more suppliers owed than a page holds: the
// purchases screen and the purchases report read a page at a time with
// "Ver más" while their totals, groups and export are those of the whole
// range; the withholding's purchase is searched among every purchase of the
// year; the payables by supplier page, search and total on the back end.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, ipc, esperarIgual } from '../lib/app.mjs';
import { aviso, carpetaTemporal, entrar, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const hoy = () => new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });

describe('compras y cuentas por pagar por páginas', () => {
  let app;
  let visor;
  let nav;
  const dir = carpetaTemporal();
  const R = () => panel(nav.page, '/reportes');

  async function guardar(boton, nombreEsperado) {
    const { page } = nav;
    await boton.click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), nombreEsperado);
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    const ruta = join(dir, descarga.suggestedFilename());
    await descarga.saveAs(ruta);
    await aviso(page, 'Reporte exportado a');
    return readFileSync(ruta, 'utf8').split('\n').filter((l) => l !== '');
  }

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    const proveedor = (await ipc(app, 'crear_proveedor', { proveedor: { ruc: '1790012344001', nombre: 'Distribuidora Sur', dias_credito: 30, activo: true } })).id;
    const db = await ipc(app, 'obtener_ruta_db');
    // 130 purchases today of $2.50, one of months ago to withhold on; 130
    // suppliers owed $1 to $130.
    execFileSync('sqlite3', [
      db,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130)
       INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total, estado, forma_pago, es_credito, tipo_documento)
       SELECT printf('COMP-%06d', i), ${proveedor}, '${hoy()} ' || printf('%02d:%02d:00', 6 + i / 60, i % 60),
              printf('001-001-%09d', i), 2.5, 0, 2.5, 'REGISTRADA', 'EFECTIVO', 0, 'FACTURA' FROM n;
       INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total, estado, forma_pago, es_credito, tipo_documento)
       VALUES ('COMP-000999', ${proveedor}, date('now', 'localtime', '-200 day') || ' 09:00:00', '001-001-000000777', 200, 30, 230,
               'REGISTRADA', 'EFECTIVO', 0, 'FACTURA');
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130)
       INSERT INTO proveedores (ruc, nombre, activo) SELECT printf('17%011d', i), printf('Acreedor %03d', i), 1 FROM n;
       INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, saldo, estado)
       SELECT id, CAST(SUBSTR(nombre, 10) AS INTEGER), CAST(SUBSTR(nombre, 10) AS INTEGER), 'PENDIENTE' FROM proveedores WHERE nombre LIKE 'Acreedor %';`,
    ]);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('la pantalla de compras lee una página y la siguiente con Ver más', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    const filas = page.getByTestId('lista-compras').locator('tbody tr[data-testid^="compra-"]');
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    // Newest first.
    assert.equal(await filas.first().getAttribute('data-testid'), 'compra-COMP-000130');
    await page.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(129).waitFor();
    assert.equal(await filas.last().getAttribute('data-testid'), 'compra-COMP-000001');
    assert.equal(await page.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('el reporte de compras muestra una página con los totales, los grupos y la exportación de todo el rango', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    await R().getByRole('tab', { name: 'Compras', exact: true }).click();
    const tab = R().locator('[data-tab="compras"]');
    await R().getByRole('button', { name: 'Hoy' }).click();
    await tab.getByTestId('resumen-compras').filter({ hasText: '130 compras · $325.00' }).waitFor();
    const tabla = tab.getByTestId('tabla-compras');
    await tabla.locator('tbody tr').nth(99).waitFor();
    assert.equal(await tabla.locator('tbody tr').count(), 100);
    assert.equal(await tabla.getByTestId('total-compras').textContent(), '$325.00');
    await tab.getByRole('button', { name: 'Ver más' }).click();
    await tabla.locator('tbody tr').nth(129).waitFor();
    assert.equal(await tab.getByRole('button', { name: 'Ver más' }).count(), 0);

    await tab.getByLabel('Agrupar').selectOption('proveedor');
    const grupos = tab.getByTestId('tabla-grupos-compras');
    await grupos.locator('tbody tr').first().filter({ hasText: 'Distribuidora Sur' }).waitFor();
    await esperarIgual(() => grupos.locator('tbody tr').first().locator('td').allTextContents(), ['Distribuidora Sur', '130', '$325.00', '$0.00', '$325.00']);
    assert.equal(await grupos.getByTestId('total-compras').textContent(), '$325.00');

    const lineas = await guardar(tab.getByRole('button', { name: '⬇ CSV' }), `compras-${hoy()}-${hoy()}.csv`);
    assert.equal(lineas[0], '\uFEFFFecha;N°;Factura;Proveedor;Tipo;Subtotal;IVA;Total');
    assert.equal(lineas.length, 1 + 130 + 1);
    assert.equal(lineas.at(-1), ';;;;TOTAL;325.00;0.00;325.00');

    // The supplier is the back end's filter: another supplier bought nothing.
    await tab.getByRole('searchbox', { name: 'Buscar proveedor' }).fill('Acreedor 001');
    const elegir = tab.getByRole('combobox', { name: 'Proveedor' });
    await elegir.locator('option', { hasText: 'Acreedor 001' }).waitFor({ state: 'attached' });
    await elegir.selectOption({ label: 'Acreedor 001' });
    await tab.getByTestId('resumen-compras').filter({ hasText: '0 compras · $0.00' }).waitFor();
    await tab.getByText('Sin compras en el rango seleccionado.').waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('las cuentas por pagar se leen por páginas, se buscan y totalizan en el servidor', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    await R().getByRole('tab', { name: 'Cuentas por Pagar', exact: true }).click();
    const tab = R().locator('[data-tab="cxp"]');
    const cifra = (etiqueta) => tab.getByTestId(`cifra-${etiqueta}`).locator('.valor');
    await cifra('Saldo total pendiente').filter({ hasText: '$8515.00' }).waitFor();
    assert.equal(await cifra('Proveedores con saldo').textContent(), '130');
    const filas = tab.getByTestId('lista-saldos').locator('tbody tr');
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    // The largest balance first.
    assert.match(await filas.first().textContent(), /Acreedor 130.*\$130\.00/);
    await tab.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(129).waitFor();
    assert.match(await filas.last().textContent(), /Acreedor 001.*\$1\.00/);

    const lineas = await guardar(tab.getByRole('button', { name: '⬇ CSV' }), `cxp-por-proveedor-${hoy()}.csv`);
    assert.equal(lineas.length, 1 + 130 + 1);
    assert.match(lineas.at(-1), /^TOTAL;;;130;8515\.00;0\.00;8515\.00;/);

    // The search reads every supplier, not the rows on view, and the figures follow it.
    await tab.getByPlaceholder('🔍 Buscar proveedor...').fill('Acreedor 00');
    await cifra('Proveedores con saldo').filter({ hasText: /^9$/ }).waitFor();
    assert.equal(await cifra('Saldo total pendiente').textContent(), '$45.00');
    await filas.nth(8).waitFor();
    assert.equal(await filas.count(), 9);
    assert.deepEqual(nav.errores, []);
  });

  it('la retención busca su compra entre las del año en el servidor', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/contabilidad`);
    await page.getByRole('tab', { name: '📋 Comprobantes emitidos' }).click();
    await page.getByRole('button', { name: '+ Nueva retención' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva retención emitida' });
    const opciones = dialogo.getByLabel('Compra', { exact: true }).locator('option');
    // The newest few, not the year's purchases.
    await opciones.filter({ hasText: 'COMP-000130' }).waitFor({ state: 'attached' });
    assert.equal(await opciones.count(), 1 + 20);
    assert.equal(await opciones.filter({ hasText: 'COMP-000999' }).count(), 0);
    await dialogo.getByPlaceholder('🔍 Buscar por número compra, factura o proveedor...').fill('000000777');
    const vieja = 'COMP-000999 · F:001-001-000000777 · Distribuidora Sur · $230.00';
    await opciones.filter({ hasText: vieja }).waitFor({ state: 'attached' });
    await dialogo.getByLabel('Compra', { exact: true }).selectOption({ label: vieja });
    await dialogo.getByTestId('compra-elegida').filter({ hasText: 'Total: $230.00' }).waitFor();
    // The chosen purchase stays chosen whatever is searched next.
    await dialogo.getByPlaceholder('🔍 Buscar por número compra, factura o proveedor...').fill('000000005');
    await opciones.filter({ hasText: 'COMP-000005' }).waitFor({ state: 'attached' });
    assert.equal(await dialogo.getByLabel('Compra', { exact: true }).inputValue(), await opciones.filter({ hasText: vieja }).getAttribute('value'));
    assert.deepEqual(nav.errores, []);
  });
});
