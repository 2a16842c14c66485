// The sales list: yesterday's sales found by date, one opened and voided with
// its reason, a pending invoice emitted against a stand-in tax authority
// with its signed XML downloaded and its RIDE opened, a partial credit note
// of that invoice and a partial return of another sale, each taking back
// only the returned share of the line's discount, line by line as the back
// end credits it; and a discounted invoice's detail, whose totals add up as
// read and whose withholding base is its bases. Each row offers only the
// actions the back end says its state allows.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc, leerDescarga, subirArchivo } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, capturaLimpia, tiendaAbierta } from '../lib/punto_venta.mjs';
import { crearFirma, iniciarSriFalso } from '../lib/sri_falso.mjs';

const CLAVE_P12 = 'clave-de-prueba';

function ayer() {
  const d = new Date(Date.now() - 86_400_000);
  return d.toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
}

const venta = (productoId, cantidad, { tipo = 'NOTA_VENTA', descuento = 0, forma = 'EFECTIVO' } = {}) => ({
  venta: {
    cliente_id: 1,
    items: [{ producto_id: productoId, cantidad, precio_unitario: 10, descuento, iva_porcentaje: 0, subtotal: cantidad * 10 - descuento }],
    forma_pago: forma,
    monto_recibido: cantidad * 10 - descuento,
    descuento: 0,
    tipo_documento: tipo,
    es_fiado: false,
  },
});

describe('lista de ventas: anular, facturar, nota de crédito y devolución', () => {
  let app;
  let visor;
  let nav;
  let sri;
  let carpeta;
  let arroz;
  const v = {};

  before(async () => {
    sri = await iniciarSriFalso();
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    ({ app, visor } = await tiendaAbierta({
      config: {
        ruc: '1790012344001',
        nombre_negocio: 'Ferretería El Cóndor',
        direccion: 'Av. Colón 123',
        sri_ambiente: 'pruebas',
        sri_modulo_activo: '1',
        sri_url_pruebas: sri.url,
        sri_url_produccion: sri.url,
        sri_ca_archivo: sri.ca,
      },
    }));
    arroz = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Arroz',
        precio_costo: 5,
        precio_venta: 10,
        precio_minimo: 0,
        iva_porcentaje: 0,
        incluye_iva: false,
        stock_actual: 100,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    await ipc(app, 'cargar_certificado_sri', { archivo: await subirArchivo(app, crearFirma(carpeta, CLAVE_P12)), password: CLAVE_P12 });
    v.anular = (await ipc(app, 'registrar_venta', venta(arroz, 2))).venta;
    v.devolver = (await ipc(app, 'registrar_venta', venta(arroz, 3, { descuento: 3 }))).venta;
    v.factura = (await ipc(app, 'registrar_venta', venta(arroz, 3, { tipo: 'FACTURA', descuento: 3 }))).venta;
    // All three were sold yesterday.
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [db, `UPDATE ventas SET fecha = '${ayer()} 10:00:00'`]);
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
    await sri?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  const fila = (numero) => nav.page.getByRole('row').filter({ hasText: numero });
  // The dialog's total, once the back end has computed it for what is on screen.
  const totalDevolucion = async (texto) => {
    await nav.page
      .waitForFunction((t) => document.querySelector('[data-testid="total-devolucion"]')?.textContent.replace(/\s+/g, '') === t, texto, { timeout: 5000 })
      .catch(() => {});
    return (await nav.page.getByTestId('total-devolucion').textContent()).replace(/\s+/g, '');
  };

  // The amount of the totals row labelled `etiqueta` in `dentro`.
  const filaTotal = async (dentro, etiqueta) =>
    (await dentro.locator('.gs-linea').filter({ has: nav.page.getByText(etiqueta, { exact: true }) }).locator('span').nth(1).textContent()).trim();

  it('encuentra las ventas de ayer y abre una', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('heading', { name: 'Ventas del Día' }).waitFor();
    await page.getByText('No hay ventas para esta fecha').waitFor();
    await page.getByLabel('Desde').fill(ayer());
    await page.getByLabel('Hasta').fill(ayer());
    for (const x of Object.values(v)) await fila(x.numero).waitFor();
    assert.equal(await page.getByTestId('cifra-Total Ventas').locator('.vd-valor').textContent(), '$74.00');
    await capturaLimpia(page, 'ventas-ayer');

    await fila(v.anular.numero).getByText(v.anular.numero).click();
    const detalle = page.getByRole('dialog', { name: `Detalle de Venta ${v.anular.numero}` });
    await detalle.getByText('Arroz').waitFor();
    await detalle.getByText('TOTAL:').waitFor();
    assert.match(await detalle.textContent(), /Nota de Venta/);
    await capturaLimpia(page, 'ventas-detalle');
    await detalle.getByRole('button', { name: 'Cerrar' }).click();
    assert.deepEqual(nav.errores, []);
  });

  it('exporta a CSV las ventas del día elegido con el botón "CSV"', async () => {
    const { page } = nav;
    // Cancelling the dialog writes nothing.
    await page.getByRole('button', { name: 'CSV', exact: true }).click();
    const dialogo = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.equal(await dialogo.getByRole('textbox').inputValue(), `ventas-${ayer()}.csv`);
    await dialogo.getByRole('button', { name: 'Cancelar' }).click();
    await dialogo.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'CSV', exact: true }).click();
    const [descarga] = await Promise.all([page.waitForEvent('download'), dialogo.getByRole('button', { name: 'Guardar' }).click()]);
    assert.equal(descarga.suggestedFilename(), `ventas-${ayer()}.csv`);
    await aviso(page, '3 ventas exportadas');
    const ruta = join(carpeta, 'ventas.csv');
    await descarga.saveAs(ruta);
    const lineas = readFileSync(ruta, 'utf8').replace(/^\ufeff/, '').trimEnd().split('\n');
    assert.ok(lineas[0].startsWith('Numero;Fecha;Cliente;'), lineas[0]);
    assert.equal(lineas.length, 4);
    for (const x of Object.values(v)) assert.ok(lineas.some((l) => l.startsWith(`${x.numero};`)), x.numero);
    assert.deepEqual(nav.errores, []);
  });

  it('anula una venta con su motivo', async () => {
    const { page } = nav;
    await fila(v.anular.numero).getByRole('button', { name: '🗑 Anular' }).click();
    const dialogo = page.getByRole('dialog', { name: `⚠ Anular Venta ${v.anular.numero}` });
    const confirmar = dialogo.getByRole('button', { name: 'Confirmar anulación' });
    assert.equal(await confirmar.isDisabled(), true);
    await dialogo.getByLabel('Motivo de la anulación').fill('Venta duplicada');
    await capturaLimpia(page, 'ventas-anular');
    await confirmar.click();
    await aviso(page, `Venta ${v.anular.numero} anulada`);
    await fila(v.anular.numero).getByText('🗑 Anulada').waitFor();
    // A voided sale is neither voided again, returned nor sent for an invoice.
    for (const nombre of ['🗑 Anular', '↩ Devolver', 'SRI', 'NC'])
      assert.equal(await fila(v.anular.numero).getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    const d = await ipc(app, 'obtener_venta', { id: v.anular.id });
    assert.equal(d.venta.anulada, 1);
    assert.equal(d.venta.observacion?.includes('Venta duplicada') ?? true, true);
    assert.equal(await page.getByTestId('cifra-Total Ventas').locator('.vd-valor').textContent(), '$54.00');
  });

  it('devuelve una parte de otra venta con solo su parte del descuento', async () => {
    const { page } = nav;
    await fila(v.devolver.numero).getByRole('button', { name: '↩ Devolver' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Devolución' });
    await dialogo.getByLabel('Cantidad Arroz').fill('1');
    // 1 of 3 at $10 with a $3 line discount: $10 - $1, on the line and in the total.
    assert.equal(await totalDevolucion('TOTALDEVOLUCIÓN:$9.00'), 'TOTALDEVOLUCIÓN:$9.00');
    assert.equal(await dialogo.getByTestId(/^subtotal-linea-/).textContent(), '$9.00');
    await dialogo.getByLabel('Motivo').fill('Producto defectuoso');
    await dialogo.getByRole('button', { name: 'Crear Devolución' }).click();
    // A cash sale with the cash session open: the refund leaves the drawer.
    const mensaje = page.getByTestId('mensaje-devolucion');
    await mensaje.waitFor();
    assert.match(await mensaje.textContent(), /^✓ Devolución \S+ creada por \$9\.00\s+💵 Se descontó \$9\.00 de la caja automáticamente/);
    await capturaLimpia(page, 'ventas-devolucion');
    await page.getByRole('button', { name: 'Aceptar' }).click();
    const notas = await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null });
    const devolucion = notas.find((n) => n.venta_id === v.devolver.id);
    assert.equal(devolucion.total, 9);
    assert.equal(devolucion.estado_sri, 'NO_APLICA');
  });

  it('devuelve el resto de una venta con descuento devuelta en parte, con el total que cobró', async () => {
    const { page } = nav;
    const cola = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Cola',
        precio_costo: 1,
        precio_venta: 10.05,
        precio_minimo: 0,
        iva_porcentaje: 15,
        incluye_iva: false,
        stock_actual: 100,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    const hoy = (
      await ipc(app, 'registrar_venta', {
        venta: {
          cliente_id: 1,
          items: [{ producto_id: cola, cantidad: 7, precio_unitario: 10.05, descuento: 0, iva_porcentaje: 15, subtotal: 70.35 }],
          forma_pago: 'EFECTIVO',
          monto_recibido: 0,
          descuento: 1.23,
          tipo_documento: 'NOTA_VENTA',
          es_fiado: false,
        },
      })
    ).venta;
    await page.getByRole('button', { name: 'Hoy', exact: true }).click();
    await fila(hoy.numero).getByRole('button', { name: '↩ Devolver' }).click();
    let dialogo = page.getByRole('dialog', { name: 'Devolución' });
    // Everything back: the preview is what the sale charged, its discount included.
    const todo = `TOTALDEVOLUCIÓN:$${hoy.total.toFixed(2)}`;
    assert.equal(await totalDevolucion(todo), todo);
    // The line's amount is the one the return credits, the sale discount
    // taken off: it is the base shown under it, not 7 x $10.05.
    assert.equal(await dialogo.getByTestId(`subtotal-linea-${cola}`).textContent(), `$${hoy.subtotal_con_iva.toFixed(2)}`);
    assert.equal(await filaTotal(dialogo, 'Subtotal IVA:'), `$${hoy.subtotal_con_iva.toFixed(2)}`);
    await dialogo.getByLabel('Cantidad Cola').fill('3');
    await dialogo.getByLabel('Motivo').fill('Tres botellas rotas');
    await dialogo.getByRole('button', { name: 'Crear Devolución' }).click();
    await page.getByTestId('mensaje-devolucion').waitFor();
    await page.getByRole('button', { name: 'Aceptar' }).click();
    const primera = (await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null })).find(
      (n) => n.venta_id === hoy.id,
    );

    // Part of it is left: it can still be returned, and only that part.
    await fila(hoy.numero).getByRole('button', { name: '↩ Devolver' }).click();
    dialogo = page.getByRole('dialog', { name: 'Devolución' });
    await dialogo.getByText('/ 4').waitFor();
    const resto = `TOTALDEVOLUCIÓN:$${(Math.round((hoy.total - primera.total) * 100) / 100).toFixed(2)}`;
    assert.equal(await totalDevolucion(resto), resto);
    await dialogo.getByLabel('Motivo').fill('El cliente devuelve el resto');
    await dialogo.getByRole('button', { name: 'Crear Devolución' }).click();
    await page.getByTestId('mensaje-devolucion').waitFor();
    await page.getByRole('button', { name: 'Aceptar' }).click();
    await fila(hoy.numero).getByText('↩ Devuelto').waitFor();
    const notas = (await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null })).filter(
      (n) => n.venta_id === hoy.id,
    );
    assert.equal(Math.round(notas.reduce((s, n) => s + n.total, 0) * 100), Math.round(hoy.total * 100));
    await page.getByLabel('Desde').fill(ayer());
    await page.getByLabel('Hasta').fill(ayer());
    await fila(v.factura.numero).waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('el detalle de una factura con descuento suma como se lee y retiene sobre sus bases', async () => {
    const { page } = nav;
    const aceite = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Aceite',
        precio_costo: 1,
        precio_venta: 10.05,
        precio_minimo: 0,
        iva_porcentaje: 15,
        incluye_iva: false,
        stock_actual: 100,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    const f = (
      await ipc(app, 'registrar_venta', {
        venta: {
          cliente_id: 1,
          items: [
            { producto_id: aceite, cantidad: 3, precio_unitario: 10.05, descuento: 0, iva_porcentaje: 15, subtotal: 30.15 },
            { producto_id: arroz, cantidad: 1, precio_unitario: 10, descuento: 0, iva_porcentaje: 0, subtotal: 10 },
          ],
          forma_pago: 'EFECTIVO',
          monto_recibido: 0,
          descuento: 1.23,
          tipo_documento: 'FACTURA',
          es_fiado: false,
        },
      })
    ).venta;
    assert.ok(f.descuento > 0);
    await page.getByRole('button', { name: 'Hoy', exact: true }).click();
    await fila(f.numero).getByText(f.numero).click();
    const detalle = page.getByRole('dialog', { name: `Detalle de Venta ${f.numero}` });
    await detalle.getByText('TOTAL:', { exact: true }).waitFor();
    const cents = async (etiqueta) => Math.round(Number((await filaTotal(detalle, etiqueta)).replace(/[$-]/g, '')) * 100);
    // Subtotal is the lines, Descuento the one given, and the bases plus IVA the total.
    const [subtotal, descuento, sin, con, iva, total] = await Promise.all(
      ['Subtotal:', 'Descuento:', 'Subtotal sin IVA:', 'Subtotal con IVA:', 'IVA:', 'TOTAL:'].map(cents),
    );
    assert.equal(subtotal, 4015); // the lines: 30.15 + 10.00
    assert.equal(descuento, 123);
    // The lines with their VAT (30.15 + 4.52 + 10.00) less the discount.
    assert.equal(total + descuento, 4467);
    assert.equal(sin + con + iva, total);
    assert.equal(total, Math.round(f.total * 100));
    // The income-tax withholding is on the invoice's bases, already net of the discount.
    await detalle.getByRole('button', { name: /Retenciones SRI/ }).click();
    const modal = page.getByRole('dialog', { name: 'Retenciones recibidas' });
    await modal.getByRole('button', { name: 'Retención de Renta (Tabla 304)' }).click();
    const base = modal.getByRole('spinbutton', { name: /Base imponible/ });
    assert.equal(await base.inputValue(), (f.subtotal_sin_iva + f.subtotal_con_iva).toFixed(2));
    await modal.getByRole('button', { name: 'Cerrar' }).click();
    await detalle.getByRole('button', { name: 'Cerrar' }).click();
    await page.getByLabel('Desde').fill(ayer());
    await page.getByLabel('Hasta').fill(ayer());
    await fila(v.factura.numero).waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('emite la factura pendiente y descarga su XML y su RIDE', async () => {
    const { page } = nav;
    // Pending: it can be sent, voided or returned; it has no XML, RIDE or note yet.
    await fila(v.factura.numero).getByRole('button', { name: '🗑 Anular', exact: true }).waitFor();
    await fila(v.factura.numero).getByRole('button', { name: '↩ Devolver', exact: true }).waitFor();
    for (const nombre of ['XML', 'RIDE', 'NC'])
      assert.equal(await fila(v.factura.numero).getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    await fila(v.factura.numero).getByRole('button', { name: 'SRI', exact: true }).click();
    await aviso(page, 'Factura autorizada por el SRI');
    assert.equal(sri.recibidos.length, 1);
    const emitida = (await ipc(app, 'obtener_venta', { id: v.factura.id })).venta;
    assert.equal(emitida.estado_sri, 'AUTORIZADA');
    await fila(v.factura.numero).getByText('AUTORIZADA').waitFor();
    // Authorised: a credit note undoes it; it is neither voided, returned nor sent again.
    await fila(v.factura.numero).getByRole('button', { name: 'NC', exact: true }).waitFor();
    for (const nombre of ['🗑 Anular', '↩ Devolver', 'SRI'])
      assert.equal(await fila(v.factura.numero).getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);

    const descarga = page.waitForEvent('download');
    await fila(v.factura.numero).getByRole('button', { name: 'XML', exact: true }).click();
    const xml = await descarga;
    assert.equal(xml.suggestedFilename(), `factura-${emitida.numero_factura.replaceAll('/', '-')}.xml`);
    const texto = await leerDescarga(xml);
    assert.match(texto, new RegExp(`<claveAcceso>${emitida.clave_acceso}</claveAcceso>`));
    assert.match(texto, /Signature/);
    await aviso(page, 'XML guardado');

    await fila(v.factura.numero).getByRole('button', { name: 'RIDE', exact: true }).click();
    await aviso(page, 'RIDE abierto');
    const abierto = visor.abiertos().at(-1);
    assert.ok(abierto?.endsWith('.pdf'), abierto);
    assert.equal(readFileSync(abierto).subarray(0, 5).toString(), '%PDF-');
    await capturaLimpia(page, 'ventas-factura-emitida');
  });

  it('crea una nota de crédito parcial de la factura autorizada', async () => {
    const { page } = nav;
    await fila(v.factura.numero).getByRole('button', { name: 'NC', exact: true }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nota de Crédito' });
    await dialogo.getByLabel('Cantidad Arroz').fill('1');
    assert.equal(await totalDevolucion('TOTALNC:$9.00'), 'TOTALNC:$9.00');
    await dialogo.getByLabel('Motivo').fill('Error en facturacion');
    await capturaLimpia(page, 'ventas-nota-credito');
    await dialogo.getByRole('button', { name: 'Crear Nota de Crédito' }).click();
    await aviso(page, /Nota de crédito .* creada/);
    const notas = await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null });
    const nc = notas.find((n) => n.venta_id === v.factura.id);
    assert.equal(nc.total, 9);
    // Whatever the tax authority's answer, the note stays; the side list and
    // the tab show the notes of the dates on view, and these were made today.
    await page.getByRole('button', { name: 'Hoy', exact: true }).click();
    await page.getByTestId('notas-credito-dia').getByText('Error en facturacion').waitFor();
    await page.getByTestId('notas-credito-dia').getByText('Producto defectuoso').waitFor();
    await page.getByRole('tab', { name: 'N. Crédito' }).click();
    await page.getByTestId('pestana-nc').getByText('Error en facturacion').waitFor();
    // The internal return and the note never read as the same number.
    const devolucion = notas.find((n) => n.venta_id === v.devolver.id);
    await page.getByTestId('pestana-nc').getByText(`Devolución ${devolucion.numero}`, { exact: true }).waitFor();
    const nombreNc = nc.numero_factura_nc ? `NC ${nc.numero_factura_nc} (pruebas)` : `NC ${nc.numero}`;
    await page.getByTestId('pestana-nc').getByText(nombreNc, { exact: true }).waitFor();
    await capturaLimpia(page, 'ventas-pestana-nc');
    assert.deepEqual(nav.errores, []);
  });

  // An internal return has no fiscal value: it is never sent to the tax
  // authority and has no RIDE; an authorised note is not sent again.
  it('cada nota ofrece solo lo que su estado permite: una devolución interna no va al SRI y se imprime como documento interno', async () => {
    const { page } = nav;
    const notas = await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null });
    const devolucion = notas.find((n) => n.venta_id === v.devolver.id);
    const nc = notas.find((n) => n.venta_id === v.factura.id);
    assert.equal(devolucion.estado_sri, 'NO_APLICA');
    const pestana = page.getByTestId('pestana-nc');
    const filaNota = (nombre) => pestana.getByRole('row').filter({ has: page.getByText(nombre, { exact: true }) });
    const interna = filaNota(`Devolución ${devolucion.numero}`);
    await interna.getByRole('button', { name: '👁' }).waitFor();
    for (const nombre of ['SRI', 'XML']) assert.equal(await interna.getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    assert.equal(await interna.getByRole('button', { name: '📄', exact: true }).getAttribute('title'), 'Imprimir PDF de devolución interna');
    // The note of the invoice, in whatever state the authority left it.
    const nombreNc = nc.numero_factura_nc ? `NC ${nc.numero_factura_nc} (pruebas)` : `NC ${nc.numero}`;
    const deFactura = filaNota(nombreNc);
    await deFactura.getByRole('button', { name: '👁' }).waitFor();
    const autorizada = nc.estado_sri === 'AUTORIZADA';
    assert.equal(await deFactura.getByRole('button', { name: 'SRI', exact: true }).count(), autorizada ? 0 : 1);
    assert.equal(await deFactura.getByRole('button', { name: '📄', exact: true }).count(), autorizada ? 1 : 0);
    // Nor does the side list offer to send the return.
    const lateral = page.getByTestId('notas-credito-dia').locator('.vd-nc').filter({ hasText: 'Producto defectuoso' });
    await lateral.waitFor();
    for (const nombre of ['SRI', 'RIDE']) assert.equal(await lateral.getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    // Its detail prints it on the thermal printer or as its PDF.
    await interna.getByRole('button', { name: '👁' }).click();
    const detalle = page.getByRole('dialog', { name: `📄 Devolución ${devolucion.numero}` });
    await detalle.getByText('🏠 DEVOLUCIÓN INTERNA').waitFor();
    await detalle.getByRole('button', { name: /Térmica/ }).waitFor();
    assert.equal(await detalle.getByRole('button', { name: /PDF/ }).getAttribute('title'), 'PDF de devolución interna');
    await detalle.getByRole('button', { name: 'Cerrar', exact: true }).last().click();
    await detalle.waitFor({ state: 'detached' });
    assert.deepEqual(nav.errores, []);
  });

  // A draft sold nothing: it can be voided, but there is nothing to give
  // back and nothing to declare.
  it('un borrador se anula, pero no se devuelve ni se factura', async () => {
    const { page } = nav;
    const borrador = (await ipc(app, 'guardar_borrador', venta(arroz, 1))).venta;
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('heading', { name: 'Ventas del Día' }).waitFor();
    await page.getByRole('tab', { name: 'Borradores' }).click();
    await fila(borrador.numero).getByRole('button', { name: '🗑 Anular', exact: true }).waitFor();
    for (const nombre of ['↩ Devolver', 'SRI', 'NC'])
      assert.equal(await fila(borrador.numero).getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    assert.deepEqual(nav.errores, []);
  });

  // A quotation meant to become an invoice is no invoice: its row says what
  // it is, shows no payment, and its void says that nothing moves.
  it('una cotización se lista como cotización y su anulación no describe la de una venta', async () => {
    const { page } = nav;
    const cotizacion = (await ipc(app, 'guardar_cotizacion', venta(arroz, 1, { tipo: 'FACTURA' }))).venta;
    const stock = (await ipc(app, 'obtener_producto', { id: arroz })).stock_actual;
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('heading', { name: 'Ventas del Día' }).waitFor();
    await page.getByRole('tab', { name: 'Cotizaciones' }).click();
    const f = fila(cotizacion.numero);
    await f.getByText('COTIZACIÓN', { exact: true }).waitFor();
    assert.equal(await f.getByText('FAC', { exact: true }).count(), 0);
    assert.equal(await f.getByText('Efectivo', { exact: true }).count(), 0);
    await f.getByRole('button', { name: '🗑 Anular', exact: true }).click();
    const dialogo = page.getByRole('dialog', { name: `⚠ Anular Cotización ${cotizacion.numero}` });
    await dialogo.getByTestId('anular-presupuesto').waitFor();
    for (const texto of ['Reintegra el stock', 'Descuenta la caja', 'efectivo al cliente'])
      assert.equal(await dialogo.getByText(texto).count(), 0, texto);
    await dialogo.getByLabel('Motivo de la anulación').fill('El cliente no volvió');
    await dialogo.getByRole('button', { name: 'Confirmar anulación' }).click();
    await aviso(page, `Cotización ${cotizacion.numero} anulada`);
    assert.equal((await ipc(app, 'obtener_producto', { id: arroz })).stock_actual, stock);
    assert.deepEqual(nav.errores, []);
  });
});
