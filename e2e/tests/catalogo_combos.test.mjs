// Combos on the product form, serial numbers and expiry batches with their alert.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, catalogo, entrar, irA, llenarDecimal, panel } from '../lib/gestion.mjs';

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

function enDias(n) {
  const d = new Date();
  d.setDate(d.getDate() + n);
  const p = (x) => String(x).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

describe('combos, series y lotes de caducidad', () => {
  let app;
  let nav;
  const ids = {};
  const P = () => panel(nav.page, '/productos');

  before(async () => {
    app = await iniciarApp({ config: { modulo_caducidad: '1', modulo_series_activo: '1', caducidad_dias_alerta: '7' } });
    nav = await abrirNavegador();
    const crear = async (nombre, extra) => (ids[nombre] = await ipc(app, 'crear_producto', { producto: { ...base, nombre, ...extra } }));
    await crear('Hamburguesa doble', { stock_actual: 10, precio_costo: 1.5, precio_venta: 3 });
    await crear('Papas fritas', { stock_actual: 9, precio_costo: 0.5, precio_venta: 1.25 });
    await crear('Gaseosa 500ml', { stock_actual: 30, precio_costo: 0.4, precio_venta: 0.9 });
    await crear('Celular X1', { stock_actual: 5, requiere_serie: true, precio_venta: 199 });
    await crear('Yogur natural', { stock_actual: 20, requiere_caducidad: true, precio_venta: 1.1 });
    await entrar(nav.page, app);
    await irA(nav.page, app, '/productos');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  async function elegirEnBuscador(f, texto, nombre) {
    await f.getByPlaceholder('Buscar producto por nombre o código...').fill(texto);
    await f.locator('.pf-resultado').filter({ hasText: nombre }).click();
  }

  it('arma un combo fijo con su costo y los combos disponibles', async () => {
    const { page } = nav;
    await P().getByRole('button', { name: '+ Nuevo Producto' }).click();
    const f = P().locator('form.pf');
    await f.getByLabel('Nombre *').fill('Combo Clásico');
    await llenarDecimal(f.getByLabel('Precio venta *'), '4.50');
    await f.getByLabel('Tipo de producto').selectOption('COMBO_FIJO');
    await f.getByText('🎁 Componentes del Combo').waitFor();
    await f.getByRole('button', { name: 'Guardar' }).first().click();
    await aviso(page, '⚠ Este combo no tiene componentes definidos.');

    await elegirEnBuscador(f, 'hambur', 'Hamburguesa doble');
    await elegirEnBuscador(f, 'papas', 'Papas fritas');
    await f.getByLabel('Cantidad de Papas fritas').fill('3');
    await f.getByTestId('combos-disponibles').getByText('3 combo(s)').waitFor();
    await f.getByText('Costo total componentes:').waitFor();
    assert.equal(await f.getByText('Costo total componentes:').locator('xpath=..').textContent(), 'Costo total componentes:$3.00');
    await captura(page, 'producto-combo-fijo');
    await f.getByRole('button', { name: 'Guardar' }).first().click();
    await aviso(page, 'Combo guardado con 2 componente(s)');

    const combo = (await catalogo(app)).find((x) => x.nombre === 'Combo Clásico');
    assert.equal(combo.tipo_producto, 'COMBO_FIJO');
    assert.equal(combo.precio_costo, 3);
    assert.equal(await ipc(app, 'stock_combo', { productoPadreId: combo.id }), 3);
  });

  it('arma un combo flexible con dos grupos y sus opciones', async () => {
    const { page } = nav;
    await P().getByRole('button', { name: '+ Nuevo Producto' }).click();
    const f = P().locator('form.pf');
    await f.getByLabel('Nombre *').fill('Almuerzo Ejecutivo');
    await llenarDecimal(f.getByLabel('Precio venta *'), '5');
    await f.getByLabel('Tipo de producto').selectOption('COMBO_FLEXIBLE');
    await f.getByRole('button', { name: '+ Agregar grupo' }).click();
    await f.getByRole('button', { name: '+ Agregar grupo' }).click();
    const grupos = f.getByTestId('grupo-combo');
    await grupos.nth(0).getByLabel('Nombre del grupo').fill('Plato');
    await grupos.nth(1).getByLabel('Nombre del grupo').fill('Bebida');
    await grupos.nth(0).getByRole('button', { name: '+ Agregar opción a este grupo' }).click();
    await elegirEnBuscador(f, 'hambur', 'Hamburguesa doble');
    await elegirEnBuscador(f, 'papas', 'Papas fritas');
    await grupos.nth(1).getByRole('button', { name: '+ Agregar opción a este grupo' }).click();
    await elegirEnBuscador(f, 'gaseosa', 'Gaseosa 500ml');
    await captura(page, 'producto-combo-flexible');
    await f.getByRole('button', { name: 'Guardar' }).first().click();
    await aviso(page, 'Combo guardado con 3 componente(s)');

    const id = (await catalogo(app)).find((x) => x.nombre === 'Almuerzo Ejecutivo').id;
    const gs = await ipc(app, 'listar_combo_grupos', { productoPadreId: id });
    const cs = await ipc(app, 'listar_combo_componentes', { productoPadreId: id });
    const grupoDe = new Map(gs.map((g) => [g.id, g.nombre]));
    assert.deepEqual(
      cs.map((c) => [grupoDe.get(c.grupo_id), c.hijo_nombre]).sort(),
      [
        ['Bebida', 'Gaseosa 500ml'],
        ['Plato', 'Hamburguesa doble'],
        ['Plato', 'Papas fritas'],
      ],
    );
  });

  it('registra números de serie y cuenta los repetidos', async () => {
    const { page } = nav;
    await P().getByPlaceholder('Filtrar productos...').fill('celular');
    await P().getByRole('row').filter({ hasText: 'Celular X1' }).getByRole('button', { name: 'Editar' }).click();
    const s = P().getByTestId('seccion-series');
    await s.getByRole('button', { name: '+ Registrar series' }).click();
    await s.getByPlaceholder('Ingrese números de serie, uno por línea...').fill('SN-001\nSN-002\n\nSN-001');
    await s.getByText('3 serie(s) a registrar').waitFor();
    await s.getByRole('button', { name: 'Registrar', exact: true }).click();
    await aviso(page, '2 registrados, 1 duplicados');
    await s.getByText('Disponibles: 2').waitFor();
    await P().getByRole('button', { name: 'Cancelar' }).first().click();

    await irA(page, app, '/series');
    const S = panel(page, '/series');
    await S.getByPlaceholder('Buscar por número de serie...').fill('SN-00');
    await S.getByRole('button', { name: 'Buscar' }).click();
    await S.getByRole('cell', { name: 'SN-002' }).waitFor();
    await S.getByRole('button', { name: 'Celular X1' }).first().click();
    await S.getByText('Filtrando por producto:').waitFor();
    assert.equal(await S.locator('tbody tr').count(), 2);
    await captura(page, 'series');
  });

  it('registra un lote de caducidad y lo muestra en la alerta', async () => {
    const { page } = nav;
    await irA(page, app, '/productos');
    await P().getByPlaceholder('Filtrar productos...').fill('yogur');
    await P().getByRole('row').filter({ hasText: 'Yogur natural' }).getByRole('button', { name: 'Editar' }).click();
    const l = P().getByTestId('seccion-lotes');
    await l.getByText('Disponible: 20').waitFor();
    await l.getByLabel('Lote (opcional)').fill('L-778');
    await l.getByLabel('Fecha caducidad *').fill(enDias(3));
    await l.getByLabel('Cantidad *').fill('25');
    await l.getByRole('button', { name: 'Agregar lote' }).click();
    await aviso(page, 'Cantidad excede lo disponible (20).');
    await l.getByLabel('Cantidad *').fill('5');
    await l.getByRole('button', { name: 'Agregar lote' }).click();
    await l.getByRole('cell', { name: 'L-778' }).waitFor();
    await l.getByText('Disponible: 15').waitFor();
    await P().getByRole('button', { name: 'Cancelar' }).first().click();

    await irA(page, app, '/caducidad');
    const C = panel(page, '/caducidad');
    const fila = C.getByRole('row').filter({ hasText: 'Yogur natural' });
    await fila.waitFor();
    assert.match(await fila.textContent(), /L-778\s*5\b.*[34] días.*Por vencer/);
    assert.equal(await C.getByTestId('cifra-por-vencer').textContent(), '1');
    await captura(page, 'caducidad-alertas');
    assert.deepEqual(nav.errores, []);
  });
});
