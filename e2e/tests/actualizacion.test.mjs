// The update prompt against a fake administration service: a release signed
// with another key is refused and nothing is installed; a properly signed one
// replaces the executable and the application starts again. The executable
// under test is a copy, so that no test can ever replace the build.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin, esperarQue, iniciarApp, POS_BIN } from '../lib/app.mjs';

const PLATAFORMA = process.arch === 'arm64' ? 'linux-aarch64' : 'linux-x86_64';

function minisign(...args) {
  const r = spawnSync('minisign', args, { encoding: 'utf8' });
  assert.equal(r.status, 0, `minisign ${args.join(' ')}: ${r.stderr}`);
}

// A key pair and a signer made with Debian's minisign.
function claves(dir, nombre) {
  const pub = join(dir, `${nombre}.pub`);
  const sec = join(dir, `${nombre}.key`);
  minisign('-G', '-f', '-W', '-p', pub, '-s', sec);
  return {
    publica: readFileSync(pub, 'utf8'),
    firmar(archivo) {
      minisign('-S', '-s', sec, '-m', archivo, '-x', `${archivo}.${nombre}.minisig`);
      return Buffer.from(readFileSync(`${archivo}.${nombre}.minisig`, 'utf8')).toString('base64');
    },
  };
}

async function servicioFalso() {
  const estado = { manifiesto: null, archivo: null };
  const srv = createServer((req, res) => {
    if (req.url.startsWith('/api/public/update-manifest') && estado.manifiesto) {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(estado.manifiesto));
    } else if (req.url === '/files/zarquentovila-pos' && estado.archivo) {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': estado.archivo.length });
      res.end(estado.archivo);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => srv.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${srv.address().port}`;
  return { url, estado, cerrar: () => new Promise((r) => (srv.closeAllConnections(), srv.close(r))) };
}

function manifiesto(url, version, firma) {
  return {
    version,
    notes: `Cambios de ${version}`,
    pub_date: '2026-01-01T00:00:00Z',
    platforms: { [PLATAFORMA]: { url: `${url}/files/zarquentovila-pos`, signature: firma } },
  };
}

describe('actualización desde el aviso del marco', () => {
  let dir;
  let servicio;
  let propia;
  let ajena;
  let apps = [];
  let navs = [];
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'pos-e2e-upd-'));
    servicio = await servicioFalso();
    propia = claves(dir, 'propia');
    ajena = claves(dir, 'ajena');
  });
  after(async () => {
    for (const n of navs) await n.cerrar();
    for (const a of apps) await a.detener();
    await servicio?.cerrar();
    rmSync(dir, { recursive: true, force: true });
  });

  async function arrancar(nombre) {
    const bin = join(dir, nombre);
    copyFileSync(POS_BIN, bin);
    const app = await iniciarApp({
      bin,
      config: { email_service_url: servicio.url, update_pubkey: propia.publica },
    });
    apps.push(app);
    const nav = await abrirNavegador();
    navs.push(nav);
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, '8526');
    await nav.page.getByTestId('frame').waitFor();
    return { app, bin, page: nav.page };
  }

  it('rechaza una entrega firmada con otra clave y no toca el ejecutable', async () => {
    const bin = join(dir, 'copia-a');
    const archivo = join(dir, 'release-a');
    copyFileSync(POS_BIN, archivo);
    servicio.estado.archivo = readFileSync(archivo);
    servicio.estado.manifiesto = manifiesto(servicio.url, '2.7.0', ajena.firmar(archivo));

    const { page } = await arrancar('copia-a');
    // Found at start-up on the stable channel: installed at once, and refused.
    await page.getByText('⚠ Error al actualizar: La actualización está firmada con otra clave').waitFor({ timeout: 20_000 });
    await captura(page, 'actualizacion-rechazada');
    assert.ok(readFileSync(bin).equals(readFileSync(POS_BIN)));

    // Asked for by the user, an update is offered and goes through the checklist first.
    servicio.estado.manifiesto = manifiesto(servicio.url, '2.8.0', ajena.firmar(archivo));
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('zarquentovila:verificar-update')));
    await page.getByText('Nueva versión 2.8.0 disponible').waitFor();
    await captura(page, 'actualizacion-disponible');
    await page.getByRole('button', { name: '⬆ Actualizar ahora' }).click();
    const dialogo = page.getByRole('dialog');
    await dialogo.getByText('⚠ Antes de actualizar a v2.8.0').waitFor();
    const casillas = dialogo.getByRole('checkbox');
    await casillas.nth(0).check();
    await casillas.nth(2).check();
    const iniciar = dialogo.getByRole('button', { name: 'Marque las 3 casillas (2/3)' });
    assert.equal(await iniciar.isDisabled(), true);
    await captura(page, 'actualizacion-lista');
    await casillas.nth(1).check();
    await dialogo.getByRole('button', { name: '✓ Comenzar instalación' }).click();
    await page.getByText('⚠ Error al actualizar: La actualización está firmada con otra clave').waitFor();
    assert.ok(readFileSync(bin).equals(readFileSync(POS_BIN)));

    // A check the user asks for with nothing newer says so.
    servicio.estado.manifiesto = manifiesto(servicio.url, '2.6.33', propia.firmar(archivo));
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('zarquentovila:verificar-update')));
    await page.getByText('✓ Tiene la última versión.').waitFor();
  });

  it('instala una entrega bien firmada y reinicia la aplicación', async () => {
    const archivo = join(dir, 'release-b');
    copyFileSync(POS_BIN, archivo);
    servicio.estado.archivo = readFileSync(archivo);
    servicio.estado.manifiesto = manifiesto(servicio.url, '2.7.0', propia.firmar(archivo));

    const { app, page } = await arrancar('copia-b');
    await page.getByText('✓ Actualización instalada. Reiniciando...').waitFor({ timeout: 20_000 });
    // The same process starts the installed executable again and shows a new address.
    const reiniciada = await esperarQue(() => (app.stdout().match(/^UI: /gm) ?? []).length >= 2, [[app.proc.stdout, 'data']], { ms: 20_000 });
    assert.ok(reiniciada, `no se reinició:\n${app.stdout()}\n${app.salida()}`);
    assert.equal(app.proc.exitCode, null);
    const nueva = /^UI: (\S+)$/gm.exec(app.stdout().split('\n').filter((l) => l.startsWith('UI: ')).pop())[1];
    assert.equal((await fetch(nueva.replace(/\/#.*$/, '/'))).status, 200);
  });
});
