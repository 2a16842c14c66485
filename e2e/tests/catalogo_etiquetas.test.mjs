// The label dialog of the catalogue: presets that fix the columns, selection
// from the screen's filtered list, and a sheet whose barcodes scan back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, ARTEFACTOS, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';
import { visorFalso } from '../lib/punto_venta.mjs';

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

describe('etiquetas de precio', () => {
  let app;
  let nav;
  const P = () => panel(nav.page, '/productos');

  // The sheet opens in the document viewer: a stand-in records it.
  const visor = visorFalso();

  before(async () => {
    app = await iniciarApp({ env: visor.env });
    await ipc(app, 'crear_producto', { producto: { ...base, nombre: 'Galletas de avena', codigo: 'GAL-1', codigo_barras: '5901234123457', precio_venta: 1.5 } });
    await ipc(app, 'crear_producto', { producto: { ...base, nombre: 'Lápiz HB', codigo: 'LAP-7', codigo_barras: null, precio_venta: 0.35 } });
    await ipc(app, 'crear_producto', { producto: { ...base, nombre: 'Cuaderno 100 hojas', codigo: 'CUA-1', codigo_barras: '778899', precio_venta: 2.25 } });
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/productos');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor.borrar();
  });

  it('genera una hoja cuyas barras se leen de vuelta', async () => {
    const { page } = nav;
    await P().getByRole('button', { name: 'Etiquetas' }).click();
    const d = page.getByRole('dialog', { name: 'Generar Etiquetas con Código de Barras' });
    await d.getByLabel('Tipo de papel').selectOption('zebra_50x25');
    assert.equal(await d.getByLabel('Columnas').inputValue(), '1');
    assert.equal(await d.getByLabel('Columnas').isDisabled(), true);
    await d.getByLabel('Tipo de papel').selectOption('a4');
    assert.equal(await d.getByLabel('Columnas').inputValue(), '1');
    assert.equal(await d.getByLabel('Columnas').isDisabled(), false);
    await d.getByLabel('Columnas').selectOption('3');
    assert.equal(await d.getByRole('button', { name: /Generar PDF/ }).isDisabled(), true);
    await d.getByPlaceholder('Buscar producto...').fill('zzz');
    await d.getByText('No se encontraron productos').waitFor();
    await d.getByPlaceholder('Buscar producto...').fill('');
    await d.getByRole('button', { name: 'Todos' }).click();
    await d.getByTestId('etiquetas-seleccion').filter({ hasText: '3 sel.' }).waitFor();
    await d.getByLabel('Cantidad c/u').fill('2');
    await d.getByRole('button', { name: 'Generar PDF (3 × 2)' }).waitFor();
    await captura(page, 'etiquetas-dialogo');
    await d.getByRole('button', { name: 'Generar PDF (3 × 2)' }).click();
    const t = await aviso(page, 'Etiquetas generadas: ');
    const ruta = (await t.textContent()).match(/Etiquetas generadas: (\/\S+?\.pdf)/)[1];
    assert.ok(existsSync(ruta), ruta);
    await d.waitFor({ state: 'detached' });

    const carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-etiquetas-'));
    execFileSync('pdftoppm', ['-r', '300', '-gray', '-png', ruta, join(carpeta, 'hoja')]);
    execFileSync('pdftoppm', ['-r', '60', '-png', '-singlefile', ruta, join(ARTEFACTOS, 'etiquetas-hoja')]);
    const leidos = execFileSync('zbarimg', ['--quiet', '--nodbus', '--raw', '-Sdisable', '-Scode128.enable', '-Sean13.enable', join(carpeta, 'hoja-1.png')], {
      encoding: 'utf8',
    })
      .trim()
      .split('\n');
    assert.deepEqual([...new Set(leidos)].sort(), ['5901234123457', '778899', 'LAP-7']);
  });
});
