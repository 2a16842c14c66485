// The inventory screen: month figures, the kardex filtered by product, type
// and text, an entry in a presentation, a count, and the CSV export.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, entrar, irA, panel } from '../lib/gestion.mjs';

const base = {
  precio_costo: 0,
  precio_venta: 1,
  iva_porcentaje: 0,
  incluye_iva: false,
  stock_actual: 0,
  stock_minimo: 0,
  unidad_medida: 'UND',
  es_servicio: false,
  activo: true,
};

describe('inventario y kardex', () => {
  let app;
  let nav;
  const ids = {};
  const dir = carpetaTemporal();
  const I = () => panel(nav.page, '/inventario');

  before(async () => {
    app = await iniciarApp();
    const crear = async (nombre, extra) => (ids[nombre] = await ipc(app, 'crear_producto', { producto: { ...base, nombre, ...extra } }));
    await crear('Gaseosa 500ml', { codigo: 'GAS-500', stock_actual: 40, precio_costo: 0.4 });
    await crear('Arroz Flor 2kg', { codigo: 'ARR-2', stock_actual: 10, precio_costo: 1.2 });
    await ipc(app, 'guardar_unidades_producto', {
      productoId: ids['Gaseosa 500ml'],
      unidades: [{ nombre: 'Paca', abreviatura: 'PC', factor: 12, precio: 8 }],
    });
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/inventario');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('registra una entrada en pacas y un ajuste por conteo', async () => {
    const { page } = nav;
    await I().getByRole('heading', { name: 'Inventario / Kardex' }).waitFor();
    await I().getByRole('button', { name: '+ Entrada' }).click();
    const d = page.getByRole('dialog', { name: 'Entrada de Mercadería' });
    await d.getByPlaceholder('Buscar por nombre o código...').fill('gaseosa');
    await d.getByRole('button', { name: /Gaseosa 500ml/ }).click();
    await d.getByText('(Stock: 40)').waitFor();
    await d.getByLabel('Expresar en').selectOption({ label: 'Paca (×12)' });
    await d.getByLabel('Cantidad a ingresar (en Paca)').fill('3');
    await d.getByText('= 36 unidades base (12 por cada Paca)').waitFor();
    await d.getByLabel('Costo unitario (opcional)').fill('0.35');
    await d.getByLabel('Motivo / Observación').fill('Pedido semanal');
    await captura(page, 'kardex-entrada');
    await d.getByRole('button', { name: 'Registrar Entrada' }).click();
    await aviso(page, 'Entrada registrada');
    const fila = I().getByRole('row').filter({ hasText: 'Pedido semanal [3 × Paca]' });
    await fila.waitFor();
    assert.match(await fila.textContent(), /\+36/);
    assert.match(await fila.textContent(), /admin/i);

    await I().getByRole('button', { name: 'Ajuste' }).click();
    const a = page.getByRole('dialog', { name: 'Ajuste de Inventario' });
    await a.getByPlaceholder('Buscar por nombre o código...').fill('ARR');
    await a.getByRole('button', { name: /Arroz Flor 2kg/ }).click();
    assert.equal(await a.getByLabel('Stock real (conteo físico)').inputValue(), '10');
    await a.getByLabel('Stock real (conteo físico)').fill('7');
    await a.getByText('Diferencia: -3 unidades base').waitFor();
    await a.getByRole('button', { name: 'Aplicar Ajuste' }).click();
    await aviso(page, 'Ajuste registrado');
    await I().getByRole('row').filter({ hasText: 'Arroz Flor 2kg' }).filter({ hasText: 'Ajuste' }).waitFor();
    await I().getByTestId('cifra-ajustes').filter({ hasText: '1' }).waitFor();
    assert.equal(await I().getByTestId('cifra-entradas').textContent(), '36');
    const stock = (await ipc(app, 'listar_movimientos', { productoId: ids['Arroz Flor 2kg'] }))[0];
    assert.equal(stock.stock_nuevo, 7);
    assert.equal(stock.cantidad, -3);
  });

  it('rechaza una cantidad inválida sin cerrar el diálogo', async () => {
    const { page } = nav;
    await I().getByRole('button', { name: '+ Entrada' }).click();
    const d = page.getByRole('dialog', { name: 'Entrada de Mercadería' });
    await d.getByRole('button', { name: 'Registrar Entrada' }).click();
    await aviso(page, 'Seleccione un producto');
    await d.getByPlaceholder('Buscar por nombre o código...').fill('arroz');
    await d.getByRole('button', { name: /Arroz Flor 2kg/ }).click();
    await d.getByLabel('Cantidad a ingresar').fill('0');
    await d.getByRole('button', { name: 'Registrar Entrada' }).click();
    await aviso(page, 'Cantidad inválida');
    await d.getByRole('button', { name: 'Cancelar' }).click();
    await d.waitFor({ state: 'detached' });
  });

  it('filtra por texto, por tipo y por producto, y exporta el kardex', async () => {
    const { page } = nav;
    const buscar = I().getByPlaceholder('🔍 Buscar en movimientos (producto, motivo, usuario)...');
    await buscar.fill('ajuste');
    await I().getByTestId('cuenta-registros').filter({ hasText: /^1 de \d+ registros$/ }).waitFor();
    await buscar.fill('nada-asi');
    await I().getByText('Sin resultados para "nada-asi"').waitFor();
    await buscar.fill('');

    await I().getByLabel('Tipo').selectOption('ENTRADA');
    await I().getByTestId('cuenta-registros').filter({ hasText: /^1 registro$/ }).waitFor();
    await I().getByLabel('Tipo').selectOption('');

    await I().getByRole('button', { name: 'Gaseosa 500ml' }).first().click();
    await I().getByTestId('filtro-producto').filter({ hasText: 'Gaseosa 500ml' }).waitFor();
    // Every row of the other product leaves (there may be several).
    await esperarIgual(() => I().getByRole('row').filter({ hasText: 'Arroz Flor 2kg' }).count(), 0);
    await captura(page, 'kardex-filtrado');

    // The back end writes the file under the name of the save dialog; the browser downloads it.
    await I().getByRole('button', { name: 'Exportar Kardex CSV' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.match(await guardar.getByRole('textbox').inputValue(), /^kardex_\d{4}-\d{2}-\d{2}_\d{4}-\d{2}-\d{2}\.csv$/);
    const [descarga] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    assert.match(descarga.suggestedFilename(), /^kardex_\d{4}-\d{2}-\d{2}_\d{4}-\d{2}-\d{2}\.csv$/);
    const ruta = join(dir, 'kardex.csv');
    await descarga.saveAs(ruta);
    await aviso(page, 'movimientos exportados');
    assert.ok(readFileSync(ruta, 'utf8').startsWith('\ufeff'));
    const lineas = readFileSync(ruta, 'utf8').replace(/^\ufeff/, '').trimEnd().split('\n');
    assert.equal(lineas[0], 'Fecha,Codigo,Producto,Tipo,Cantidad,Stock Anterior,Stock Nuevo,Costo Unitario,Referencia ID,Usuario');
    assert.ok(lineas.slice(1).every((l) => l.includes('Gaseosa 500ml')), lineas.join('\n'));
    assert.ok(lineas.some((l) => l.includes(',ENTRADA,36,40,76,0.35,')), lineas.join('\n'));

    await I().getByRole('button', { name: 'Quitar filtro de producto' }).click();
    await I().getByText('Haga clic en un producto para filtrar').waitFor();
    await I().getByRole('row').filter({ hasText: 'Arroz Flor 2kg' }).first().waitFor();
    await captura(page, 'kardex');
  });
});
