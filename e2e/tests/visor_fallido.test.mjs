// On a machine where no program opens a PDF, the ticket printed on its own
// after a charge and the service order's "Imprimir" say so, with where the
// file was left (its name, never where it lies on this machine), instead of
// staying silent.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, irA, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, abrirPuntoDeVenta, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

// The file the notice names (by its name alone: no folder of this machine), once it is shown.
const nombreDelAviso = (texto) => /El archivo quedó guardado como ([^\s/]+\.pdf)/.exec(texto)?.[1];

describe('un PDF que ningún programa puede abrir lo dice', () => {
  let app;
  let nav;
  let numeroOrden;
  // An opener that finds no program for a PDF, as xdg-open does on a machine without a viewer.
  const bin = mkdtempSync(join(tmpdir(), 'pos-e2e-sin-visor-'));

  before(async () => {
    writeFileSync(join(bin, 'xdg-open'), "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    chmodSync(join(bin, 'xdg-open'), 0o755);
    app = await iniciarApp({
      config: { auto_imprimir: '1', ticket_usar_pdf: '1', modulo_servicio_tecnico: '1' },
      env: { PATH: `${bin}:${process.env.PATH}` },
    });
    await ipc(app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    await crearProducto(app, { nombre: 'PAN', codigo: 'PAN01', codigo_barras: '7861234500035', precio_venta: 0.25, stock_actual: 100 });
    const orden = await ipc(app, 'crear_orden_servicio', { orden: { cliente_nombre: 'Luis Mora', equipo_descripcion: 'Impresora Epson', problema_reportado: 'Atasca papel' } });
    numeroOrden = (await ipc(app, 'obtener_orden_servicio', { id: orden })).numero;
    nav = await abrirPuntoDeVenta(app);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    rmSync(bin, { recursive: true, force: true });
  });

  it('el ticket automático tras un cobro', async () => {
    const { page } = nav;
    await escanear(page, '7861234500035');
    await lineaDe(page, 'PAN').waitFor();
    await page.getByLabel('Monto recibido').fill('1,00');
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    const t = await aviso(page, 'No se pudo abrir el ticket: Error abriendo PDF: no se pudo iniciar el visor de documentos.');
    const [venta] = await ventasDelDia(app);
    assert.doesNotMatch(await t.textContent(), /\//, 'el aviso no nombra carpetas');
    const nombre = nombreDelAviso(await t.textContent());
    assert.match(nombre ?? '', new RegExp(`^Ticket-${venta.numero}(-\\w+)?\\.pdf$`));
    assert.ok(existsSync(join(app.dataDir, 'tmp', nombre)), nombre);
  });

  it('"Imprimir" de la orden de servicio', async () => {
    const { page } = nav;
    await irA(page, app, '/servicio-tecnico');
    await panel(page, '/servicio-tecnico').getByTestId('columna-RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Impresora Epson' }).click();
    const detalle = page.getByRole('dialog', { name: `Orden ${numeroOrden}` });
    await detalle.getByRole('button', { name: '📄 Imprimir' }).click();
    const t = await aviso(page, 'Error abriendo PDF: no se pudo iniciar el visor de documentos.');
    assert.match(await t.textContent(), /^✗?\s*Error abriendo PDF: /, 'el error se dice una vez');
    assert.doesNotMatch(await t.textContent(), /\//, 'el aviso no nombra carpetas');
    const nombre = nombreDelAviso(await t.textContent());
    assert.ok(nombre && existsSync(join(app.dataDir, 'tmp', nombre)), nombre);
    assert.equal(await page.getByTestId('toast').filter({ hasText: 'Orden abierta para imprimir' }).count(), 0);
  });
});
