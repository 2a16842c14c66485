// The sale screen as a cashier meets it: a quantity typed and not confirmed
// is what F9 and F8 charge, the search field keeps the focus when the screen
// comes back, Enter and the arrows pick search results, Escape closes
// dialogs, the figures on screen are the registered sale's to the cent, and
// at 1366×768 the payment area stays in view with a long cart.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ipc } from '../lib/app.mjs';
import {
  abrirPuntoDeVenta,
  aviso,
  campoBusqueda,
  capturaLimpia,
  escanear,
  lineaDe,
  lineas,
  tiendaAbierta,
  totalEnPantalla,
  ventasDelDia,
} from '../lib/punto_venta.mjs';

const enfocado = (page) => page.evaluate(() => document.activeElement?.getAttribute('data-action') ?? document.activeElement?.tagName);
const esperarFoco = (page) => page.waitForFunction(() => document.activeElement?.getAttribute('data-action') === 'busqueda');
const ultimaVenta = async (app) => {
  const vs = await ventasDelDia(app);
  return vs.reduce((a, b) => (b.id > a.id ? b : a));
};

describe('pantalla de venta con el teclado y el carrito', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      productos: {
        ARROZ: { codigo: 'ARR', codigo_barras: '7860000003001', precio_venta: 1.25, stock_actual: 50 },
        AZUCAR: { codigo: 'AZU', codigo_barras: '7860000003002', precio_venta: 0.9, stock_actual: 50 },
        'CLIP A': { codigo: 'CLA', codigo_barras: '7860000003003', precio_venta: 0.11, iva_porcentaje: 15, stock_actual: 50 },
        'CLIP B': { codigo: 'CLB', codigo_barras: '7860000003004', precio_venta: 0.11, iva_porcentaje: 15, stock_actual: 50 },
      },
    });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('F9 y F8 cobran la cantidad escrita aunque no se haya confirmado con Enter', async () => {
    const { page } = nav;
    for (const tecla of ['F9', 'F8']) {
      await escanear(page, '7860000003001');
      await lineaDe(page, 'ARROZ').waitFor();
      const cantidad = page.getByLabel('Cantidad de ARROZ');
      await cantidad.click();
      await page.keyboard.type('3');
      assert.equal(await cantidad.inputValue(), '3');
      await page.keyboard.press(tecla);
      await page.getByTestId('venta-completada').waitFor();
      const v = await ultimaVenta(tienda.app);
      assert.equal(v.total, 3.75, `${tecla}: se cobró ${v.total}`);
      const detalle = await ipc(tienda.app, 'obtener_venta', { id: v.id });
      assert.equal(detalle.detalles[0].cantidad, 3);
      await page.keyboard.press('F10');
      await esperarFoco(page);
    }
  });

  it('una cantidad escrita que no es un número no deja cobrar', async () => {
    const { page } = nav;
    const antes = (await ventasDelDia(tienda.app)).length;
    await escanear(page, '7860000003002');
    await lineaDe(page, 'AZUCAR').waitFor();
    await page.getByLabel('Cantidad de AZUCAR').click();
    await page.keyboard.type('tres');
    await page.keyboard.press('F9');
    await aviso(page, 'La cantidad escrita en el carrito no se pudo aplicar');
    assert.equal((await ventasDelDia(tienda.app)).length, antes);
    assert.equal(await page.getByTestId('venta-completada').count(), 0);
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('al volver a la pantalla de venta la búsqueda tiene el foco y el escáner agrega', async () => {
    const { page } = nav;
    await page.keyboard.press('F5');
    await page.locator('.tab.activa[data-path="/caja"]').waitFor();
    await page.keyboard.press('F1');
    await page.locator('.tab.activa[data-path="/pos"]').waitFor();
    await esperarFoco(page);
    await page.keyboard.type('7860000003002');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'AZUCAR').waitFor();
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('Enter agrega el primer resultado y las flechas recorren la lista', async () => {
    const { page } = nav;
    await esperarFoco(page);
    await page.keyboard.type('clip');
    const lista = page.getByRole('listbox', { name: 'Resultados' });
    await lista.waitFor();
    assert.equal(await lista.getByRole('option').count(), 2);
    await page.keyboard.press('Enter');
    await lineaDe(page, 'CLIP A').waitFor();
    assert.equal(await lineas(page).count(), 1);

    await page.keyboard.type('clip');
    await lista.waitFor();
    await page.keyboard.press('ArrowDown');
    assert.equal(await lista.getByRole('option', { selected: true }).textContent().then((t) => t.includes('CLIP B')), true);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await lineaDe(page, 'CLIP B').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await campoBusqueda(page).inputValue(), '');
  });

  it('dos líneas de 0.11 con IVA 15 % suman 0.26, en pantalla y en la venta registrada', async () => {
    const { page } = nav;
    assert.equal(await totalEnPantalla(page), '$0.26');
    assert.equal((await page.getByTestId('iva').textContent()).trim(), '$0.04');
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    assert.equal(await page.getByTestId('venta-total').textContent(), 'Total: $0.26');
    const v = await ultimaVenta(tienda.app);
    assert.equal(v.total, 0.26);
    await page.keyboard.press('F10');
    await esperarFoco(page);
  });

  it('Escape cierra los diálogos de la venta y el detalle de una venta', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: '🕘 Recientes' }).click();
    const dialogo = page.getByRole('dialog');
    await dialogo.first().waitFor();
    await page.keyboard.press('Escape');
    await dialogo.first().waitFor({ state: 'detached' });

    await page.keyboard.press('F4');
    await page.locator('.tab.activa[data-path="/ventas"]').waitFor();
    await page.getByTitle('Click para ver detalle completo').first().click();
    await page.getByTestId('detalle-venta').waitFor();
    await page.keyboard.press('Escape');
    await page.getByTestId('detalle-venta').waitFor({ state: 'detached' });
    assert.deepEqual(nav.errores, []);
  });
});

describe('pantalla de venta a 1366×768', () => {
  let tienda;
  let nav;
  // Shelf prices with VAT: quantity × price adds up to a cent more than the
  // registered total, which goes as base and VAT each in cents.
  const productos = {
    'ACEITE 1L': { codigo: 'A1', precio_venta: 3.99, incluye_iva: true, iva_porcentaje: 15 },
    'LECHE 1L': { codigo: 'A2', precio_venta: 0.99, incluye_iva: true, iva_porcentaje: 15 },
    'ATUN LATA': { codigo: 'A3', precio_venta: 1.79, incluye_iva: true, iva_porcentaje: 15 },
    'FIDEO 400G': { codigo: 'A4', precio_venta: 0.5, incluye_iva: true, iva_porcentaje: 15 },
    'JABON': { codigo: 'A5', precio_venta: 0.99, incluye_iva: true, iva_porcentaje: 15 },
  };
  before(async () => {
    tienda = await tiendaAbierta({
      config: { descuento_forma_pago_activo: '1', descuento_efectivo_pct: '5', descuento_forma_pago_aplicar_sobre: 'TOTAL_CON_IVA' },
      productos,
    });
    nav = await abrirPuntoDeVenta(tienda.app);
    await nav.page.setViewportSize({ width: 1366, height: 768 });
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('con cinco líneas el monto recibido y el botón de cobro quedan a la vista y sin tapar', async () => {
    const { page } = nav;
    for (const codigo of ['A1', 'A2', 'A3', 'A4', 'A5']) await escanear(page, codigo);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 5);
    for (const n of ['LECHE 1L', 'FIDEO 400G']) {
      await page.getByLabel(`Cantidad de ${n}`).fill('10');
      await page.keyboard.press('Enter');
    }
    await capturaLimpia(page, 'venta-1366-cinco-lineas');
    for (const etiqueta of ['Monto recibido', 'cobrar']) {
      const el = etiqueta === 'cobrar' ? page.locator('[data-action="cobrar"]') : page.locator('#pv-recibido');
      const caja = await el.boundingBox();
      assert.ok(caja, `${etiqueta} no se ve`);
      assert.ok(caja.y >= 0 && caja.y + caja.height <= 768, `${etiqueta} fuera de la ventana: ${JSON.stringify(caja)}`);
      const arriba = await el.evaluate((e) => {
        const r = e.getBoundingClientRect();
        const x = document.elementFromPoint(r.left + 8, r.top + r.height / 2);
        return x === e || e.contains(x);
      });
      assert.ok(arriba, `${etiqueta} queda tapado`);
    }
  });

  it('los importes de las líneas suman el total que se registra', async () => {
    const { page } = nav;
    // Mixed payment: no cash discount, the total is the plain sum.
    await page.getByRole('button', { name: '+ Pago mixto' }).click();
    const importes = await page.getByTestId('importe-linea').allTextContents();
    const suma = importes.reduce((s, t) => s + Math.round(Number(t.replace('$', '')) * 100), 0) / 100;
    const total = await totalEnPantalla(page);
    assert.equal(`$${suma.toFixed(2)}`, total);
    await page.getByRole('button', { name: '← Pago simple' }).click();
  });

  it('el total del pago mixto no cambia al agregar la primera parte y dice por qué no hay descuento', async () => {
    const { page } = nav;
    const conDescuento = await totalEnPantalla(page);
    await page.getByRole('button', { name: '+ Pago mixto' }).click();
    const mixto = await totalEnPantalla(page);
    assert.notEqual(mixto, conDescuento);
    await page.getByTestId('mixto-sin-descuento').waitFor();
    assert.match(await page.getByTestId('mixto-sin-descuento').textContent(), /no tiene descuento por forma de pago \(-5% por pago en EFECTIVO\)/);
    await page.getByRole('button', { name: '+ Efectivo' }).click();
    await page.getByRole('spinbutton').fill('10');
    await page.getByRole('button', { name: 'Agregar pago' }).click();
    assert.equal(await totalEnPantalla(page), mixto);
    await page.getByRole('button', { name: '+ Transfer' }).click();
    await page.getByRole('button', { name: 'Agregar pago' }).waitFor();
    await capturaLimpia(page, 'venta-1366-mixto');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Agregar pago' }).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: '+ Fiado' }).waitFor();
    assert.deepEqual(nav.errores, []);
  });
});
