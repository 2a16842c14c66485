// The backup card: a copy is made with the save dialog and listed; restoring
// one asks first, keeps a safety copy, and the application starts again on
// the restored data.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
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
    assert.ok(existsSync(join(app.dataDir, 'respaldos', 'antes-del-cambio.db')));
    assert.deepEqual(nav.errores, []);
  });
});
