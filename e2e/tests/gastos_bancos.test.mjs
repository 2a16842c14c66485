// Expenses and the bank ledger: an expense paid from the drawer is recorded
// (never with an amount of zero or less), found by search, deleted while its
// session is open and exported; the bank movements count money in and out
// (a supplier payment is money out), open from the dashboard's pending
// transfer with its state filter, and a sale's transfer is verified there,
// once.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc, leerDescarga } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';

function hoy() {
  return new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
}

describe('gastos y movimientos bancarios', () => {
  let app;
  let nav;
  const G = () => panel(nav.page, '/gastos');
  const B = () => panel(nav.page, '/movimientos-bancarios');
  const gastosDeHoy = () =>
    ipc(app, 'listar_gastos_rango', { fechaDesde: hoy(), fechaHasta: hoy(), categoria: null, usuarioId: null, soloRecurrentes: null, busqueda: null });

  before(async () => {
    app = await iniciarApp();
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 100, motivoDiferencia: null, desglose: null });
    const bancoId = (
      await ipc(app, 'crear_cuenta_banco', {
        cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Tienda', activa: true },
      })
    ).id;
    const producto = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Pintura',
        precio_costo: 30,
        precio_venta: 60,
        precio_minimo: 0,
        iva_porcentaje: 0,
        incluye_iva: false,
        stock_actual: 10,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    // A cashier's sale paid by bank transfer, waiting for verification.
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: '4321', rol: 'CAJERO', permisos: '{}' } });
    await ipc(app, 'iniciar_sesion', { pin: '4321', password: null, usuarioId: null });
    await ipc(app, 'registrar_venta', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: producto, cantidad: 1, precio_unitario: 60, descuento: 0, iva_porcentaje: 0, subtotal: 60 }],
        forma_pago: 'TRANSFER',
        monto_recibido: 60,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
        banco_id: bancoId,
        referencia_pago: 'DEP-6060',
      },
    });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    // A supplier paid by transfer from the same account.
    const proveedor = (await ipc(app, 'crear_proveedor', { proveedor: { nombre: 'Pinturas Cóndor', ruc: '1790012344001', dias_credito: 30, activo: true } })).id;
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [db, `INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, saldo) VALUES (${proveedor}, 80, 80)`]);
    const [cuenta] = await ipc(app, 'listar_cuentas_pagar', { proveedorId: proveedor });
    await ipc(app, 'registrar_pago_proveedor', { cuentaId: cuenta.id, monto: 25, formaPago: 'TRANSFERENCIA', bancoId, numeroComprobante: 'TRF-99' });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('un gasto de monto cero o negativo no se registra', async () => {
    const { page } = nav;
    await entrar(page, app);
    await irA(page, app, '/gastos');
    await G().getByText('No hay gastos registrados para esta fecha').waitFor();
    // Ctrl+N opens the new expense, as "+ Nuevo Gasto" does.
    await page.keyboard.press('Control+n');
    const f = G().getByTestId('form-gasto');
    await f.waitFor();
    await f.getByRole('button', { name: 'Registrar Gasto' }).click();
    await aviso(page, 'Descripción y monto son requeridos');
    await f.getByLabel('Descripción *').fill('Hielo para la vitrina');
    for (const monto of ['-5', '0']) {
      await f.getByLabel('Monto *').fill(monto);
      await f.getByRole('button', { name: 'Registrar Gasto' }).click();
      await aviso(page, 'El monto del gasto debe ser mayor a 0');
    }
    assert.deepEqual(await gastosDeHoy(), []);
  });

  it('registra un gasto con categoría nueva y lo muestra en la lista y en los totales', async () => {
    const { page } = nav;
    const f = G().getByTestId('form-gasto');
    await f.getByLabel('Monto *').fill('12.50');
    await f.getByTitle('Agregar nueva categoría').click();
    await f.getByPlaceholder('Nueva categoría...').fill('  Limpieza ');
    await f.getByRole('button', { name: 'OK' }).click();
    assert.equal(await f.getByLabel('Categoría').inputValue(), 'Limpieza');
    await f.getByLabel('Observación').fill('Dos fundas');
    await f.getByLabel('Es un gasto recurrente (mensual, trimestral, etc.)').check();
    await captura(page, 'gastos-formulario');
    await f.getByRole('button', { name: 'Registrar Gasto' }).click();
    await aviso(page, 'Gasto registrado');
    await f.waitFor({ state: 'detached' });

    const lista = G().getByRole('table', { name: 'Gastos del período' });
    const fila = lista.getByRole('row').filter({ hasText: 'Hielo para la vitrina' });
    await fila.getByText('Limpieza').waitFor();
    await fila.getByText('$12.50').waitFor();
    await fila.getByText('Recurrente').waitFor();
    await fila.getByText('Dos fundas').waitFor();
    await fila.getByTitle('Caja abierta').waitFor();
    const cifras = G().getByTestId('cifras-gastos');
    await cifras.getByText('Total hoy').waitFor();
    await cifras.getByText('1 gasto', { exact: true }).waitFor();

    await G().getByRole('button', { name: '+ Nuevo Gasto' }).click();
    await f.getByLabel('Descripción *').fill('Bolsas');
    await f.getByLabel('Monto *').fill('3');
    await f.getByLabel('Monto *').press('Enter');
    await aviso(page, 'Gasto registrado');
    await lista.getByRole('row').filter({ hasText: 'Bolsas' }).waitFor();
    await cifras.getByText('$15.50').waitFor();
    await cifras.getByText('2 gastos').waitFor();
    await cifras.getByText('basado en 2 registros').waitFor();

    // More than the drawer holds ($100 - $15.50) is refused.
    await G().getByRole('button', { name: '+ Nuevo Gasto' }).click();
    await f.getByLabel('Descripción *').fill('Vitrina nueva');
    await f.getByLabel('Monto *').fill('500');
    await f.getByRole('button', { name: 'Registrar Gasto' }).click();
    await aviso(page, 'Error: No hay efectivo suficiente en caja. Disponible: $84.50. No puede registrar un gasto de $500.00.');
    await f.getByRole('button', { name: 'Cancelar' }).click();

    // The search narrows the list and its total; the period's averages stay.
    await G().getByLabel('Buscar gastos').fill('hielo');
    await lista.getByRole('row').filter({ hasText: 'Bolsas' }).waitFor({ state: 'detached' });
    await cifras.getByText('$12.50').first().waitFor();
    await cifras.getByText('basado en 2 registros').waitFor();
    await G().getByRole('button', { name: '✕ Limpiar filtros' }).click();
    await lista.getByRole('row').filter({ hasText: 'Bolsas' }).waitFor();
    await captura(page, 'gastos-lista');
    const gastos = await gastosDeHoy();
    assert.deepEqual(
      gastos.map((g) => [g.descripcion, g.monto, g.categoria, g.es_recurrente]).sort(),
      [
        ['Bolsas', 3, 'Otro', false],
        ['Hielo para la vitrina', 12.5, 'Limpieza', true],
      ],
    );
  });

  it('borra un gasto de la caja abierta y exporta el período a CSV', async () => {
    const { page } = nav;
    const lista = G().getByRole('table', { name: 'Gastos del período' });
    await lista.getByRole('button', { name: 'Eliminar Bolsas' }).click();
    const d = page.getByRole('dialog', { name: 'Eliminar Gasto' });
    await d.getByText('¿Está seguro que desea eliminar este gasto?').waitFor();
    await d.getByRole('button', { name: 'Sí, eliminar' }).click();
    await aviso(page, 'Gasto eliminado');
    await lista.getByRole('row').filter({ hasText: 'Bolsas' }).waitFor({ state: 'detached' });
    const [caja] = await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(caja.monto_esperado, 87.5);

    // The back end writes the file under the name of the save dialog; the browser downloads it.
    await G().getByRole('button', { name: '⬇ CSV' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await guardar.getByRole('textbox').inputValue(), `gastos-${hoy()}_${hoy()}.csv`);
    const [descarga] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    await aviso(page, '1 gastos exportados');
    assert.equal(descarga.suggestedFilename(), `gastos-${hoy()}_${hoy()}.csv`);
    const csv = await leerDescarga(descarga);
    const [cabecera, linea] = csv.replace(/^\ufeff/, '').trim().split('\n');
    assert.equal(cabecera, 'Descripcion;Monto;Categoria;Fecha;Observacion');
    assert.match(linea, /^Hielo para la vitrina;12\.50;Limpieza;\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2};Dos fundas$/);
  });

  it('los movimientos bancarios cuentan el pago al proveedor como egreso y abren desde el inicio filtrados', async () => {
    const { page } = nav;
    await irA(page, app, '/');
    await page.getByText('1 transferencia por verificar').click();
    const d = page.getByRole('dialog', { name: /Transferencias pendientes de verificar/ });
    await d.getByRole('button', { name: 'Ir →' }).click();

    await B().getByTestId('filtro-estado').getByText('⏱ Por verificar').waitFor();
    const filas = B().getByTestId('tabla-movimientos').locator('tbody > tr.mb-fila');
    await filas.first().getByText('+$60.00').waitFor();
    assert.equal(await filas.count(), 1);
    // The transfer still to verify is not money received: it stands apart,
    // outside the totals.
    const cifras = B().getByTestId('cifras-bancos');
    await cifras.getByTestId('cifra-por-verificar').getByText('$60.00', { exact: true }).waitFor();
    const valor = (etiqueta) => cifras.locator('.gs-cifra').filter({ hasText: etiqueta }).locator('.valor').textContent();
    assert.equal(await valor('Ingresos'), '$0.00');
    assert.equal(await valor('Egresos'), '$25.00');
    assert.equal(await valor('Saldo neto'), '-$25.00');
    await captura(page, 'bancos-por-verificar');
    await B().getByRole('button', { name: '✕ Quitar filtro' }).click();
    await filas.nth(1).waitFor();
    assert.equal(await filas.count(), 2);
    // The expense went out of the drawer, not out of a bank account.
    assert.equal(await filas.filter({ hasText: 'Hielo' }).count(), 0);

    const proveedor = filas.filter({ hasText: 'Pago Proveedor' });
    await proveedor.getByText('-$25.00').waitFor();
    assert.match(await proveedor.locator('td.num').getAttribute('class'), /gs-peligro/);
    await B().getByRole('button', { name: 'Pagos proveedor' }).click();
    await filas.filter({ hasText: 'Venta' }).waitFor({ state: 'detached' });
    await proveedor.click();
    const detalle = B().locator('tr.mb-detalle');
    await detalle.getByText('PAGO A PROVEEDOR').waitFor();
    await detalle.getByText('Pinturas Cóndor').waitFor();
    await detalle.getByText('TRF-99').waitFor();
    await captura(page, 'bancos-pago-proveedor');
  });

  it('el administrador verifica la transferencia de una venta', async () => {
    const { page } = nav;
    await B().getByRole('button', { name: 'Ventas', exact: true }).click();
    const filas = B().getByTestId('tabla-movimientos').locator('tbody > tr.mb-fila');
    const venta = filas.filter({ hasText: 'Consumidor Final' });
    await venta.click();
    const detalle = B().locator('tr.mb-detalle');
    await detalle.getByText('VERIFICACIÓN DE TRANSFERENCIA').waitFor();
    await detalle.getByText('Pintura').waitFor();
    await detalle.getByText('DEP-6060').waitFor();
    await detalle.getByText('Ana Cajera').waitFor();
    await detalle.getByRole('button', { name: '✓ Verificar' }).click();
    await aviso(page, 'Transferencia verificada');
    await filas.first().getByText('✓ Verificada').waitFor();
    assert.equal(await ipc(app, 'contar_transferencias_pendientes'), 0);
    // A decided transfer is decided once: it offers neither decision again.
    await venta.click();
    await detalle.getByText(/Verificada por /).waitFor();
    for (const nombre of ['✓ Verificar', '✗ Rechazar'])
      assert.equal(await detalle.getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    await captura(page, 'bancos-verificada');
    assert.deepEqual(nav.errores, []);
  });

  it('lee los gastos de un período largo por páginas, con la cuenta y el total de todos', async () => {
    const { page } = nav;
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130)
       INSERT INTO gastos (descripcion, monto, categoria, fecha)
       SELECT 'Gasto viejo ' || i, 0.25, 'Otro', datetime('now', 'localtime', '-1 day', 'start of day', '+' || i || ' minutes') FROM n`,
    ], { env: { ...process.env, TZ: 'America/Guayaquil' } });
    await irA(page, app, '/gastos');
    await G().getByRole('button', { name: 'Ayer', exact: true }).click();
    // The count and total of the whole period, before its second page is read.
    const total = G().getByTestId('cifras-gastos').locator('.gs-cifra.roja');
    await total.getByText('130 gastos', { exact: true }).waitFor();
    await total.getByText('$32.50').waitFor();
    const lista = G().getByRole('table', { name: 'Gastos del período' });
    await lista.getByRole('row').filter({ hasText: 'Gasto viejo 130' }).waitFor();
    const verMas = G().getByRole('button', { name: 'Ver más' });
    await verMas.click();
    await verMas.waitFor({ state: 'detached' });
    await total.getByText('130 gastos', { exact: true }).waitFor();
    assert.deepEqual(nav.errores, []);
  });
});
