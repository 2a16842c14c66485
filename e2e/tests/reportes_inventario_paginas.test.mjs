// The inventory and the multi-product kardex of a shop with more products and
// movements than a page holds: each tab shows a page and adds the next with
// "Ver más", its filters and its search are the back end's, its figures stay
// those of the whole filter, and the kardex's file holds every movement of
// its categories and period in CSV, Excel and PDF, written by the back end;
// the valuation too shows a page with the figures of every valued product.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, ipc, leerDescarga, esperarIgual } from '../lib/app.mjs';
import { aviso, entrar, panel } from '../lib/gestion.mjs';
import { crearProducto, PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

describe('inventario y kardex por páginas', () => {
  let app;
  let visor;
  let nav;
  let cifras;
  let cifrasBebidas;
  const R = () => panel(nav.page, '/reportes');
  const pestana = (nombre) => R().getByRole('tab', { name: nombre, exact: true });

  before(async () => {
    ({ app, visor } = await tiendaAbierta());
    await ipc(app, 'crear_categoria', { categoria: { nombre: 'Bebidas', descripcion: null, activo: true } });
    await ipc(app, 'crear_categoria', { categoria: { nombre: 'Aseo', descripcion: null, activo: true } });
    const categorias = await ipc(app, 'listar_categorias');
    const bebidas = categorias.find((c) => c.nombre === 'Bebidas').id;
    const aseo = categorias.find((c) => c.nombre === 'Aseo').id;
    // 205 products, a page of 200 and five more: every third a drink.
    const ids = [];
    for (let i = 0; i < 205; i++) {
      const n = String(i).padStart(3, '0');
      ids[i] = await crearProducto(app, { nombre: `Prod ${n}`, codigo: `P${n}`, precio_venta: 2, precio_costo: 1, stock_actual: 2, categoria_id: i % 3 === 0 ? bebidas : aseo });
    }
    // 201 movements of one product and two of another, besides each product's opening stock.
    for (let i = 0; i < 201; i++) await ipc(app, 'registrar_movimiento', { productoId: ids[0], tipo: 'ENTRADA', cantidad: 1, costoUnitario: 0.125 });
    await ipc(app, 'registrar_movimiento', { productoId: ids[1], tipo: 'ENTRADA', cantidad: 2, costoUnitario: 1 });
    await ipc(app, 'registrar_movimiento', { productoId: ids[1], tipo: 'ENTRADA', cantidad: 1, costoUnitario: 1, motivo: 'Conteo anual' });
    // The figures the tab must show, as the back end reckons them for the whole filter.
    cifras = await ipc(app, 'reporte_inventario_valorizado', { limite: 1 });
    cifrasBebidas = await ipc(app, 'reporte_inventario_valorizado', { limite: 1, categoriaNombre: 'Bebidas' });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('el inventario muestra una página, "Ver más" añade la siguiente, los filtros los aplica el servidor y su CSV lo escribe el servidor', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    await pestana('Inventario').click();
    const inv = R().locator('[data-tab="inventario"]');
    const filas = inv.getByTestId('tabla-inventario').locator('tbody tr');
    const cifra = (etiqueta) => inv.getByTestId(`cifra-${etiqueta}`).locator('.valor');
    await filas.nth(199).waitFor();
    assert.equal(await filas.count(), 200);
    // The figures are those of every product, not of the page.
    assert.equal(await cifra('Productos').textContent(), '205');
    assert.equal(cifras.total_productos, 205);
    assert.equal(await cifra('Valor al costo').textContent(), `$${cifras.valor_total_costo.toFixed(2)}`);
    await inv.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(204).waitFor();
    assert.equal(await filas.count(), 205);
    assert.equal(await inv.getByRole('button', { name: 'Ver más' }).count(), 0);

    // The categories to choose from come with the report, the filter from the back end.
    await inv.getByLabel('Categoría').selectOption('Bebidas');
    await cifra('Productos').filter({ hasText: /^69$/ }).waitFor();
    assert.equal(await filas.count(), 69);
    assert.equal(await cifra('Valor al costo').textContent(), `$${cifrasBebidas.valor_total_costo.toFixed(2)}`);
    assert.notEqual(cifrasBebidas.valor_total_costo, cifras.valor_total_costo);
    await esperarIgual(() => inv.getByLabel('Categoría').locator('option').allTextContents(), ['Todas las categorías', 'Aseo', 'Bebidas']);
    await inv.getByPlaceholder('Buscar producto o código...').fill('p20');
    await cifra('Productos').filter({ hasText: /^2$/ }).waitFor();
    await esperarIgual(() => filas.locator('td:nth-child(2)').allTextContents(), ['Prod 201', 'Prod 204']);
    await captura(page, 'reportes-inventario-filtrado');
    await inv.getByRole('button', { name: 'Limpiar filtros' }).click();
    await cifra('Productos').filter({ hasText: /^205$/ }).waitFor();

    // The CSV holds every product of the filter, more than the page shows, written by the back end.
    await inv.getByLabel('Categoría').selectOption('Bebidas');
    await cifra('Productos').filter({ hasText: /^69$/ }).waitFor();
    await inv.getByRole('button', { name: '📥 Exportar CSV' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.match(await dialogo.getByRole('textbox').inputValue(), /^inventario-valorizado-Bebidas-\d{4}-\d{2}-\d{2}\.csv$/);
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    await aviso(page, 'CSV exportado');
    const lineas = (await leerDescarga(descarga)).split('\n').filter((l) => l !== '');
    assert.equal(lineas[0], '\uFEFFCódigo;Producto;Categoría;Stock Actual;Stock Mínimo;Precio Costo;Precio Venta;Valor Costo;Valor Venta;Utilidad Potencial;Estado Stock');
    assert.equal(lineas.length, 1 + 69);
    assert.ok(lineas.every((l, i) => i === 0 || l.includes(';Bebidas;')));
    assert.ok(lineas.some((l) => l.startsWith('P204;Prod 204;Bebidas;')));
    await inv.getByRole('button', { name: 'Limpiar filtros' }).click();
    await cifra('Productos').filter({ hasText: /^205$/ }).waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('la valuación muestra una página con las cifras de todo, "Ver más" añade la siguiente y su archivo lo escribe el servidor entero', async () => {
    const { page } = nav;
    const todo = await ipc(app, 'reporte_valuacion_inventario', { limite: 1 });
    await page.goto(`${app.base}/reportes`);
    await pestana('💼 Valuación').click();
    const v = R().locator('[data-tab="valuacion"]');
    await v.getByRole('button', { name: 'Generar reporte' }).click();
    const filas = v.getByTestId('tabla-valuacion').locator('tbody tr');
    await filas.nth(199).waitFor();
    assert.equal(await filas.count(), 200);
    // The figures are those of every valued product, not of the page.
    assert.equal(todo.totales.items, 205);
    await v.getByText(`$${todo.totales.valor_inventario.toFixed(2)}`).first().waitFor();
    await v.getByText('205', { exact: true }).first().waitFor();
    await v.getByRole('button', { name: 'Ver más' }).click();
    await filas.nth(204).waitFor();
    assert.equal(await filas.count(), 205);
    assert.equal(await v.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.equal(await filas.nth(204).locator('td:nth-child(2)').textContent(), 'Prod 204');

    // The CSV holds every valued product, written by the back end.
    await v.getByRole('button', { name: '⬇ CSV' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), 'valuacion-PMP.csv');
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    await aviso(page, 'CSV exportado');
    const lineas = (await leerDescarga(descarga)).split('\n').filter((l) => l !== '');
    assert.equal(lineas.length, 1 + 205);
    assert.ok(lineas.some((l) => l.startsWith('P204;Prod 204;')), lineas[1]);
    await captura(page, 'reportes-valuacion-paginas');
    assert.deepEqual(nav.errores, []);
  });

  it('el kardex de varios productos va por páginas con las cifras del filtro y su CSV, Excel y PDF los escribe el servidor', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/reportes`);
    await pestana('Kardex Multi').click();
    const k = R().locator('[data-tab="kardex"]');
    const cuenta = k.getByTestId('cuenta-kardex');
    const cifra = (etiqueta) => k.getByTestId(`cifra-${etiqueta}`).locator('.valor');
    await k.getByRole('button', { name: 'Generar Kardex' }).click();
    // Every product's opening stock is a movement too: 205 of them, and 203 more.
    await cuenta.getByText('200 de 408 movimientos').waitFor();
    // A movement's date and time as every screen shows them, dd/mm/aaaa HH:MM, of today's.
    const [anio, mes, dia] = (await R().getByLabel('Hasta').inputValue()).split('-');
    const fechas = await k.locator('tbody tr:not([data-testid="kardex-grupo"]) td:first-child').allTextContents();
    assert.equal(fechas.length, 200);
    for (const f of fechas) assert.match(f, new RegExp(`^${dia}/${mes}/${anio} \\d{2}:\\d{2}$`));
    assert.equal(await cifra('Movimientos').textContent(), '408');
    assert.equal(await cifra('Total Entradas').textContent(), '614');
    // The product's own figures head its movements: 201 at 0.125 are $26.13, each rounded up to $0.13, and its opening $2.00.
    const grupos = k.getByTestId('kardex-grupo');
    assert.match(await grupos.first().textContent(), /^Prod 000 · 202 movimientos · Entradas 203 \(\$28\.13\)/);
    await k.getByRole('button', { name: 'Ver más' }).click();
    await cuenta.getByText('400 de 408 movimientos').waitFor();
    await k.getByRole('button', { name: 'Ver más' }).click();
    await cuenta.getByText('408 de 408 movimientos').waitFor();
    assert.equal(await grupos.count(), 205);
    assert.equal(await k.getByRole('button', { name: 'Ver más' }).count(), 0);
    assert.equal(await cifra('Movimientos').textContent(), '408');

    // The search is the back end's, and so are the figures it leaves.
    await k.getByPlaceholder('🔍 Buscar en resultados (producto, motivo, usuario)...').fill('conteo');
    await cuenta.getByText('1 de 1 movimientos').waitFor();
    assert.equal(await cifra('Total Entradas').textContent(), '1');
    await k.getByRole('button', { name: 'Limpiar' }).click();
    await cuenta.getByText('200 de 408 movimientos').waitFor();

    // Only the drinks: the first product's movements and the other drinks' opening stock.
    await k.getByRole('button', { name: 'Bebidas', exact: true }).click();
    await k.getByRole('button', { name: 'Generar Kardex' }).click();
    await cuenta.getByText('200 de 270 movimientos').waitFor();

    const desde = await R().getByLabel('Desde').inputValue();
    const hasta = await R().getByLabel('Hasta').inputValue();
    // The search narrows the screen only: the file holds every movement of the categories and the period.
    await k.getByPlaceholder('🔍 Buscar en resultados (producto, motivo, usuario)...').fill('Prod 003');
    await cuenta.getByText('1 de 1 movimientos').waitFor();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    const descargar = async (boton, extension, exito) => {
      await boton.click();
      assert.equal(await dialogo.getByRole('textbox').inputValue(), `kardex-${desde}-${hasta}.${extension}`);
      const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
      await aviso(page, exito);
      return leerDescarga(descarga, null);
    };
    const csv = await descargar(k.getByRole('button', { name: '⬇ CSV' }), 'csv', 'CSV exportado');
    const lineas = csv.toString('utf8').split('\n').filter((l) => l !== '');
    assert.equal(lineas[0], '\uFEFFFecha;Producto;Categoría;Tipo;Cantidad;Stock Ant.;Stock Nuevo;Costo Un.;Motivo');
    assert.equal(lineas.length, 1 + 270);
    assert.equal(lineas.filter((l) => l.includes(';Prod 000;Bebidas;')).length, 202);
    assert.ok(lineas.some((l) => l.includes(';Prod 000;Bebidas;ENTRADA;1;2;3;0.13;')), lineas[2]);
    assert.ok(!lineas.some((l) => l.includes(';Prod 001;')));
    // The screen's Excel and PDF write the same movements through the back end.
    const xlsx = await descargar(R().getByRole('button', { name: '📊 Excel' }), 'xlsx', 'Excel generado');
    assert.equal(xlsx.subarray(0, 2).toString('latin1'), 'PK');
    const pdf = await descargar(R().getByRole('button', { name: '📄 PDF' }), 'pdf', 'PDF generado');
    assert.equal(pdf.subarray(0, 4).toString('latin1'), '%PDF');
    await captura(page, 'reportes-kardex-multi');
    assert.deepEqual(nav.errores, []);
  });
});
