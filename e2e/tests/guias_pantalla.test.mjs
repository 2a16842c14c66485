// The delivery notes screen tells what the back end holds: a voided note reads
// voided, a note converted into a sale counts as closed, a PDF that no
// program can open says so instead of nothing, and a new note's figures are
// the ones it is stored with.
import assert from 'node:assert/strict';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';

const guia = (clienteId, productoId, cantidad, precio) => ({
  venta: {
    cliente_id: clienteId,
    items: [{ producto_id: productoId, cantidad, precio_unitario: precio, descuento: 0, iva_porcentaje: 0, subtotal: cantidad * precio, info_adicional: null }],
    forma_pago: 'EFECTIVO',
    monto_recibido: 0,
    descuento: 0,
    tipo_documento: 'NOTA_VENTA',
    es_fiado: false,
  },
});

describe('notas de entrega: estados, resumen y PDF', () => {
  let app;
  let nav;
  // An opener that finds no program for a PDF, as xdg-open does on a machine without a viewer.
  const bin = mkdtempSync(join(tmpdir(), 'pos-e2e-sin-visor-'));
  const G = () => panel(nav.page, '/guias');

  before(async () => {
    writeFileSync(join(bin, 'xdg-open'), "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    chmodSync(join(bin, 'xdg-open'), 0o755);
    app = await iniciarApp({ env: { PATH: `${bin}:${process.env.PATH}` } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    const cliente = await ipc(app, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: '1710034065', nombre: 'Ferretería Andes', activo: true },
    });
    const clienteId = typeof cliente === 'number' ? cliente : cliente.id;
    const producto = await ipc(app, 'crear_producto', {
      producto: { nombre: 'Cemento', precio_costo: 5, precio_venta: 8, precio_minimo: 0, iva_porcentaje: 0, incluye_iva: false, stock_actual: 100, stock_minimo: 0, unidad_medida: 'UND', es_servicio: false, activo: true },
    });
    // Rice is weighed: half a kilo is a quantity of it.
    for (const [nombre, precio, unidad] of [['Azúcar', 1.89, 'UND'], ['Arroz', 2.25, 'KG']])
      await ipc(app, 'crear_producto', {
        producto: { nombre, precio_costo: 1, precio_venta: precio, precio_minimo: 0, iva_porcentaje: 15, incluye_iva: false, stock_actual: 100, stock_minimo: 0, unidad_medida: unidad, es_servicio: false, activo: true },
      });
    // Shelf prices with VAT included, one also sold in six-packs.
    const conIva = {};
    for (const [nombre, precio] of [['Leche', 1.89], ['Cola', 1.15]])
      conIva[nombre] = await ipc(app, 'crear_producto', {
        producto: { nombre, precio_costo: 1, precio_venta: precio, precio_minimo: 0, iva_porcentaje: 15, incluye_iva: true, stock_actual: 100, stock_minimo: 0, unidad_medida: 'UND', es_servicio: false, activo: true },
      });
    const cola = typeof conIva.Cola === 'number' ? conIva.Cola : conIva.Cola.id;
    await ipc(app, 'guardar_presentaciones_producto', {
      productoId: cola,
      presentaciones: [{ producto_id: cola, nombre: 'Six-pack', factor: 6, precio_costo: 5, activo: true, orden: 0 }],
    });
    await ipc(app, 'guardar_guia_remision', guia(clienteId, producto, 1, 8)); // pending, $8
    const convertida = (await ipc(app, 'guardar_guia_remision', guia(clienteId, producto, 3, 8))).venta.id; // $24
    await ipc(app, 'convertir_guia_a_venta', { guiaId: convertida, formaPago: 'EFECTIVO', montoRecibido: 24, esFiado: false });
    const anulada = (await ipc(app, 'guardar_guia_remision', guia(clienteId, producto, 5, 8))).venta.id;
    await ipc(app, 'anular_venta', { ventaId: anulada, motivo: 'error', efectivoDevuelto: false });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/guias');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    rmSync(bin, { recursive: true, force: true });
  });

  it('la nota anulada se lee anulada y la convertida en venta cuenta como cerrada', async () => {
    const filas = G().locator('tbody tr');
    await filas.nth(2).waitFor();
    const estados = await filas.evaluateAll((trs) => trs.map((tr) => tr.cells[4].textContent.trim()));
    assert.deepEqual(estados.sort(), ['ANULADA', 'EN TRÁNSITO', 'FACTURADA'].sort());
    const tarjetas = G().locator('.vd-tarjeta');
    assert.match(await tarjetas.filter({ hasText: 'Pendientes' }).textContent(), /1 · \$8\.00/);
    assert.match(await tarjetas.filter({ hasText: 'Cerradas' }).textContent(), /1 · \$24\.00/);
    await captura(nav.page, 'guias-estados');
  });

  it('el filtro "Cerradas" muestra lo que cuenta su tarjeta, y cada nota ofrece solo lo que su estado permite', async () => {
    const filas = G().locator('tbody tr');
    const botones = (fila) => fila.locator('.vd-acciones button').allTextContents();
    const fila = (estado) => filas.filter({ has: nav.page.locator('td:nth-child(5)', { hasText: estado }) });
    await fila('FACTURADA').waitFor();
    assert.deepEqual((await botones(fila('EN TRÁNSITO'))).map((t) => t.trim()), ['💰 Facturar', 'Recibir', 'Rechazada', 'Ver', 'PDF']);
    assert.deepEqual((await botones(fila('FACTURADA'))).map((t) => t.trim()), ['Ver', 'PDF']);
    assert.deepEqual((await botones(fila('ANULADA'))).map((t) => t.trim()), ['Ver', 'PDF']);

    await G().getByRole('button', { name: 'Cerradas', exact: true }).click();
    await G().getByRole('button', { name: 'Cerradas', exact: true }).and(nav.page.locator('.activa')).waitFor();
    await fila('EN TRÁNSITO').waitFor({ state: 'detached' });
    assert.equal(await filas.count(), 1);
    assert.equal(await fila('FACTURADA').count(), 1);
    await G().getByRole('button', { name: 'Todas', exact: true }).click();
    await filas.nth(2).waitFor();
  });

  it('un PDF que ningún programa puede abrir lo dice', async () => {
    await G().locator('tbody tr').first().getByRole('button', { name: 'PDF' }).click();
    await aviso(nav.page, 'Error abriendo PDF');
    assert.equal(await nav.page.getByTestId('toast').filter({ hasText: 'PDF generado' }).count(), 0);
  });

  // Each rate's VAT is its base x rate, the bases to the cent: 5 x 1.89 and
  // 2 x 1.89 owe 1.98 (not 1.42 + 0.57), and two half units at 2.25 are
  // 1.13 each (2.26 + 0.34), not 2.25 plus unrounded VAT. A shelf price
  // with VAT included charges the shelf: five at 1.89 are 9.45, and two
  // six-packs at 6.90 are 13.80, each priced once.
  it('la nota nueva muestra el subtotal, el IVA y el total con que se guarda', async () => {
    const casos = [
      { producto: 'Azúcar', cantidades: ['5', '2'], subtotal: '$13.23', iva: '$1.98', total: '$15.21' },
      { producto: 'Arroz', cantidades: ['0.5', '0.5'], subtotal: '$2.26', iva: '$0.34', total: '$2.60' },
      { producto: 'Leche', cantidades: ['5'], subtotal: '$8.22', iva: '$1.23', total: '$9.45' },
      { producto: 'Cola', cantidades: ['2'], presentacion: 'Six-pack (x6)', precio: '6.90', subtotal: '$12.00', iva: '$1.80', total: '$13.80' },
    ];
    for (const c of casos) {
      await G().getByRole('button', { name: '+ Nueva' }).click();
      const dialogo = nav.page.getByRole('dialog', { name: /Nueva Nota de Entrega/ });
      await dialogo.getByPlaceholder('Buscar por cédula, RUC, nombre...').fill('Ferre');
      await dialogo.getByRole('button', { name: /Ferretería Andes/ }).click();
      const filas = dialogo.locator('table tbody tr');
      for (let i = 0; i < c.cantidades.length; i += 1) {
        await dialogo.getByPlaceholder('Buscar producto por código, nombre, barcode...').fill(c.producto);
        await dialogo.getByRole('button', { name: new RegExp(`^${c.producto}`) }).click();
        await filas.nth(i).waitFor();
        if (c.presentacion) {
          const eleccion = filas.nth(i).locator('select.gs-select').first();
          await eleccion.locator('option', { hasText: c.presentacion }).waitFor({ state: 'attached' });
          await eleccion.selectOption({ label: c.presentacion });
          await filas.nth(i).locator('input.vd-cantidad').nth(1).fill(c.precio);
        }
        await filas.nth(i).locator('input.vd-cantidad').first().fill(c.cantidades[i]);
      }
      const totales = dialogo.locator('.vd-totales');
      const fila = (etiqueta) => totales.locator('.gs-linea').filter({ has: nav.page.getByText(etiqueta, { exact: true }) }).locator('span').nth(1);
      await totales.getByText(c.total, { exact: true }).waitFor();
      assert.deepEqual([await fila('Subtotal:').textContent(), await fila('IVA:').textContent(), await fila('Total:').textContent()], [c.subtotal, c.iva, c.total]);
      await captura(nav.page, `guias-nueva-${c.producto}`);

      const antes = new Set((await ipc(app, 'listar_guias_remision', {})).map((g) => g.id));
      await dialogo.getByRole('button', { name: 'Crear Nota de Entrega' }).click();
      await dialogo.waitFor({ state: 'detached' });
      const nuevas = (await ipc(app, 'listar_guias_remision', {})).filter((g) => !antes.has(g.id));
      assert.equal(nuevas.length, 1);
      const { id } = nuevas[0];
      const { venta } = await ipc(app, 'obtener_venta', { id });
      assert.deepEqual([venta.subtotal_con_iva, venta.iva, venta.total].map((n) => `$${n.toFixed(2)}`), [c.subtotal, c.iva, c.total]);
    }
  });
});
