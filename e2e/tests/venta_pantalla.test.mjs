// The sale screen as a cashier meets it: a quantity typed and not confirmed
// is what F9 and F8 charge, the search field keeps the focus when the screen
// comes back, Enter and the arrows pick search results, Escape closes
// dialogs, the figures on screen are the registered sale's to the cent, and
// at 1366×768 the payment area stays in view with a long cart.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { esperarIgual, ipc, subirArchivo } from '../lib/app.mjs';
import { crearFirma } from '../lib/sri_falso.mjs';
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
      // F8 takes the total after the quantity as the amount received.
      if (tecla === 'F8') assert.deepEqual([v.monto_recibido, v.cambio], [3.75, 0]);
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
    // Back with its key, then with a click on its tab.
    const volver = [() => page.keyboard.press('F1'), () => page.locator('.tab[data-path="/pos"]').click()];
    for (const [i, vuelve] of volver.entries()) {
      await page.keyboard.press('F5');
      await page.locator('.tab.activa[data-path="/caja"]').waitFor();
      await vuelve();
      await page.locator('.tab.activa[data-path="/pos"]').waitFor();
      await esperarFoco(page);
      await page.keyboard.type('7860000003002');
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => document.querySelector('[data-testid="linea"] .pv-cantidad-campo')?.value === String(n), i + 1);
    }
    await lineaDe(page, 'AZUCAR').waitFor();
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('el escaneo siguiente, escrito mientras el anterior tarda en responder, no se pierde ni lo pierde', async () => {
    const { page } = nav;
    // The first scan's look-up is held, as on a slow network, while the
    // next code is typed into the field.
    let soltar;
    const suelto = new Promise((r) => (soltar = r));
    // The second code's own look-ups wait too, so that the search-as-you-type
    // pause (a timer) cannot add it before the check, however slow the machine.
    let soltarSegundo;
    const segundoSuelto = new Promise((r) => (soltarSegundo = r));
    await page.route('**/ipc/escanear_producto', async (route) => {
      const termino = JSON.parse(route.request().postData() ?? '{}').termino;
      if (termino === '7860000003001') await suelto;
      if (termino === '7860000003002') await segundoSuelto;
      await route.continue().catch(() => {});
    });
    await escanear(page, '7860000003001');
    await page.keyboard.type('7860000003002', { delay: 5 });
    soltar();
    await lineaDe(page, 'ARROZ').waitFor();
    assert.equal(await campoBusqueda(page).inputValue(), '7860000003002');
    await page.keyboard.press('Enter');
    soltarSegundo();
    await lineaDe(page, 'AZUCAR').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await campoBusqueda(page).inputValue(), '');
    await page.unroute('**/ipc/escanear_producto');
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('un escaneo sobre el texto que quedó en el campo se busca solo y no se pierde', async () => {
    const { page } = nav;
    // A code that found nothing comes back to the field, selected.
    await escanear(page, '9999999999999');
    await aviso(page, 'No hay ningún producto con el código o nombre "9999999999999"');
    await page.waitForFunction(() => {
      const c = document.querySelector('[data-action="busqueda"]');
      return c?.value === '9999999999999' && c.selectionStart === 0 && c.selectionEnd === c.value.length;
    });
    await page.keyboard.type('7860000003001', { delay: 5 });
    await page.keyboard.press('Enter');
    await lineaDe(page, 'ARROZ').waitFor();
    // A name typed by hand, its list open, and then a scan: the scan's product.
    await page.keyboard.type('clip', { delay: 150 });
    await page.getByRole('listbox', { name: 'Resultados' }).waitFor();
    await page.keyboard.type('7860000003002', { delay: 5 });
    await page.keyboard.press('Enter');
    await lineaDe(page, 'AZUCAR').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await lineaDe(page, 'CLIP A').count(), 0);
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('un escaneo que la máquina entrega con una pausa entre sus teclas encuentra su producto', async () => {
    const { page } = nav;
    // A busy till can hold a scan's keys back for a moment: the code is still one.
    await campoBusqueda(page).focus();
    await page.keyboard.type('786000', { delay: 5 });
    await page.waitForTimeout(150);
    await page.keyboard.type('0003001', { delay: 5 });
    await page.keyboard.press('Enter');
    await lineaDe(page, 'ARROZ').waitFor();
    assert.equal(await campoBusqueda(page).inputValue(), '');
    // The same after a name typed by hand: the pause breaks the burst, and
    // the code's digits at the end of the field still find it.
    await page.keyboard.type('clip', { delay: 150 });
    await page.locator('[role="listbox"][aria-label="Resultados"][data-de="clip"]').waitFor();
    await page.keyboard.type('786000', { delay: 5 });
    await page.waitForTimeout(150);
    await page.keyboard.type('0003002', { delay: 5 });
    await page.keyboard.press('Enter');
    await lineaDe(page, 'AZUCAR').waitFor();
    assert.equal(await lineaDe(page, 'CLIP A').count(), 0);
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('el mismo código escaneado otra vez mientras el primero tarda en responder suma dos unidades', async () => {
    const { page } = nav;
    // Every look-up of the code is held, as on a slow network, until both
    // scans are in: the second one must not be lost behind the first.
    let soltar;
    const suelto = new Promise((r) => (soltar = r));
    await page.route('**/ipc/escanear_producto', async (route) => {
      await suelto;
      await route.continue().catch(() => {});
    });
    await escanear(page, '7860000003001');
    await escanear(page, '7860000003001');
    soltar();
    await page.getByLabel('Cantidad de ARROZ').and(page.locator('[value="2"]')).waitFor();
    assert.equal(await lineas(page).count(), 1);
    await page.unroute('**/ipc/escanear_producto');
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 0);
  });

  it('Enter agrega el primer resultado y las flechas recorren la lista', async () => {
    const { page } = nav;
    await esperarFoco(page);
    await page.keyboard.type('clip');
    // On a busy machine the list of 'cl' can show before that of 'clip'.
    const lista = page.locator('[role="listbox"][aria-label="Resultados"][data-de="clip"]');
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

  // The rate's VAT is that of its base: 0.22 at 15 % is 0.03, not 0.02 + 0.02.
  it('dos líneas de 0.11 con IVA 15 % suman 0.25, en pantalla y en la venta registrada', async () => {
    const { page } = nav;
    assert.equal(await totalEnPantalla(page), '$0.25');
    assert.equal((await page.getByTestId('iva').textContent()).trim(), '$0.03');
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    assert.equal(await page.getByTestId('venta-total').textContent(), 'Total: $0.25');
    const v = await ultimaVenta(tienda.app);
    assert.equal(v.total, 0.25);
    assert.equal(v.iva, 0.03);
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
    await page.getByTitle('Haga clic para ver el detalle completo').first().click();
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
      config: { descuento_forma_pago_activo: '1', descuento_efectivo_pct: '5' },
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

  // The element is inside the window and nothing covers its left part.
  const aLaVista = async (page, el, etiqueta) => {
    const caja = await el.boundingBox();
    assert.ok(caja, `${etiqueta} no se ve`);
    assert.ok(caja.y >= 0 && caja.y + caja.height <= 768, `${etiqueta} fuera de la ventana: ${JSON.stringify(caja)}`);
    const arriba = await el.evaluate((e) => {
      const r = e.getBoundingClientRect();
      const x = document.elementFromPoint(r.left + 8, r.top + r.height / 2);
      return x === e || e.contains(x);
    });
    assert.ok(arriba, `${etiqueta} queda tapado`);
  };

  it('con cinco líneas el monto recibido y el botón de cobro quedan a la vista y sin tapar', async () => {
    const { page } = nav;
    for (const codigo of ['A1', 'A2', 'A3', 'A4', 'A5']) await escanear(page, codigo);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="linea"]').length === 5);
    for (const n of ['LECHE 1L', 'FIDEO 400G']) {
      await page.getByLabel(`Cantidad de ${n}`).fill('10');
      await page.keyboard.press('Enter');
    }
    await capturaLimpia(page, 'venta-1366-cinco-lineas');
    await aLaVista(page, page.locator('#pv-recibido'), 'Monto recibido');
    await aLaVista(page, page.locator('[data-action="cobrar"]'), 'El botón de cobro');
  });

  it('los importes de las líneas suman el total bruto que se registra', async () => {
    const { page } = nav;
    const importes = await page.getByTestId('importe-linea').allTextContents();
    const suma = importes.reduce((s, t) => s + Math.round(Number(t.replace('$', '')) * 100), 0) / 100;
    const bruto = (await page.getByTestId('total-bruto').textContent()).trim();
    assert.equal(`$${suma.toFixed(2)}`, bruto);
  });

  it('el pago mixto anuncia el total sin descuento y la primera parte se cuenta contra ese total', async () => {
    const { page } = nav;
    const bruto = (await page.getByTestId('total-bruto').textContent()).trim();
    const conDescuento = await totalEnPantalla(page);
    assert.notEqual(bruto, conDescuento);
    await page.getByRole('button', { name: '+ Pago mixto' }).click();
    // Without parts the method's discount still holds, and the panel says
    // what the first part does to the total.
    assert.equal(await totalEnPantalla(page), conDescuento);
    const nota = page.getByTestId('mixto-sin-descuento');
    assert.equal(
      (await nota.textContent()).trim(),
      `El pago mixto no tiene descuento por forma de pago: al agregar el primer pago se quita el descuento (-5% por pago en EFECTIVO) y el total pasa a ${bruto}.`,
    );
    assert.equal((await page.getByTestId('mixto-falta').textContent()).replace(/\s+/g, ''), `Falta:${bruto}`);
    // The first part is offered for the whole of that total; once a part is
    // added the total is the one announced and the rest is counted against it.
    await page.getByRole('button', { name: '+ Efectivo' }).click();
    assert.equal(await page.getByRole('spinbutton').inputValue(), bruto.replace('$', ''));
    await page.getByRole('spinbutton').fill('10');
    await page.getByRole('button', { name: 'Agregar pago' }).click();
    assert.equal(await totalEnPantalla(page), bruto);
    const falta = Math.round(Number(bruto.replace('$', '')) * 100 - 1000) / 100;
    assert.equal((await page.getByTestId('mixto-falta').textContent()).replace(/\s+/g, ''), `Falta:$${falta.toFixed(2)}`);
    assert.match(await nota.textContent(), /no tiene descuento por forma de pago \(-5% por pago en EFECTIVO\)\. Para aplicarlo, cobre con un solo método\./);
    await page.getByRole('button', { name: '+ Transfer' }).click();
    await page.getByRole('button', { name: 'Agregar pago' }).waitFor();
    await capturaLimpia(page, 'venta-1366-mixto');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Agregar pago' }).waitFor({ state: 'detached' });
    // Four more parts of a dollar: the panel of parts scrolls, the charge
    // button stays in view.
    for (let i = 0; i < 4; i++) {
      await page.getByRole('button', { name: '+ Efectivo' }).click();
      await page.getByRole('spinbutton').fill('1');
      await page.getByRole('button', { name: 'Agregar pago' }).click();
    }
    await aLaVista(page, page.locator('[data-action="cobrar"]'), 'El botón de cobro');
    // The rest in cash completes the payment, and the sale registers the
    // total on screen.
    await page.getByRole('button', { name: '+ Efectivo' }).click();
    assert.equal(await page.getByRole('spinbutton').inputValue(), (falta - 4).toFixed(2));
    await page.getByRole('button', { name: 'Agregar pago' }).click();
    await page.getByText('✓ Pago completo').waitFor();
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    const vs = await ventasDelDia(tienda.app);
    assert.equal(`$${vs.reduce((a, b) => (b.id > a.id ? b : a)).total.toFixed(2)}`, bruto);
    assert.deepEqual(nav.errores, []);
  });
});

describe('pantalla de venta abierta mientras se cambia el ambiente de facturación', () => {
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      config: { regimen: 'GENERAL', sri_modulo_activo: '1', sri_certificado_cargado: '1', sri_ambiente: 'pruebas', sri_ambiente_confirmado: '1' },
      productos: { PAN: { codigo: 'PAN', precio_venta: 1.5 } },
    });
    // A real certificate: the settings offer the environment only for one
    // that emission can sign with.
    const carpetaFirma = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    await ipc(tienda.app, 'cargar_certificado_sri', {
      archivo: await subirArchivo(tienda.app, crearFirma(carpetaFirma, 'clave')),
      password: 'clave',
    });
    rmSync(carpetaFirma, { recursive: true, force: true });
    nav = await abrirPuntoDeVenta(tienda.app);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('el cambio a producción llega a la venta abierta, que pide confirmarlo antes de facturar', async () => {
    const { page } = nav;
    await escanear(page, 'PAN');
    await lineaDe(page, 'PAN').waitFor();
    const ambiente = page.locator('.pv-ambiente');
    assert.equal((await ambiente.textContent()).trim(), 'Ambiente: · PRUEBAS');

    await page.keyboard.press('F6');
    await page.getByTestId('configuracion').waitFor();
    await page.getByLabel('Ambiente', { exact: true }).selectOption('produccion');
    await page.getByRole('button', { name: 'Sí, cambiar a PRODUCCION' }).click();
    await aviso(page, 'Ambiente cambiado a PRODUCCION');

    await page.keyboard.press('F1');
    await page.locator('.tab.activa[data-path="/pos"]').waitFor();
    await ambiente.getByText('(sin confirmar)').waitFor();
    assert.equal((await ambiente.textContent()).trim(), 'Ambiente: · PRODUCCION (sin confirmar)');
    const antes = (await ventasDelDia(tienda.app)).length;
    await page.keyboard.press('F9');
    const dialogo = page.getByRole('dialog', { name: 'Confirmar Ambiente SRI' });
    await dialogo.getByText('PRODUCCIÓN', { exact: true }).waitFor();
    assert.equal((await ventasDelDia(tienda.app)).length, antes);
    assert.deepEqual(nav.errores, []);
  });
});

// Storing the confirmation of the environment and switching it are the
// administrator's: a cashier's dialog offers no switch, and the cashier's
// confirmation holds on the screen without being stored for the shop.
describe('cajera ante un ambiente de facturación sin confirmar', () => {
  const PIN_CAJERA = '4321';
  let tienda;
  let nav;
  before(async () => {
    tienda = await tiendaAbierta({
      caja: false,
      config: { regimen: 'GENERAL', sri_modulo_activo: '1', sri_certificado_cargado: '1', sri_ambiente: 'pruebas', sri_ambiente_confirmado: '0' },
      productos: { PAN: { codigo: 'PAN', precio_venta: 1.5 } },
    });
    await ipc(tienda.app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: PIN_CAJERA, rol: 'CAJERO', permisos: '{}' } });
    await ipc(tienda.app, 'iniciar_sesion', { pin: PIN_CAJERA, password: null, usuarioId: null });
    await ipc(tienda.app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    nav = await abrirPuntoDeVenta(tienda.app, PIN_CAJERA);
  });
  after(async () => {
    await nav?.cerrar();
    await tienda?.app.detener();
    tienda?.visor.borrar();
  });

  it('confirma para su pantalla sin poder cambiarlo ni guardarlo, y "Confirmar y continuar" cobra la venta', async () => {
    const { page } = nav;
    await escanear(page, 'PAN');
    await lineaDe(page, 'PAN').waitFor();
    const antes = (await ventasDelDia(tienda.app)).length;
    await page.keyboard.press('F9');
    const dialogo = page.getByRole('dialog', { name: 'Confirmar Ambiente SRI' });
    await dialogo.getByText('PRUEBAS', { exact: true }).waitFor();
    assert.equal(await dialogo.getByText('Cambiar a:').count(), 0);
    assert.equal(await dialogo.getByRole('button', { name: 'Producción' }).count(), 0);
    await dialogo.getByRole('button', { name: 'Confirmar y continuar' }).click();
    await aviso(page, 'Ambiente confirmado: PRUEBAS');
    await dialogo.waitFor({ state: 'hidden' });
    // The charge the confirmation stopped goes on, with no second F9.
    await page.getByTestId('venta-completada').waitFor();
    // With automatic emission off, the stored invoice is still an invoice.
    const [guardada] = await ventasDelDia(tienda.app);
    assert.equal(guardada.tipo_documento, 'FACTURA');
    // Its number is the SRI's once emitted; till then it is not titled with the internal one.
    assert.equal(await page.getByTestId('venta-numero').textContent(), guardada.numero_factura ? `Factura ${guardada.numero_factura}` : 'Factura por emitir');
    assert.equal(await page.getByTestId('venta-numero').textContent().then((t) => t.includes(guardada.numero)), false);
    assert.equal((await ventasDelDia(tienda.app)).length, antes + 1);
    assert.equal(await page.getByTestId('toast').filter({ hasText: 'Error' }).count(), 0);
    // The shop's own confirmation waits for the administrator.
    assert.equal((await ipc(tienda.app, 'obtener_config')).sri_ambiente_confirmado, '0');
    assert.deepEqual(nav.errores, []);
  });
});

// With invoicing on, the payment area is at its tallest: the cart still shows
// six lines and the newest one, and each action that ends gives the focus back
// to the search field, where the next scan (typed with no click first) lands.
describe('pantalla de venta con facturación a 1366×768', () => {
  let tienda;
  let nav;
  const codigos = ['B1', 'B2', 'B3', 'B4', 'B5', 'B6', 'B7', 'B8', 'B9'];
  const productos = Object.fromEntries(codigos.map((c, i) => [`PRODUCTO ${c}`, { codigo: c, precio_venta: 1 + i / 10, iva_porcentaje: 15 }]));
  before(async () => {
    tienda = await tiendaAbierta({
      config: { regimen: 'GENERAL', sri_modulo_activo: '1', sri_certificado_cargado: '1', sri_ambiente: 'pruebas', sri_ambiente_confirmado: '1' },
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

  // The line lies whole inside the cart list's visible box.
  const visibleEnLista = (page, nombre) =>
    lineaDe(page, nombre).evaluate((el) => {
      const l = el.closest('[data-testid="lineas"]').getBoundingClientRect();
      const r = el.getBoundingClientRect();
      return r.top >= l.top - 0.5 && r.bottom <= l.bottom + 0.5;
    });
  const escanearSinClic = async (page, codigo) => {
    await page.keyboard.type(codigo, { delay: 5 });
    await page.keyboard.press('Enter');
  };

  it('seis líneas o más a la vista con el pago, y la línea recién escaneada siempre visible', async () => {
    const { page } = nav;
    for (const c of codigos) {
      await escanear(page, c);
      await lineaDe(page, `PRODUCTO ${c}`).waitFor();
      await page.waitForFunction((n) => document.querySelectorAll('[data-testid="linea"]').length === n, codigos.indexOf(c) + 1);
      await esperarIgual(() => visibleEnLista(page, `PRODUCTO ${c}`), true);
    }
    const enteras = await page.getByTestId('lineas').evaluate((lista) => {
      const l = lista.getBoundingClientRect();
      return [...lista.querySelectorAll('[data-testid="linea"]')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.top >= l.top - 0.5 && r.bottom <= l.bottom + 0.5;
      }).length;
    });
    await capturaLimpia(page, 'venta-1366-facturacion-nueve-lineas');
    assert.ok(enteras >= 6, `solo ${enteras} líneas enteras a la vista`);
    for (const sel of ['#pv-recibido', '[data-action="cobrar"]']) {
      const caja = await page.locator(sel).boundingBox();
      assert.ok(caja && caja.y >= 0 && caja.y + caja.height <= 768, `${sel} fuera de la ventana`);
    }
    // The first line, scrolled away, is shown again when scanned once more.
    await escanear(page, 'B1');
    await esperarIgual(() => lineaDe(page, 'PRODUCTO B1').getByLabel('Cantidad de PRODUCTO B1').inputValue(), '2');
    await esperarIgual(() => visibleEnLista(page, 'PRODUCTO B1'), true);
  });

  it('tras la cotización, el borrador y un diálogo cerrado, el siguiente escaneo entra en la búsqueda', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: '📄 Cotización' }).click();
    await aviso(page, /Cotización COT-\d+ creada/);
    await esperarFoco(page);
    await escanearSinClic(page, 'B2');
    await lineaDe(page, 'PRODUCTO B2').waitFor();

    await page.getByRole('button', { name: '📝 Borrador' }).click();
    await aviso(page, 'Borrador guardado');
    await esperarFoco(page);
    await escanearSinClic(page, 'B3');
    await lineaDe(page, 'PRODUCTO B3').waitFor();

    await page.getByRole('button', { name: '🕘 Recientes' }).click();
    await page.locator('.pv-recientes-fondo').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.pv-recientes-fondo').waitFor({ state: 'detached' });
    await esperarFoco(page);
    await escanearSinClic(page, 'B4');
    await lineaDe(page, 'PRODUCTO B4').waitFor();
    assert.equal(await lineas(page).count(), 2);
    assert.equal(await enfocado(page), 'busqueda');
  });
});
