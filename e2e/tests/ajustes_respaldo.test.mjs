// The backup card: a copy is made with the save dialog and listed; restoring
// one asks first, keeps a safety copy, and the application starts again on
// the restored data.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, esperarQue, iniciarApp, ipc } from '../lib/app.mjs';

// The address of the window after the last start (a restore starts the app again).
function ultimaDireccion(app) {
  const todas = [...app.stdout().matchAll(/^UI: (\S+)$/gm)].map((m) => m[1]);
  return todas.at(-1);
}

async function ipcEn(url, command, args = {}) {
  const base = url.replace(/\/#.*$/, '');
  const key = /#k=([0-9a-f]+)/.exec(url)[1];
  const res = await fetch(`${base}/ipc/${command}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Pos-Key': key },
    body: JSON.stringify(args),
  });
  const body = await res.json();
  if (!body.ok) throw new Error(`${command}: ${body.error}`);
  return body.data;
}

describe('configuración: respaldo de datos', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({ config: { nombre_negocio: 'Ferretería Antes' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('crea un respaldo, lo lista y lo restaura tras confirmar', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-respaldo');
    const tarjeta = page.locator('#cfg-respaldo');
    await tarjeta.getByText('📍 Ubicación BD:').waitFor();
    await tarjeta.getByText('Aún no hay respaldos guardados en este equipo.').waitFor();

    await tarjeta.getByRole('button', { name: '📁 Crear Respaldo' }).click();
    const nombre = page.getByLabel('Nombre del archivo');
    assert.match(await nombre.inputValue(), /^zarquentovila-respaldo-\d{4}-\d{2}-\d{2}\.db$/);
    await nombre.fill('antes-del-cambio');
    await page.getByRole('dialog', { name: 'Guardar archivo' }).getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Respaldo creado exitosamente');
    const fila = page.getByTestId('respaldo-antes-del-cambio.db');
    await fila.waitFor();
    await capturaLimpia(page, 'ajustes-respaldo-lista');

    // A change after the copy, which the restore takes back.
    await ipc(app, 'guardar_config', { configs: { nombre_negocio: 'Ferretería Después' } });

    // Cancelling the question changes nothing.
    await fila.getByRole('button', { name: 'Restaurar' }).click();
    const pregunta = page.getByRole('dialog', { name: 'Restaurar Respaldo' });
    await pregunta.getByText('Esto reemplazará TODOS los datos actuales').waitFor();
    await pregunta.getByRole('button', { name: 'Cancelar' }).click();
    assert.equal((await ipc(app, 'obtener_config')).nombre_negocio, 'Ferretería Después');

    await fila.getByRole('button', { name: 'Restaurar' }).click();
    await page.getByRole('dialog', { name: 'Restaurar Respaldo' }).getByRole('button', { name: 'Sí, restaurar' }).click();
    await aviso(page, 'Respaldo restaurado. La aplicación se reinicia con los datos restaurados.');

    // The application starts again (a new window address) on the restored data.
    await esperarQue(() => ultimaDireccion(app) !== app.url, [[app.proc.stdout, 'data']], { ms: 20_000 });
    const nueva = ultimaDireccion(app);
    assert.notEqual(nueva, app.url);
    assert.equal((await ipcEn(nueva, 'obtener_config')).nombre_negocio, 'Ferretería Antes');
    // Where the database lives is the owner's to ask.
    await ipcEn(nueva, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const ruta = await ipcEn(nueva, 'obtener_ruta_db');
    assert.ok(existsSync(`${ruta}.pre-restore`), 'falta la copia de seguridad previa');
    // The copy stands among the generated files the window downloaded it from.
    assert.ok(existsSync(join(app.dataDir, 'generados', 'antes-del-cambio.db')));
    assert.ok(!existsSync(join(app.dataDir, 'respaldos')));
    assert.deepEqual(nav.errores, []);
  });
});

describe('configuración: carpeta de respaldos', () => {
  let app;
  let nav;
  let carpeta;
  before(async () => {
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-respaldos-'));
    app = await iniciarApp();
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    rmSync(carpeta, { recursive: true, force: true });
  });

  it('guarda los respaldos en la carpeta que el administrador eligió', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-respaldo');
    const tarjeta = page.locator('#cfg-respaldo');
    const campo = tarjeta.getByLabel('Carpeta de respaldos (vacía: el navegador descarga cada respaldo)');
    await campo.fill(carpeta);
    await campo.blur();
    await aviso(page, 'Carpeta de respaldos guardada');

    await tarjeta.getByRole('button', { name: '📁 Crear Respaldo' }).click();
    await page.getByLabel('Nombre del archivo').fill('semanal');
    await page.getByRole('dialog', { name: 'Guardar archivo' }).getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Respaldo creado exitosamente');
    await page.getByTestId('respaldo-semanal.db').waitFor();
    assert.ok(existsSync(join(carpeta, 'semanal.db')));
    assert.ok(!existsSync(join(app.dataDir, 'generados', 'semanal.db')));

    // A folder inside the program's data folder is refused with what to do.
    await campo.fill(join(app.dataDir, 'generados'));
    await campo.blur();
    await aviso(page, 'Carpeta de respaldos guardada');
    await tarjeta.getByRole('button', { name: '📁 Crear Respaldo' }).click();
    await page.getByLabel('Nombre del archivo').fill('otra');
    await page.getByRole('dialog', { name: 'Guardar archivo' }).getByRole('button', { name: 'Guardar', exact: true }).click();
    await aviso(page, 'Error al crear respaldo: La carpeta de respaldos configurada está dentro de la carpeta de datos del programa.');
    assert.ok(!existsSync(join(app.dataDir, 'generados', 'otra.db')));
    assert.deepEqual(nav.errores, []);
  });
});
