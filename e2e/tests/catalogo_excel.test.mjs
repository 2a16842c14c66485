// Importing products from a spreadsheet, exporting them back, and the
// inventory CSV saved under the name the person gives.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, catalogo, entrar, escribirXlsx, irA, leerXlsx, panel } from '../lib/gestion.mjs';

describe('productos en hojas de cálculo', () => {
  let app;
  let nav;
  const dir = carpetaTemporal();
  const P = () => panel(nav.page, '/productos');

  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/productos');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('importa productos desde un XLSX y los muestra en la lista', async () => {
    const { page } = nav;
    const archivo = join(dir, 'productos.xlsx');
    escribirXlsx(archivo, 'Productos', [
      ['codigo', 'codigo_barras', 'nombre', 'categoria', 'precio_costo', 'precio_venta', 'iva_porcentaje', 'stock_actual'],
      ['IMP-1', '990001', 'Arroz Flor 2kg', 'Granos', 1.2, 2.1, 0, 40],
      ['IMP-2', '990002', 'Azúcar Valdez 1kg', 'Granos', 0.8, 1.15, 0, 25],
      ['IMP-3', null, 'Aceite Girasol 1L', 'Aceites', 2.5, 3.4, 15, 12],
    ]);
    await P().getByTestId('importar-productos').setInputFiles(archivo);
    await aviso(page, 'Importación: 3 creados, 0 actualizados, 0 errores');
    await P().getByPlaceholder('Filtrar productos...').fill('imp-');
    await P().getByRole('row').filter({ hasText: 'Aceite Girasol 1L' }).waitFor();
    await P().getByTestId('cuenta-productos').getByText('3 producto(s)', { exact: true }).waitFor();
    // The category is filtered by the back end: the list reads again.
    await P().getByLabel('Categoría').selectOption({ label: 'Granos' });
    await P().getByTestId('cuenta-productos').getByText('2 producto(s)', { exact: true }).waitFor();
    await P().getByLabel('Categoría').selectOption({ label: 'Todas las categorías' });
    await P().getByPlaceholder('Filtrar productos...').fill('');
    await P().getByRole('button', { name: 'Vista Normal' }).click();
    await P().getByRole('button', { name: 'Expandir todas' }).click();
    await P().getByText('Total: $112.75 · Stock: 65').waitFor();
    await captura(page, 'productos-agrupados');
    await P().getByRole('button', { name: 'Vista Agrupada' }).click();
  });

  it('exporta el catálogo a un XLSX que openpyxl lee con sus filas', async () => {
    const { page } = nav;
    // The back end writes the sheet under the name chosen; the browser then saves it.
    await P().getByRole('button', { name: 'Exportar Excel' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.match(await guardar.getByRole('textbox').inputValue(), /^productos_\d{4}-\d{2}-\d{2}\.xlsx$/);
    const [descarga] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    assert.match(descarga.suggestedFilename(), /^productos_\d{4}-\d{2}-\d{2}\.xlsx$/);
    const ruta = join(dir, 'exportado.xlsx');
    await descarga.saveAs(ruta);
    await aviso(page, `${(await catalogo(app)).length} productos exportados`);
    const filas = leerXlsx(ruta);
    const cab = filas[0];
    const col = (n) => cab.indexOf(n);
    assert.ok(col('código') >= 0 && col('nombre') >= 0 && col('precio_venta') >= 0, `cabeceras: ${cab}`);
    const porCodigo = new Map(filas.slice(1).map((f) => [f[col('código')], f]));
    assert.equal(porCodigo.get('IMP-1')[col('nombre')], 'Arroz Flor 2kg');
    assert.equal(Number(porCodigo.get('IMP-2')[col('precio_venta')]), 1.15);
    assert.equal(porCodigo.get('IMP-3')[col('categoría')], 'Aceites');
    assert.equal(filas.length - 1, (await catalogo(app)).length);

    await P().getByRole('button', { name: 'Plantilla Excel' }).click();
    assert.equal(await guardar.getByRole('textbox').inputValue(), 'plantilla_productos.xlsx');
    const [plantilla] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    assert.equal(plantilla.suggestedFilename(), 'plantilla_productos.xlsx');
    const rutaPlantilla = join(dir, 'plantilla.xlsx');
    await plantilla.saveAs(rutaPlantilla);
    assert.deepEqual(leerXlsx(rutaPlantilla)[0].slice(0, 3), ['código', 'código_barras', 'nombre']);
    await aviso(page, 'Plantilla descargada');
    assert.deepEqual(nav.errores, []);
  });

  it('guarda el CSV de inventario con el nombre elegido y lo descarga', async () => {
    const { page } = nav;
    await ipc(app, 'crear_producto', {
      producto: {
        codigo: '=CMD',
        nombre: 'Cable; "plano"',
        precio_costo: 1,
        precio_venta: 2.5,
        iva_porcentaje: 15,
        incluye_iva: false,
        stock_actual: 7,
        stock_minimo: 2,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    // Cancelling the dialog writes nothing.
    await P().getByRole('button', { name: 'CSV Inventario' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), 'inventario.csv');
    await captura(page, 'productos-guardar-csv');
    await dialogo.getByRole('button', { name: 'Cancelar' }).click();
    await dialogo.waitFor({ state: 'detached' });

    await P().getByRole('button', { name: 'CSV Inventario' }).click();
    await dialogo.getByRole('textbox').fill('stock de hoy');
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    assert.equal(descarga.suggestedFilename(), 'stock de hoy.csv');
    const total = (await catalogo(app)).length;
    await aviso(page, `${total} productos exportados`);
    const ruta = join(dir, 'inventario.csv');
    await descarga.saveAs(ruta);
    const texto = readFileSync(ruta, 'utf8');
    assert.ok(texto.startsWith('\ufeffCódigo;Nombre;Categoría;P. Costo;P. Venta;IVA %;Stock Actual;Stock Mínimo;Unidad;Es Servicio\n'), texto.slice(0, 120));
    const lineas = texto.slice(1).trimEnd().split('\n');
    assert.equal(lineas.length - 1, total);
    assert.ok(lineas.includes(`'=CMD;"Cable; ""plano""";;1.00;2.50;15;7.00;2.00;UND;No`), lineas.join('\n'));
    assert.ok(lineas.some((l) => l.startsWith('IMP-3;Aceite Girasol 1L;Aceites;2.50;3.40;15;12.00;')));
    assert.deepEqual(nav.errores, []);
  });
});
