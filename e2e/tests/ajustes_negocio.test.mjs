// The settings screen: the business's data and logo survive a restart, a save
// writes only what the person changed, document numbers are written only on
// an explicit save and never go back onto a number already issued, and the
// modules switched on and off show in the side bar.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta, pngLogo } from '../lib/ajustes.mjs';
import { abrirNavegador, captura, comandosEnviados, esperarIgual, iniciarApp, ipc, subirArchivo } from '../lib/app.mjs';
import { crearFirma } from '../lib/sri_falso.mjs';

const DATOS = {
  'Nombre del negocio': 'FERRETERÍA EL TORNILLO',
  'RUC / RIMPE': '1790012344001',
  Dirección: 'Av. Amazonas N34-120 y Av. Colón, Quito',
  Teléfono: '02 245 6789',
  'Email (opcional, se muestra en recibos)': 'ventas@eltornillo.ec',
};

describe('configuración: datos del negocio, secuenciales y módulos', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('guarda los datos del negocio y el logo, y solo lo que la persona cambió', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    for (const [etiqueta, valor] of Object.entries(DATOS)) await page.getByLabel(etiqueta, { exact: true }).fill(valor);
    await page.getByLabel('Establecimiento', { exact: true }).fill('002');
    await page.getByLabel('Punto de emisión', { exact: true }).fill('003');
    await page.getByText('Hay cambios sin guardar').waitFor();

    // While the screen is open, other commands change settings it also holds.
    await ipc(app, 'guardar_config', { configs: { servidor_token: 'token-de-otra-pantalla', pagina_web: 'www.eltornillo.ec' } });

    // The logo goes in at once and the typed, unsaved data stay on screen.
    const eleccion = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Cargar logo' }).click();
    await (await eleccion).setFiles({ name: 'logo.png', mimeType: 'image/png', buffer: pngLogo() });
    await aviso(page, 'Logo cargado');
    await page.getByRole('img', { name: 'Logo del negocio' }).waitFor();
    assert.equal(await page.getByLabel('Nombre del negocio').inputValue(), DATOS['Nombre del negocio']);

    await page.getByRole('button', { name: 'Guardar Configuración' }).click();
    await aviso(page, 'Configuración guardada');
    await mostrarTarjeta(page, 'cfg-negocio');
    await capturaLimpia(page, 'ajustes-datos-negocio');

    const config = await ipc(app, 'obtener_config');
    assert.equal(config.nombre_negocio, DATOS['Nombre del negocio']);
    assert.equal(config.ruc, '1790012344001');
    assert.equal(config.establecimiento, '002');
    assert.equal(config.punto_emision, '003');
    assert.ok(config.logo_negocio.startsWith('iVBOR'));
    // What others wrote meanwhile is still there (the token, which nobody
    // reads back, as set).
    assert.equal(config.servidor_token, undefined);
    assert.equal((await ipc(app, 'estado_tokens_red')).token_de_cliente, true);
    assert.equal(config.pagina_web, 'www.eltornillo.ec');
  });

  it('escribe los secuenciales solo al guardar, y nunca vacíos', async () => {
    const { page } = nav;
    const secuencialFactura = async () => (await ipc(app, 'obtener_secuenciales'))['002_003_FACTURA_secuencial'];
    assert.equal(await page.getByTestId('secuenciales').count(), 0);
    // The box shows as soon as the regime allows invoices, before saving.
    await page.getByLabel('Régimen tributario').selectOption('GENERAL');
    const factura = page.getByTestId('secuenciales').getByLabel('Factura', { exact: true });
    // The page's clock is the test's: whatever the page might put off after a
    // key (a save once typing stops) has its turn when the test says so.
    await page.clock.install();
    const enviados = comandosEnviados(page);
    await factura.fill('25');
    await page.getByText('002-003-000000025').waitFor();
    await factura.fill('');
    await page.clock.runFor(10_000);
    const escrituras = enviados.filter((c) => c === 'actualizar_secuencial' || c === 'guardar_config');
    assert.deepEqual(escrituras, [], 'nada se escribe mientras se teclea');
    assert.equal(await secuencialFactura(), undefined, 'nada se escribe mientras se teclea');

    await page.getByRole('button', { name: 'Guardar Configuración' }).click();
    await aviso(page, 'El secuencial de Factura debe ser un número entero mayor a 0');
    assert.equal(await secuencialFactura(), undefined);
    assert.equal((await ipc(app, 'obtener_config')).regimen ?? 'RIMPE_POPULAR', 'RIMPE_POPULAR', 'un guardado rechazado no escribe nada');

    await factura.fill('25');
    await page.getByRole('button', { name: 'Guardar Configuración' }).click();
    await aviso(page, 'Configuración guardada');
    assert.equal(await secuencialFactura(), 25);
    assert.equal((await ipc(app, 'obtener_config')).regimen, 'GENERAL');
  });

  it('tras reiniciar todo sigue ahí, y un secuencial no vuelve a un número ya emitido', async () => {
    const { page } = nav;
    // A certificate loaded earlier (a real one: the card says "loaded" only
    // for a certificate emission can sign with), which runs out within 30 days.
    const carpetaFirma = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    await ipc(app, 'cargar_certificado_sri', { archivo: await subirArchivo(app, crearFirma(carpetaFirma, 'clave')), password: 'clave' });
    rmSync(carpetaFirma, { recursive: true, force: true });
    const db = await ipc(app, 'obtener_ruta_db');
    const dataDir = app.dataDir;
    await app.detener({ conservarDatos: true });
    // An invoice numbered 40 at 002-003 in production.
    const clave = `15122026011790012345001${'2'}`.padEnd(49, '7');
    execFileSync('sqlite3', [db, `INSERT INTO ventas (numero, numero_factura, clave_acceso, tipo_documento, estado_sri)
      VALUES ('NV-00000001', '002-003-000000040', '${clave}', 'FACTURA', 'AUTORIZADA')`]);
    app = await iniciarApp({ dataDir });

    await abrirConfiguracion(page, app);
    for (const [etiqueta, valor] of Object.entries(DATOS)) assert.equal(await page.getByLabel(etiqueta, { exact: true }).inputValue(), valor);
    assert.equal(await page.getByLabel('Establecimiento', { exact: true }).inputValue(), '002');
    assert.equal(await page.getByLabel('Punto de emisión', { exact: true }).inputValue(), '003');
    await page.getByRole('img', { name: 'Logo del negocio' }).waitFor();
    const factura = page.getByTestId('secuenciales').getByLabel('Factura', { exact: true });
    // The numbers are read after the settings: until they come the field
    // holds the first number, 1.
    await esperarIgual(() => factura.inputValue(), '25');

    await factura.fill('30');
    await page.getByRole('button', { name: 'Guardar Configuración' }).click();
    await aviso(
      page,
      'Error: No se puede poner el secuencial en 30: el número 002-003-000000040 ya se usó en una factura. El secuencial debe ser 41 o mayor.',
    );
    assert.equal((await ipc(app, 'obtener_secuenciales'))['002_003_FACTURA_secuencial'], 25);
    assert.equal(await factura.inputValue(), '30', 'lo tecleado queda para corregirlo');
    await factura.fill('41');
    await page.getByRole('button', { name: 'Guardar Configuración' }).click();
    await aviso(page, 'Configuración guardada');
    assert.equal((await ipc(app, 'obtener_secuenciales'))['002_003_FACTURA_secuencial'], 41);

    // The electronic-document card shows the stored certificate and the last authorised invoice.
    const sri = page.getByTestId('estado-sri');
    await mostrarTarjeta(page, 'cfg-sri');
    const estado = await ipc(app, 'obtener_estado_sri');
    assert.equal(estado.certificado_cargado, true);
    await sri.getByText('Firma de Prueba').waitFor();
    const [anio, mes, dia] = estado.firma_vencimiento.slice(0, 10).split('-');
    await sri.getByText(`${dia}/${mes}/${anio} (${estado.firma_dias_restantes} días)`).waitFor();
    assert.equal(await sri.locator('.cfg-vence-pronto').count(), 1);
    assert.equal(await sri.locator('dt:has-text("Última factura autorizada:") + dd').textContent(), '40');
    assert.equal(await page.getByLabel('Ambiente').inputValue(), 'pruebas');
    await capturaLimpia(page, 'ajustes-facturacion');
    // Choosing the other environment asks first; cancelling leaves it as it was.
    await page.getByLabel('Ambiente').selectOption('produccion');
    await page.getByRole('dialog', { name: 'Cambiar Ambiente SRI' }).waitFor();
    await captura(page, 'ajustes-ambiente-confirmar');
    await page.getByRole('button', { name: 'Cancelar', exact: true }).click();
    assert.equal(await page.getByLabel('Ambiente').inputValue(), 'pruebas');
    assert.equal((await ipc(app, 'obtener_config')).sri_ambiente, 'pruebas');
    assert.deepEqual(nav.errores, []);
  });

  it('los módulos encendidos y apagados aparecen y desaparecen del menú', async () => {
    const { page } = nav;
    const menu = (nombre) => page.locator('nav.sidebar').getByRole('link', { name: nombre, exact: true });
    const casos = [
      { interruptor: 'Números de Serie', menu: 'Series', on: 'Módulo de series activado', off: 'Módulo de series desactivado' },
      { interruptor: 'Control de Caducidad', menu: 'Caducidad', on: 'Módulo de caducidad activado', off: 'Módulo de caducidad desactivado' },
      { interruptor: 'Servicio Técnico', menu: 'Servicio', on: 'Módulo de servicio técnico activado', off: 'Módulo desactivado' },
    ];
    await mostrarTarjeta(page, 'cfg-modulos');
    for (const c of casos) {
      assert.equal(await menu(c.menu).count(), 0, c.menu);
      await page.getByRole('switch', { name: c.interruptor }).check();
      await aviso(page, c.on);
      await menu(c.menu).waitFor();
    }
    await page.getByLabel('Tipo de taller:').waitFor();
    await page.getByLabel('Días de alerta antes de vencer:').waitFor();
    await capturaLimpia(page, 'ajustes-modulos');
    const config = await ipc(app, 'obtener_config');
    assert.equal(config.modulo_series_activo, '1');
    assert.equal(config.modulo_caducidad, '1');
    assert.equal(config.modulo_servicio_tecnico, '1');

    for (const c of casos) {
      await page.getByRole('switch', { name: c.interruptor }).uncheck();
      await aviso(page, c.off);
      await menu(c.menu).waitFor({ state: 'detached' });
    }
    assert.equal((await ipc(app, 'obtener_config')).modulo_series_activo, '0');
    assert.deepEqual(nav.errores, []);
  });
});
