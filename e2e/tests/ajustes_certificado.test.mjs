// Loading a signing certificate on the electronic-documents card: a
// throw-away PKCS#12 made here with openssl, its holder and expiry read back
// from the file, and the switch between the tax authority's environments.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc } from '../lib/app.mjs';

const CLAVE = 'Firma-Prueba-e2e-2026';
const TITULAR = 'LUCÍA PRUEBA ANDRADE';
const DIAS = 400;

// A PKCS#12 holding a fresh key and its self-signed certificate, valid for
// `dias` days; the password reaches openssl through its environment.
function crearP12(carpeta, dias) {
  const llave = join(carpeta, 'llave.pem');
  const cert = join(carpeta, 'cert.pem');
  const p12 = join(carpeta, 'firma.p12');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', llave, '-out', cert, '-days', String(dias),
    '-subj', `/CN=${TITULAR}/O=Zarquentovila/C=EC`, '-utf8'], { stdio: 'ignore' });
  execFileSync('openssl', ['pkcs12', '-export', '-inkey', llave, '-in', cert, '-out', p12, '-passout', 'env:CLAVE_P12'], {
    stdio: 'ignore',
    env: { ...process.env, CLAVE_P12: CLAVE },
  });
  return readFileSync(p12);
}

describe('configuración: certificado de firma y ambiente', () => {
  let app;
  let nav;
  let carpeta;
  before(async () => {
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-p12-'));
    app = await iniciarApp({ config: { regimen: 'GENERAL' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  it('carga el P12 con su contraseña y muestra titular y vencimiento', async () => {
    const { page } = nav;
    const p12 = crearP12(carpeta, DIAS);
    const vence = new Date(Date.now() + DIAS * 86_400_000).toISOString().slice(0, 10);

    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-sri');
    assert.equal(await page.getByTestId('estado-sri').count(), 0, 'sin certificado no hay datos de firma');
    await page.getByLabel('Contraseña del certificado').fill(CLAVE);
    const eleccion = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Seleccionar archivo .p12' }).click();
    await (await eleccion).setFiles({ name: 'firma.p12', mimeType: 'application/x-pkcs12', buffer: p12 });
    await aviso(page, `Certificado cargado: CN=${TITULAR}, O=Zarquentovila, C=EC (expira el `);

    // The holder is the certificate's own name, not the file's.
    const sri = page.getByTestId('estado-sri');
    await sri.locator('dt:has-text("Titular:") + dd', { hasText: TITULAR }).waitFor();
    assert.equal(await sri.getByText('firma.p12').count(), 0);
    // The full term within its first second, a day less after.
    const venceTexto = await sri.locator('dt:has-text("Vence:") + dd').textContent();
    // The day reads dd/mm/aaaa.
    const venceLeido = vence.split('-').reverse().join('/');
    assert.ok([`${venceLeido} (${DIAS - 1} días)`, `${venceLeido} (${DIAS} días)`].includes(venceTexto), venceTexto);
    assert.equal(await sri.locator('.cfg-vence-pronto, .cfg-vence-vencida').count(), 0);
    await sri.getByText('Cargada', { exact: true }).waitFor();

    const estado = await ipc(app, 'obtener_estado_sri');
    assert.equal(estado.certificado_cargado, true);
    assert.equal(estado.firma_nombre, TITULAR);
    assert.equal(estado.firma_vencimiento, vence);
    await capturaLimpia(page, 'ajustes-certificado-cargado');
    assert.deepEqual(nav.errores, []);
  });

  it('cambia entre pruebas y producción tras confirmar', async () => {
    const { page } = nav;
    const ambiente = page.getByLabel('Ambiente');
    assert.equal(await ambiente.inputValue(), 'pruebas');
    const casos = [
      {
        a: 'produccion',
        texto: '¿Cambiar a PRODUCCIÓN? Las facturas se enviarán al SRI real y tendrán validez tributaria.',
        boton: 'Sí, cambiar a PRODUCCION',
        aviso: 'Ambiente cambiado a PRODUCCION',
      },
      {
        a: 'pruebas',
        texto: '¿Cambiar a PRUEBAS? Las facturas se enviarán al entorno de pruebas del SRI y NO tendrán validez tributaria.',
        boton: 'Sí, cambiar a PRUEBAS',
        aviso: 'Ambiente cambiado a PRUEBAS',
      },
    ];
    for (const c of casos) {
      await ipc(app, 'guardar_config', { configs: { sri_ambiente_confirmado: '1' } });
      await ambiente.selectOption(c.a);
      const dialogo = page.getByRole('dialog', { name: 'Cambiar Ambiente SRI' });
      await dialogo.getByText(c.texto).waitFor();
      await dialogo.getByRole('button', { name: c.boton }).click();
      await aviso(page, c.aviso);
      await dialogo.waitFor({ state: 'detached' });
      assert.equal(await ambiente.inputValue(), c.a);
      assert.equal((await ipc(app, 'obtener_estado_sri')).ambiente, c.a);
      // The sale screen asks to confirm the environment again after a switch.
      assert.equal((await ipc(app, 'obtener_config')).sri_ambiente_confirmado, '0', c.a);
    }
    // The certificate stays loaded through the switches.
    await page.getByTestId('estado-sri').getByText(TITULAR).waitFor();
    assert.deepEqual(nav.errores, []);
  });
});
