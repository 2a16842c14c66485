// The window: opened through a private launcher page, so that the key never
// stands on a command line, which every user of the computer can read.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, esperarEnCarpeta, iniciarApp } from '../lib/app.mjs';

async function esperarArchivo(ruta) {
  assert.ok(await esperarEnCarpeta(dirname(ruta), () => existsSync(ruta)), `no apareció ${ruta}`);
  return readFileSync(ruta, 'utf8');
}

describe('ventana de la aplicación', () => {
  let dir;
  let app;
  let nav;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'pos-e2e-ventana-'));
    mkdirSync(join(dir, 'bin'));
    // Stands in for the desktop's browser: notes its process and arguments, then waits.
    const navegador = join(dir, 'bin', 'chromium');
    writeFileSync(
      navegador,
      '#!/bin/sh\n' +
        'printf \'%s\\n\' "$@" > "$POS_PRUEBA_DIR/args"\n' +
        'echo $$ > "$POS_PRUEBA_DIR/pid.tmp" && mv "$POS_PRUEBA_DIR/pid.tmp" "$POS_PRUEBA_DIR/pid"\n' +
        'while [ -d "$POS_PRUEBA_DIR" ] && [ ! -e "$POS_PRUEBA_DIR/fin" ]; do sleep 0.1; done\n',
    );
    chmodSync(navegador, 0o755);
    app = await iniciarApp({
      ventana: true,
      env: {
        PATH: `${join(dir, 'bin')}:${process.env.PATH}`,
        HOME: join(dir, 'home'),
        XDG_DATA_HOME: join(dir, 'home', 'share'),
        POS_PRUEBA_DIR: dir,
      },
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    if (dir) writeFileSync(join(dir, 'fin'), '');
    await nav?.cerrar();
    await app?.detener();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('la línea de órdenes del navegador no lleva la clave, y la página de entrada sí la entrega', async () => {
    const pid = (await esperarArchivo(join(dir, 'pid'))).trim();
    const linea = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    assert.ok(!linea.includes(app.key), linea);
    const m = /--app=(file:\S+)/.exec(readFileSync(join(dir, 'args'), 'utf8'));
    assert.ok(m, 'el navegador no recibió la página de entrada');
    const lanzador = m[1];
    assert.equal(fileURLToPath(lanzador), join(app.dataDir, 'abrir-ventana.html'));
    assert.equal(statSync(fileURLToPath(lanzador)).mode & 0o777, 0o600);

    // A real browser that opens the launcher lands on the application with
    // its key, and the key leaves the address bar.
    const { page } = nav;
    await page.goto(lanzador);
    await page.waitForURL((u) => u.href.startsWith(app.base));
    await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
    assert.equal(new URL(page.url()).hash, '');
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    assert.equal(await page.getByTestId('usuario-nombre').textContent(), 'ADMINISTRADOR');
    assert.deepEqual(nav.errores, []);
  });
});
