// The reports screen over sales, an expense and stock made through the
// commands: the tabs show their figures, a tab asked for by another screen is
// opened once, the exports write their files, the VAT tab ignores the range,
// and the service tabs show an empty report while their area is missing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin } from '../lib/app.mjs';
import { esperarIgual, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, leerXlsx, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

const venta = (productoId, cantidad, precio, forma = 'EFECTIVO', extra = {}) => ({
  venta: {
    cliente_id: 1,
    items: [{ producto_id: productoId, cantidad, precio_unitario: precio, descuento: 0, iva_porcentaje: 0, subtotal: cantidad * precio }],
    forma_pago: forma,
    monto_recibido: forma === 'EFECTIVO' ? cantidad * precio : 0,
    descuento: 0,
    tipo_documento: 'NOTA_VENTA',
    es_fiado: false,
    ...extra,
  },
});

describe('reportes', () => {
  let app;
  let visor;
  let nav;
  const dir = carpetaTemporal();
  const R = () => panel(nav.page, '/reportes');
  const pestana = (nombre) => R().getByRole('tab', { name: nombre, exact: true });
  const cifra = (etiqueta) => R().locator('[role="tabpanel"]:not([hidden])').getByTestId(`cifra-${etiqueta}`).locator('.valor');

  // Saves through the in-page save dialog under `nombre` and answers the downloaded file's path.
  async function guardar(boton, nombreEsperado) {
    const { page } = nav;
    await boton.click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), nombreEsperado);
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    const ruta = join(dir, descarga.suggestedFilename());
    await descarga.saveAs(ruta);
    return ruta;
  }

  async function abrirReportes() {
    await nav.page.goto(`${app.base}/reportes`);
    await R().getByRole('heading', { name: 'Reportes' }).waitFor();
  }

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({
      productos: { Cafe: { precio_venta: 4, precio_costo: 1, stock_actual: 50 }, Pan: { precio_venta: 0.5, precio_costo: 0.2, stock_actual: 100 } },
    }));
    await ipc(app, 'registrar_venta', venta(ids.Cafe, 3, 4)); // $12 cash, cost $3
    await ipc(app, 'registrar_venta', venta(ids.Pan, 10, 0.5, 'TRANSFER', { referencia_pago: 'REF-1' })); // $5 transfer, cost $2
    const anulada = (await ipc(app, 'registrar_venta', venta(ids.Cafe, 5, 4))).venta;
    await ipc(app, 'anular_venta', { ventaId: anulada.id, motivo: 'error', efectivoDevuelto: true });
    await ipc(app, 'guardar_cotizacion', venta(ids.Cafe, 50, 4));
    await ipc(app, 'guardar_borrador', venta(ids.Pan, 70, 0.5));
    await ipc(app, 'crear_gasto', { gasto: { descripcion: 'Fundas', monto: 2.5, categoria: 'Suministros' } });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('cada pestaña muestra las cifras de las ventas reales del periodo', async () => {
    await abrirReportes();
    assert.equal(await pestana('Estado de Resultados').getAttribute('aria-selected'), 'true');
    assert.equal(await R().getByRole('button', { name: 'Este mes' }).getAttribute('aria-pressed'), 'true');
    // Voided sales, quotations and drafts never count.
    await cifra('Ventas Brutas').filter({ hasText: '$17.00' }).waitFor();
    assert.equal(await cifra('Costo de Ventas').textContent(), '$5.00');
    assert.equal(await cifra('Transacciones').textContent(), '2');
    assert.equal(await cifra('Gastos').textContent(), '$2.50');
    await R().getByRole('img', { name: 'Gastos por Categoría' }).waitFor();

    await pestana('Balance').click();
    const balance = R().locator('[data-tab="balance"]');
    await balance.getByText('TOTAL INGRESOS').waitFor();
    assert.match(await balance.textContent(), /Efectivo\$12\.00Transferencias\$5\.00/);
    assert.match(await balance.textContent(), /Suministros\$2\.50/);

    await pestana('Rentabilidad por Producto').click();
    const rent = R().locator('[data-tab="productos"]');
    await rent.getByText('2 productos').waitFor();
    assert.match(await rent.getByRole('row').filter({ hasText: 'Cafe' }).textContent(), /Cafe.*3\$12\.00\$3\.00\$9\.00/);
    // The best sellers' chart tells the figures of a bar under the pointer.
    await rent.getByRole('img', { name: 'Más vendidos por ingreso' }).locator('.recharts-bar-rectangle').first().hover();
    await rent.getByRole('tooltip').filter({ hasText: 'Ingreso: $12.00' }).waitFor();

    await pestana('Ventas detalladas').click();
    const ventas = R().locator('[data-tab="ventas"]');
    await ventas.getByTestId('tabla-ventas').waitFor();
    assert.equal(await ventas.getByTestId('tabla-ventas').locator('tbody tr').count(), 2);
    assert.match(await ventas.locator('tfoot').textContent(), /TOTAL \(2 ventas\).*\$17\.00/);
    // Including voided sales shows the voided one too, once applied.
    await ventas.getByLabel('Incluir anuladas').check();
    await ventas.getByRole('button', { name: '🔍 Aplicar' }).click();
    await ventas.getByTestId('tabla-ventas').getByText('ANULADA').waitFor();

    await pestana('Cajeros').click();
    await cifra('Total ventas').filter({ hasText: '$17.00' }).waitFor();
    assert.equal(await cifra('N° transacciones').textContent(), '2');

    await pestana('💸 Gastos').click();
    await cifra('Total gastos').filter({ hasText: '$2.50' }).waitFor();

    await pestana('Inventario').click();
    const inv = R().locator('[data-tab="inventario"]');
    await inv.getByTestId('tabla-inventario').getByRole('row').filter({ hasText: 'Cafe' }).waitFor();
    await inv.getByTestId('tabla-inventario').getByRole('row').filter({ hasText: 'Cafe' }).getByRole('button', { name: 'Kardex' }).click();
    await inv.getByText('Kardex: Cafe').waitFor();
    assert.ok((await inv.getByTestId('kardex-producto').locator('tbody tr').count()) >= 1);
    // Its dates and times as every screen shows them, dd/mm/aaaa HH:MM.
    for (const f of await inv.getByTestId('kardex-producto').locator('tbody tr:not(.rp-detalle) td:nth-child(2)').allTextContents())
      assert.match(f, /^\d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$/);
    await inv.getByRole('button', { name: '← Volver al inventario' }).click();
    await captura(nav.page, 'reportes-inventario');
    assert.deepEqual(nav.errores, []);
  });

  it('una pestaña pedida por otra pantalla se abre una sola vez', async () => {
    const { page } = nav;
    await page.evaluate(() => sessionStorage.setItem('reportes_tab', 'compras'));
    await abrirReportes();
    assert.equal(await pestana('Compras').getAttribute('aria-selected'), 'true');
    assert.equal(await page.evaluate(() => sessionStorage.getItem('reportes_tab')), null);
    // While shown, the window event switches the tab.
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('zarquentovila:reportes-tab', { detail: 'cxc' })));
    await pestana('Cuentas por Cobrar').and(page.locator('[aria-selected="true"]')).waitFor();
    // A later visit without a new request starts on the first tab.
    await abrirReportes();
    assert.equal(await pestana('Estado de Resultados').getAttribute('aria-selected'), 'true');
  });

  it('exporta a Excel, PDF y CSV lo que muestra, y avisa cuando no hay qué exportar', async () => {
    const { page } = nav;
    await abrirReportes();
    await cifra('Ventas Brutas').filter({ hasText: '$17.00' }).waitFor();
    const desde = await R().getByLabel('Desde').inputValue();
    const hasta = await R().getByLabel('Hasta').inputValue();

    const xlsx = await guardar(R().getByRole('button', { name: '📊 Excel' }), `estado-resultados-${desde}-${hasta}.xlsx`);
    await aviso(page, 'Excel generado');
    const filas = leerXlsx(xlsx).map((f) => f.filter((c) => c !== null));
    assert.ok(filas.some((f) => f[0] === 'Ventas brutas' && Number(f[1]) === 17), JSON.stringify(filas));
    assert.ok(filas.some((f) => f[0] === 'Num transacciones' && Number(f[1]) === 2), JSON.stringify(filas));

    const pdf = await guardar(R().getByRole('button', { name: '📄 PDF' }), `estado-resultados-${desde}-${hasta}.pdf`);
    await aviso(page, 'PDF generado');
    assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');

    // The cashiers' tab has no export of its own in the header.
    await pestana('Cajeros').click();
    await cifra('Total ventas').filter({ hasText: '$17.00' }).waitFor();
    await R().getByRole('button', { name: '📊 Excel' }).click();
    await aviso(page, 'No hay datos para exportar');
    // Its table still exports as shown.
    const csvCajeros = await guardar(R().locator('[data-tab="cajeros"]').getByRole('button', { name: '⬇ CSV' }), `cajeros-${desde}-${hasta}.csv`);
    await aviso(page, 'CSV exportado');
    const lineas = readFileSync(csvCajeros, 'utf8').split('\n');
    assert.equal(lineas[0], '#,Cajero,Ventas,Total,Promedio/ticket,Unidades,Top producto,Efectivo,Transferencia,Tarjeta,Crédito,Otros,Cierres,Descuadre');
    assert.match(lineas[1], /^1,[^,]+,2,17\.00,8\.50,/);

    // The inventory's header exports are the inventory commands.
    await pestana('Inventario').click();
    await R().locator('[data-tab="inventario"]').getByTestId('tabla-inventario').waitFor();
    const hoy = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    const inv = await guardar(R().getByRole('button', { name: '📊 Excel' }), `inventario-${hoy}.xlsx`);
    const celdas = leerXlsx(inv).flat();
    assert.ok(celdas.includes('INVENTARIO VALORIZADO'));
    assert.ok(celdas.includes('Cafe'));
    const csvInv = await guardar(R().getByRole('button', { name: '📥 Exportar CSV' }), `inventario-valorizado-${hoy}.csv`);
    const texto = readFileSync(csvInv, 'utf8');
    // Written by the back end, as every CSV of the Reportes screen.
    assert.ok(texto.startsWith('\uFEFFCódigo;Producto;Categoría;Stock Actual;'), texto.slice(0, 80));
    assert.match(texto, /\n[^;\n]*;Cafe;;47;0;1\.00;4\.00;/);
    assert.deepEqual(nav.errores, []);
  });

  it('en la declaración de IVA cambiar el rango no llama a nada; Calcular sí', async () => {
    const { page } = nav;
    await abrirReportes();
    await cifra('Ventas Brutas').filter({ hasText: '$17.00' }).waitFor();
    // Opening the tab asks once for the years it offers, and shows no figures.
    const anios = page.waitForResponse((r) => r.url().includes('/ipc/reporte_iva_mensual'));
    await pestana('Declaración IVA').click();
    await anios;
    await R().getByText('para generar el reporte de IVA mensual.').waitFor();
    const llamadas = [];
    const oir = (req) => {
      // Only the reports' own loaders; the frame's background calls are not the tab's.
      const m = /\/ipc\/((reporte|resumen|listar|st_reporte)_[a-z_]+)/.exec(req.url());
      if (m) llamadas.push(m[1]);
    };
    page.on('request', oir);
    await R().getByRole('button', { name: 'Hoy' }).click();
    await R().getByLabel('Desde').fill('2025-01-01');
    await R().getByRole('button', { name: 'Este año' }).click();
    // Give a stray load every chance to start before looking.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.deepEqual(llamadas, []);
    await R().getByRole('button', { name: 'Calcular' }).click();
    await R().getByText(/^Declaración de IVA - /).waitFor();
    page.off('request', oir);
    assert.deepEqual(llamadas, ['reporte_iva_mensual']);
    const mes = await R().getByLabel('Mes').inputValue();
    const anio = await R().getByLabel('Año').inputValue();
    const csv = await guardar(R().getByRole('button', { name: 'Exportar CSV' }), `declaracion-iva-${anio}-${mes.padStart(2, '0')}.csv`);
    await aviso(page, 'CSV exportado');
    const l = readFileSync(csv, 'utf8').split('\n');
    assert.match(l[0], /^Declaración IVA - \S+ \d{4}$/);
    assert.equal(l[3], 'Concepto,Monto USD');
    assert.equal(l[4], 'Ventas tarifa 0%,17.00');
  });

  it('la declaración de IVA ofrece los años con ventas o compras y el actual', async () => {
    const { page } = nav;
    const anio = new Date().getFullYear();
    // A sale of 2020 and a purchase of 2022; an annulled purchase of 2018 offers no year.
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `INSERT INTO ventas (numero, fecha, subtotal_sin_iva, total, tipo_documento) VALUES ('NV-ANTIGUA', '2020-05-05 10:00:00', 5, 5, 'NOTA_VENTA');
       INSERT INTO proveedores (nombre) VALUES ('Mayorista');
       INSERT INTO compras (numero, proveedor_id, fecha, subtotal, iva, total, estado)
         VALUES ('COMP-900001', (SELECT MAX(id) FROM proveedores), '2022-07-08 09:00:00', 40, 0, 40, 'REGISTRADA'),
                ('COMP-900002', (SELECT MAX(id) FROM proveedores), '2018-07-08 09:00:00', 40, 0, 40, 'ANULADA');`,
    ]);
    await abrirReportes();
    await pestana('Declaración IVA').click();
    const lista = R().getByLabel('Año');
    await lista.locator('option[value="2020"]').waitFor({ state: 'attached' });
    await esperarIgual(() => lista.locator('option').allTextContents(), ['2020', '2022', String(anio)]);
    assert.equal(await lista.inputValue(), String(anio));
    // A year of the list gives that year's figures.
    await lista.selectOption('2022');
    await R().getByLabel('Mes').selectOption('7');
    await R().getByRole('button', { name: 'Calcular' }).click();
    await R().getByText('Declaración de IVA - Julio 2022').waitFor();
    await R().getByText('Periodo: 01/07/2022 al 31/07/2022').waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('las pestañas de servicio técnico solo existen con el módulo y sin él en el back end quedan vacías y en silencio', async () => {
    const { page } = nav;
    await abrirReportes();
    assert.equal(await pestana('🚫 Cancelaciones ST').count(), 0);
    await ipc(app, 'guardar_config', { configs: { modulo_servicio_tecnico: '1' } });
    await abrirReportes();
    await pestana('🚫 Cancelaciones ST').click();
    await R().getByText('No hay órdenes canceladas en este período').waitFor();
    assert.equal(await cifra('Órdenes canceladas').textContent(), '0');
    await pestana('🛡 Garantías ST').click();
    await R().getByText('No hay garantías activas en este momento').waitFor();
    // The missing area is not announced.
    assert.equal(await page.getByTestId('toast').filter({ hasText: /disponible|modulo/ }).count(), 0);
    await ipc(app, 'guardar_config', { configs: { modulo_servicio_tecnico: '0' } });
  });
});

// A sale at 15 % has its whole base in the taxed subtotal: "Subtotal" reads
// the sale before VAT, not only its untaxed part.
describe('reportes: ventas detalladas con IVA', () => {
  let app;
  let visor;
  let nav;
  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({
      productos: { Cafe: { precio_venta: 4, iva_porcentaje: 15 }, Pan: { precio_venta: 0.5 }, Leche: { precio_venta: 1, iva_porcentaje: 5 } },
    }));
    const conIva = venta(ids.Cafe, 5, 4);
    conIva.venta.items[0].iva_porcentaje = 15;
    conIva.venta.monto_recibido = 23;
    await ipc(app, 'registrar_venta', conIva); // $20 base + $3 VAT
    await ipc(app, 'registrar_venta', venta(ids.Pan, 3, 0.5)); // $1.50 without VAT
    const alCinco = venta(ids.Leche, 10, 1);
    alCinco.venta.items[0].iva_porcentaje = 5;
    alCinco.venta.monto_recibido = 10.5;
    await ipc(app, 'registrar_venta', alCinco); // $10 base + $0.50 VAT at 5 %
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('el subtotal de cada venta y el del pie suman sus bases con y sin IVA', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    const R = panel(page, '/reportes');
    await R.getByRole('tab', { name: 'Ventas detalladas', exact: true }).click();
    const tabla = R.locator('[data-tab="ventas"]').getByTestId('tabla-ventas');
    await tabla.locator('tbody tr').nth(1).waitFor();
    const filas = await tabla.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
    // Columns: ... "Subtotal" (7th), "IVA", "Desc.", "Total".
    assert.deepEqual(
      filas.map((f) => f.slice(6, 10)).sort(),
      [
        ['$1.50', '$0.00', '$0.00', '$1.50'],
        ['$10.00', '$0.50', '$0.00', '$10.50'],
        ['$20.00', '$3.00', '$0.00', '$23.00'],
      ],
    );
    assert.match(await tabla.locator('tfoot').textContent(), /TOTAL \(3 ventas\)\$31\.50\$3\.50\$0\.00\$35\.00/);
    await captura(page, 'reportes-ventas-detalladas-iva');
  });

  it('la declaración de IVA tiene una línea por tarifa', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    const R = panel(page, '/reportes');
    await R.getByRole('tab', { name: 'Declaración IVA', exact: true }).click();
    await R.getByRole('button', { name: 'Calcular' }).click();
    await R.getByText(/^Declaración de IVA - /).waitFor();
    const linea = async (concepto) =>
      (await R.locator('.rp-linea', { has: page.getByText(concepto, { exact: true }) }).locator('.rp-mono').textContent()).trim();
    assert.equal(await linea('Ventas tarifa 0% (gravadas 0%)'), '$1.50');
    assert.equal(await linea('Ventas tarifa 15% (base imponible)'), '$20.00');
    assert.equal(await linea('IVA 15% en ventas'), '$3.00');
    assert.equal(await linea('Ventas tarifa 5% (base imponible)'), '$10.00');
    assert.equal(await linea('IVA 5% en ventas'), '$0.50');
    assert.equal(await linea('IVA cobrado en ventas (débito fiscal)'), '$3.50');
    await captura(page, 'reportes-iva-por-tarifa');
  });
});
