// The product catalogue: categories and unit types, a product with its
// picture, barcode, presentation and list price; finding, editing, refusals,
// and the printable list.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { crearProducto } from '../lib/punto_venta.mjs';
import { aviso, carpetaTemporal, catalogo, entrar, escribirArchivo, esperarValor, irA, llenarDecimal, panel, PNG_2X2 } from '../lib/gestion.mjs';

describe('catálogo de productos', () => {
  let app;
  let nav;
  let listaId;
  const dir = carpetaTemporal();
  const P = () => panel(nav.page, '/productos');

  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
    listaId = await ipc(app, 'crear_lista_precio', { lista: { nombre: 'Mayorista', es_default: false, activo: true } });
    await entrar(nav.page, app);
    await irA(nav.page, app, '/productos');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('crea una categoría y un tipo de unidad agrupada', async () => {
    const { page } = nav;
    await P().getByRole('tab', { name: 'Categorías' }).click();
    await P().getByPlaceholder('Nueva categoría...').fill('Bebidas');
    await P().getByRole('button', { name: '+ Agregar' }).click();
    await aviso(page, 'Categoría creada');
    await P().getByRole('cell', { name: 'Bebidas' }).waitFor();
    await captura(page, 'productos-categorias');
    // A category without products goes at once.
    await P().getByPlaceholder('Nueva categoría...').fill('Temporal');
    await P().getByRole('button', { name: '+ Agregar' }).click();
    await P().getByRole('cell', { name: 'Temporal' }).waitFor();
    await P().getByRole('row').filter({ hasText: 'Temporal' }).getByRole('button', { name: 'Eliminar' }).click();
    await aviso(page, 'Categoría eliminada');
    await P().getByRole('cell', { name: 'Temporal' }).waitFor({ state: 'detached' });

    await P().getByRole('tab', { name: 'Unidades' }).click();
    await P().getByPlaceholder('Nombre (ej: Sixpack)').fill('Paca');
    await P().getByPlaceholder('Abrev. (6PK)').fill('pc24');
    await P().getByLabel('Agrupada').check();
    await P().getByPlaceholder('Factor (6)').fill('24');
    await P().getByRole('button', { name: '+ Agregar' }).click();
    await aviso(page, 'Unidad creada');
    const fila = P().getByRole('row').filter({ hasText: 'Paca' });
    await fila.waitFor();
    assert.match(await fila.textContent(), /PacaPC24×24Agrupada/);
    await captura(page, 'productos-unidades');
  });

  it('crea un producto con imagen, código de barras, presentación y precio de lista', async () => {
    const { page } = nav;
    await P().getByRole('tab', { name: /^Lista/ }).click();
    await P().getByRole('button', { name: '+ Nuevo Producto' }).click();
    const f = P().locator('form.pf');
    await f.getByLabel('Nombre *').fill('Cerveza Club');
    await f.getByLabel('Código de barras').fill('7861001');
    // A scanner's final Enter in the barcode field does not save the form.
    await f.getByLabel('Código de barras').press('Enter');
    await f.getByLabel('Categoría').selectOption({ label: 'Bebidas' });
    await llenarDecimal(f.getByLabel('Precio venta *'), '1.50');
    await llenarDecimal(f.getByLabel('Stock inicial'), '24');
    await f.getByLabel('IVA %').selectOption('15');
    await f.getByText('Desglose: Base $1.30').waitFor();
    await f.getByLabel('Precio Mayorista').fill('1.30');
    await f.getByLabel('Agregar presentación').selectOption({ label: 'Paca (PC24) × 24' });
    await f.getByLabel('Precio Paca').fill('30');

    const png = escribirArchivo(dir, 'cerveza.png', PNG_2X2);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), f.getByRole('button', { name: 'Cargar imagen' }).click()]);
    await chooser.setFiles(png);
    await f.getByTestId('vista-imagen').locator('img').waitFor();
    await captura(page, 'producto-formulario');

    await f.getByRole('button', { name: 'Guardar' }).first().click();
    await aviso(page, 'Producto creado');

    const lista = await catalogo(app);
    const p = lista.find((x) => x.nombre === 'Cerveza Club');
    assert.ok(p, 'el producto está en el catálogo');
    assert.equal(p.codigo_barras, '7861001');
    assert.equal(p.categoria_nombre, 'Bebidas');
    assert.equal(p.stock_actual, 24);
    assert.equal(p.tiene_imagen, true);
    const precios = await ipc(app, 'obtener_precios_producto', { productoId: p.id });
    assert.deepEqual(
      precios.map((x) => [x.lista_precio_id, x.precio]),
      [[listaId, 1.3]],
    );
    const unidades = await ipc(app, 'listar_unidades_producto', { productoId: p.id });
    assert.deepEqual(
      unidades.map((u) => [u.nombre, u.factor, u.precio]),
      [['Paca', 24, 30]],
    );
  });

  it('la presentación nueva propone su precio en centavos', async () => {
    await P().getByRole('button', { name: '+ Nuevo Producto' }).click();
    const f = P().locator('form.pf');
    await f.getByLabel('Nombre *').fill('Agua 500ml');
    await llenarDecimal(f.getByLabel('Precio venta *'), '1.15');
    await f.getByLabel('Agregar presentación').selectOption({ label: 'Paca (PC24) × 24' });
    // 1.15 × 24 in binary is 27.599999999999998.
    await esperarValor(f.getByLabel('Precio Paca'), '27.6');
    await f.getByRole('button', { name: 'Cancelar' }).first().click();
    await f.waitFor({ state: 'detached' });
  });

  it('encuentra el producto por nombre y por código de barras, y lo edita', async () => {
    const { page } = nav;
    const filtro = P().getByPlaceholder('Filtrar productos...');
    await filtro.fill('club');
    await P().getByRole('row').filter({ hasText: 'Cerveza Club' }).waitFor();
    await P().getByTestId('cuenta-productos').getByText('1 producto(s)', { exact: true }).waitFor();
    await filtro.fill('7861001');
    await P().getByRole('row').filter({ hasText: 'Cerveza Club' }).waitFor();
    await filtro.fill('no-existe-xyz');
    await P().getByText('No hay productos registrados').waitFor();
    await filtro.fill('Cerveza');
    await captura(page, 'productos-lista');

    await P().getByRole('row').filter({ hasText: 'Cerveza Club' }).getByRole('button', { name: 'Editar' }).click();
    const f = P().locator('form.pf');
    await f.getByText('Editar Producto: Cerveza Club').waitFor();
    // The stored prices and presentations come back on the form.
    await esperarValor(f.getByLabel('Precio Mayorista'), '1.3');
    await f.locator('b', { hasText: 'Paca (PC24)' }).waitFor();
    await f.getByLabel('Nombre *').fill('Cerveza Club Negra');
    await f.getByRole('button', { name: 'Actualizar' }).first().click();
    await aviso(page, 'Producto actualizado');
    await filtro.fill('negra');
    await P().getByRole('row').filter({ hasText: 'Cerveza Club Negra' }).waitFor();
  });

  it('rechaza un código de barras repetido sin crear nada, y al corregirlo crea un solo producto', async () => {
    const { page } = nav;
    await P().getByRole('button', { name: '+ Nuevo Producto' }).click();
    const f = P().locator('form.pf');
    await f.getByLabel('Nombre *').fill('Gaseosa Cola');
    await f.getByLabel('Código de barras').fill('7861001');
    await llenarDecimal(f.getByLabel('Precio venta *'), '0.75');
    await f.getByRole('button', { name: 'Guardar' }).first().click();
    await aviso(page, 'El código de barras "7861001" ya está asignado a: Cerveza Club Negra');
    const contar = async () => (await catalogo(app)).filter((x) => x.nombre === 'Gaseosa Cola').length;
    assert.equal(await contar(), 0);
    // The form stays as typed; a corrected save stores the product once.
    await f.getByLabel('Código de barras').fill('7861002');
    await page.keyboard.press('Control+s');
    await aviso(page, 'Producto creado');
    assert.equal(await contar(), 1);
  });

  it('no elimina un producto que tiene stock', async () => {
    const { page } = nav;
    await P().getByPlaceholder('Filtrar productos...').fill('negra');
    await P().getByRole('button', { name: 'Eliminar Cerveza Club Negra' }).click();
    const d = page.getByRole('dialog', { name: 'Eliminar producto' });
    await d.getByText('¿Eliminar "Cerveza Club Negra"?').waitFor();
    await d.getByRole('button', { name: 'Eliminar' }).click();
    await aviso(page, 'No se puede eliminar: el producto aún tiene 24 en stock. Ajuste el stock a 0 primero');
    assert.ok((await catalogo(app)).some((x) => x.nombre === 'Cerveza Club Negra'));
  });

  it('imprime la lista filtrada con cada nombre como texto', async () => {
    const { page } = nav;
    const nombre = '<img src=x onerror=alert(1)>';
    await ipc(app, 'crear_producto', {
      producto: {
        nombre,
        codigo: '<b>X</b>',
        precio_costo: 0,
        precio_venta: 1,
        iva_porcentaje: 0,
        incluye_iva: false,
        stock_actual: 0,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    await irA(page, app, '/clientes');
    await irA(page, app, '/productos');
    await P().getByPlaceholder('Filtrar productos...').fill('onerror');
    await P().getByTestId('cuenta-productos').getByText('1 producto(s)', { exact: true }).waitFor();
    const [hoja] = await Promise.all([page.waitForEvent('popup'), P().getByRole('button', { name: '🖨️ Imprimir lista' }).click()]);
    await hoja.waitForLoadState();
    assert.equal(await hoja.locator('img').count(), 0);
    assert.equal(await hoja.locator('tbody b').count(), 0);
    const celdas = await hoja.locator('tbody td').allTextContents();
    assert.deepEqual(celdas.slice(0, 2), ['<b>X</b>', nombre]);
    assert.match(await hoja.locator('body').textContent(), /Todos los productos\s*1 producto\(s\) · /);
    await hoja.close();
    assert.deepEqual(nav.errores, []);
  });
  it('lee la lista por páginas, y busca, filtra y ordena entre todos los productos', async () => {
    const { page } = nav;
    for (let i = 0; i < 130; i++)
      await crearProducto(app, { nombre: `Tornillo Paginado ${String(i).padStart(3, '0')}`, codigo: `TPG-${i}`, precio_venta: 1 + i / 100, stock_actual: 0 });
    await irA(page, app, '/clientes');
    await irA(page, app, '/productos');
    const filtro = P().getByPlaceholder('Filtrar productos...');
    await filtro.fill('');
    const cuenta = P().getByTestId('cuenta-productos');
    await cuenta.getByText('100 producto(s), hay más', { exact: true }).waitFor();
    await P().getByRole('button', { name: 'Ver más' }).click();
    await cuenta.getByText(/^1[3-4]\d producto\(s\)$/).waitFor();
    assert.equal(await P().getByRole('button', { name: 'Ver más' }).count(), 0);
    // The search runs over every product, those of pages not read too.
    await filtro.fill('paginado 129');
    await P().getByRole('row').filter({ hasText: 'Tornillo Paginado 129' }).waitFor();
    await cuenta.getByText('1 producto(s)', { exact: true }).waitFor();
    // The sort is the back end's: the dearest product of all comes first.
    await filtro.fill('paginado');
    await cuenta.getByText('100 producto(s), hay más', { exact: true }).waitFor();
    // The printed list is the whole filtered list, the pages not read too.
    const [hoja] = await Promise.all([page.waitForEvent('popup'), P().getByRole('button', { name: '🖨️ Imprimir lista' }).click()]);
    await hoja.waitForLoadState();
    await hoja.locator('tbody tr').nth(129).waitFor();
    assert.equal(await hoja.locator('tbody tr').count(), 130);
    await hoja.close();
    await P().getByLabel('Orden').selectOption('precio_desc');
    await P().getByRole('row').nth(1).filter({ hasText: 'Tornillo Paginado 129' }).waitFor();
    await P().getByLabel('Orden').selectOption('nombre_asc');
    await P().getByRole('row').nth(1).filter({ hasText: 'Tornillo Paginado 000' }).waitFor();
    await filtro.fill('');
    assert.deepEqual(nav.errores, []);
  });
});
