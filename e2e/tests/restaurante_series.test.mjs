// A product sold by serial number charged at a table, whole or split in
// parts: the charge dialog asks for the serial of each of its units with the
// sale screen's picker before a form of payment, and the sale marks those
// serials sold.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc, esperarIgual } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, stockDe } from '../lib/punto_venta.mjs';
import { abrirPanel, dialogo, entrarRestaurante, pedidoEn, restaurante, tarjetaMesa } from '../lib/restaurante.mjs';

// A bar with a speaker sold by serial (PA-1, PA-2, PA-3 in stock) and
// `otro` on the menu, an order on Mesa 1 of `lineas` (names, one unit each),
// and the map open.
async function barConParlantes(otro, lineas) {
  const r = await restaurante({
    productos: { Parlante: { precio_venta: 30, stock_actual: 0, requiere_serie: true }, ...otro },
    zonas: { Salón: '#3b82f6' },
    mesas: [['Mesa 1', 'Salón', 4]],
  });
  await ipc(r.app, 'registrar_series', { productoId: r.ids.Parlante, seriales: ['PA-1', 'PA-2', 'PA-3'], compraId: null });
  await pedidoEn(r.app, r.ids.mesas['Mesa 1'], lineas.map((n) => [r.ids[n]]));
  const nav = await entrarRestaurante(r.app, '/mesas');
  await tarjetaMesa(nav.page, 'Mesa 1').waitFor();
  return { r, nav };
}

// The speaker's serials with their states, and its stock, read as the
// administrator.
async function parlantes(r) {
  await ipc(r.app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
  const series = await ipc(r.app, 'listar_series_producto', { productoId: r.ids.Parlante, estado: null });
  return { series: series.map((s) => [s.serial, s.estado]).sort(), stock: await stockDe(r.app, r.ids.Parlante) };
}

describe('el cobro de una mesa con un producto que se vende por número de serie', () => {
  let r;
  let nav;
  before(async () => {
    ({ r, nav } = await barConParlantes({ Agua: { precio_venta: 1, stock_actual: 50, destino_preparacion: 'DIRECTO' } }, [
      'Parlante',
      'Agua',
      'Parlante',
    ]));
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  it('pide las series de sus unidades antes de la forma de pago y la venta las marca vendidas', async () => {
    const { page } = nav;
    const panel = await abrirPanel(page, 'Mesa 1');
    await panel.getByRole('button', { name: '💰 Cobrar $61.00' }).click();
    const cobro = dialogo(page, 'Cobrar $61.00');
    // Without its serials the charge is not sent.
    await cobro.getByRole('button', { name: '💵 Efectivo' }).click();
    await aviso(page, 'Escoja antes las series de: Parlante.');
    await cobro.getByRole('button', { name: '🔢 Número de serie (0 de 2)' }).click();
    const picker = page.getByRole('dialog', { name: '🔢 Número de serie - Parlante' });
    await picker.getByText('Escoja o escanee las 2 series de las unidades que vende (0 de 2):').waitFor();
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['PA-1', 'PA-2', 'PA-3']);
    const campo = picker.getByLabel('Número de serie');
    // Opened from the table's charge, the scan field shows its whole hint as on the sale screen.
    const holgura = await campo.evaluate((el) => {
      const s = getComputedStyle(el);
      const c = document.createElement('canvas').getContext('2d');
      c.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
      return el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - c.measureText(el.placeholder).width;
    });
    assert.ok(holgura > 0, `la indicación del campo no cabe: faltan ${-holgura}px`);
    await picker.getByRole('button', { name: 'PA-3' }).click();
    await campo.fill(' pa-1 ');
    await campo.press('Enter');
    await picker.waitFor({ state: 'detached' });
    await cobro.getByText('Parlante: PA-3, PA-1').waitFor();
    await cobro.getByRole('button', { name: '💵 Efectivo' }).click();
    await aviso(page, /Venta .* registrada/);

    assert.deepEqual(await parlantes(r), {
      series: [
        ['PA-1', 'VENDIDO'],
        ['PA-2', 'DISPONIBLE'],
        ['PA-3', 'VENDIDO'],
      ],
      stock: 1,
    });
    assert.deepEqual(nav.errores, []);
  });
});

// A split bill holding speakers sold by serial: each speaker goes whole to a
// part, whose row says so and whose charge asks for its serial with the same
// picker; the part without one is charged as any other.
describe('una cuenta dividida con un producto que se vende por número de serie', () => {
  let r;
  let nav;
  before(async () => {
    ({ r, nav } = await barConParlantes({ Sopa: { precio_venta: 10, stock_actual: 50 } }, ['Parlante', 'Sopa', 'Parlante', 'Sopa', 'Sopa']));
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  it('da cada parlante entero a una parte y cobra cada parte con la serie escogida en el selector', async () => {
    const { page } = nav;
    const panel = await abrirPanel(page, 'Mesa 1');
    await panel.getByRole('button', { name: '✂️ Dividir cuenta entre varios' }).click();
    const dividir = dialogo(page, '✂️ Dividir cuenta');
    await dividir.getByTestId('division-por-serie').waitFor();
    await dividir.getByLabel('Número de partes').fill('3');
    await dividir.getByTestId('cuota-parte').filter({ hasText: '$30.00' }).waitFor();
    await dividir.getByRole('button', { name: '✂️ Dividir en 3' }).click();
    await aviso(page, 'Cuenta dividida en 3 partes ($30.00 c/u)');
    const division = panel.getByTestId('division');
    await division.getByText('✂️ Cuenta dividida en 3 partes').waitFor();
    assert.deepEqual(await division.getByTestId('parte').evaluateAll((l) => l.map((e) => e.firstElementChild.textContent)), [
      'Parte 1/3 · $30.00 · Parlante × 1',
      'Parte 2/3 · $30.00 · Parlante × 1',
      'Parte 3/3 · $30.00',
    ]);

    const cobrarParte = async (n, serie, disponibles) => {
      await division.getByTestId('parte').nth(n - 1).getByRole('button', { name: '💰 Cobrar' }).click();
      const cobro = dialogo(page, 'Cobrar $30.00');
      // Without its serial the part is not charged.
      await cobro.getByRole('button', { name: '💵 Efectivo' }).click();
      await aviso(page, 'Escoja antes las series de: Parlante.');
      await cobro.getByRole('button', { name: '🔢 Número de serie (0 de 1)' }).click();
      const picker = page.getByRole('dialog', { name: '🔢 Número de serie - Parlante' });
      await picker.locator('.pv-opcion').first().waitFor();
      await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), disponibles);
      await picker.getByRole('button', { name: serie }).click();
      await picker.waitFor({ state: 'detached' });
      await cobro.getByText(`Parlante: ${serie}`).waitFor();
      await cobro.getByRole('button', { name: '💵 Efectivo' }).click();
    };
    await cobrarParte(1, 'PA-2', ['PA-1', 'PA-2', 'PA-3']);
    await aviso(page, 'Sub-cuenta 1 cobrada · Quedan 2 pendiente(s)');
    await division.getByTestId('parte').first().getByText('COBRADA').waitFor();
    await cobrarParte(2, 'PA-3', ['PA-1', 'PA-3']);
    await aviso(page, 'Sub-cuenta 2 cobrada · Quedan 1 pendiente(s)');

    // The part of soups asks for no serial.
    await division.getByTestId('parte').nth(2).getByRole('button', { name: '💰 Cobrar' }).click();
    const ultima = dialogo(page, 'Cobrar $30.00');
    await ultima.getByRole('button', { name: '💵 Efectivo' }).waitFor();
    assert.equal(await ultima.getByTestId('series-del-cobro').count(), 0);
    await ultima.getByRole('button', { name: '💵 Efectivo' }).click();
    await aviso(page, 'Sub-cuenta 3 cobrada · 🎉 Mesa liberada (todas pagadas)');
    await panel.waitFor({ state: 'detached' });

    assert.deepEqual(await parlantes(r), {
      series: [
        ['PA-1', 'DISPONIBLE'],
        ['PA-2', 'VENDIDO'],
        ['PA-3', 'VENDIDO'],
      ],
      stock: 1,
    });
    assert.deepEqual(nav.errores, []);
  });
});
