// A shop with more receivables of one customer and more transfers than a page
// holds: the receivables screen, the receivables report's drill-down, the
// bank movements screen and the dashboard's list of transfers to verify each
// show a page with "Ver más" for the next, and their figures are the back
// end's, of everything the filter holds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, ipc } from '../lib/app.mjs';
import { entrar, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const hoy = () => new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });

describe('cobros y bancos por páginas', () => {
  let app;
  let visor;
  let nav;

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    await ipc(app, 'crear_cuenta_banco', { cuenta: { nombre: 'Banco del Barrio', tipo_cuenta: 'CORRIENTE', numero_cuenta: '123', titular: 'Tienda', activa: true } });
    const db = await ipc(app, 'obtener_ruta_db');
    // 105 receivables of $1.50 of one customer, one a minute; 205 sales of
    // $2.00 paid today by transfer, still to verify.
    execFileSync('sqlite3', [
      db,
      `INSERT INTO clientes (tipo_identificacion, identificacion, nombre, permite_credito, limite_credito)
       VALUES ('PASAPORTE', 'PAS-MUCHAS', 'Cliente de muchas cuentas', 1, 100000);
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 105)
       INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento, usuario)
       SELECT printf('K-%06d', i), (SELECT id FROM clientes WHERE identificacion = 'PAS-MUCHAS'), '${hoy()} 07:00:00', 1.5, 0, 1.5,
              'CREDITO', 0, 'COMPLETADA', 'NOTA_VENTA', 'ADMINISTRADOR' FROM n;
       INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento, created_at)
       SELECT cliente_id, id, 1.5, 0, 1.5, 'PENDIENTE', date('now', 'localtime', '+30 days'),
              '${hoy()} ' || printf('%02d:%02d:00', 6 + CAST(substr(numero, 3) AS INTEGER) / 60, CAST(substr(numero, 3) AS INTEGER) % 60)
         FROM ventas WHERE numero LIKE 'K-%';
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205)
       INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento, usuario,
                           pago_estado, banco_id, referencia_pago)
       SELECT printf('T-%06d', i), '${hoy()} ' || printf('%02d:%02d:00', 6 + i / 60, i % 60), 2, 0, 2, 'TRANSFERENCIA', 2, 'COMPLETADA',
              'NOTA_VENTA', 'ADMINISTRADOR', 'REGISTRADO', (SELECT MAX(id) FROM cuentas_banco), printf('REF-%06d', i) FROM n;`,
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

  it('las cuentas de un cliente se leen por páginas y su deuda es la de todas', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/cuentas`);
    const p = panel(page, '/cuentas');
    await p.getByTestId('tabla-deudores').locator('tr', { hasText: 'Cliente de muchas cuentas' }).getByRole('button', { name: 'Ver detalle' }).click();
    const cuentas = p.getByTestId('cuenta-cobrar');
    await cuentas.nth(99).waitFor();
    assert.equal(await cuentas.count(), 100);
    // Newest first; the debt is that of the 105, as the back end adds it up.
    await cuentas.first().getByText('Venta #K-000105').waitFor();
    await p.locator('.cc-total-cabecera').filter({ hasText: '$157.50' }).waitFor();
    await p.getByRole('button', { name: 'Ver más' }).click();
    await cuentas.nth(104).waitFor();
    assert.equal(await cuentas.count(), 105);
    await cuentas.last().getByText('Venta #K-000001').waitFor();
    assert.equal(await p.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('el detalle de un cliente en el reporte de cuentas por cobrar se lee por páginas', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    const R = panel(page, '/reportes');
    await R.getByRole('tab', { name: 'Cuentas por Cobrar', exact: true }).click();
    await R.getByTestId('lista-saldos').locator('tr', { hasText: 'Cliente de muchas cuentas' }).click();
    const filas = R.getByTestId('detalle-cuentas').locator('tbody tr');
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    await R.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(104).waitFor();
    assert.equal(await filas.count(), 105);
    assert.equal(new Set(await filas.locator('td:first-child').allTextContents()).size, 105);
    assert.equal(await R.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('los movimientos bancarios se leen por páginas con las cifras de todo el periodo', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/movimientos-bancarios`);
    const p = panel(page, '/movimientos-bancarios');
    const filas = p.getByTestId('tabla-movimientos').locator('tbody tr.mb-fila');
    await filas.nth(199).waitFor();
    assert.equal(await filas.count(), 200);
    await p.getByTestId('cifra-por-verificar').filter({ hasText: '$410.00' }).waitFor();
    await p.getByTestId('cifras-bancos').locator('.gs-cifra', { hasText: 'Movimientos' }).filter({ hasText: '205' }).waitFor();
    await p.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(204).waitFor();
    assert.equal(await filas.count(), 205);
    assert.equal(await p.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  it('la lista de transferencias por verificar del tablero se lee por páginas', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/`);
    await page.getByTestId('dashboard').getByText('205 transferencias por verificar').click();
    const lista = page.getByRole('dialog', { name: /Transferencias pendientes de verificar/ });
    const filas = lista.locator('tbody tr');
    await filas.nth(99).waitFor();
    assert.equal(await filas.count(), 100);
    await lista.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(199).waitFor();
    await lista.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(204).waitFor();
    assert.equal(await filas.count(), 205);
    assert.equal(await lista.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.deepEqual(nav.errores, []);
  });
});
