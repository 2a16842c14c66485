// Starts the real executable on a fresh data folder and drives it with
// Debian's Chromium through playwright-core.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  accessSync,
  constants,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  realpathSync,
  renameSync,
  rmSync,
  statSync,
  statfsSync,
  watch,
} from 'node:fs';
import { request as httpRequest } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { chromium } from 'playwright-core';

const aqui = dirname(fileURLToPath(import.meta.url));

// The shop's time zone for the tests' own dates too: a test that writes "five
// days ago" means the app's days, whatever zone the machine runs in.
process.env.TZ = 'America/Guayaquil';
export const RAIZ = resolve(aqui, '..', '..');
export const ARTEFACTOS = resolve(aqui, '..', 'artifacts');
export const POS_BIN = process.env.POS_BIN ?? join(RAIZ, 'build', 'zarquentovila-pos');
export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Nothing in a test may reach an outside service: every base address the
// page can make the back end call points at a closed local port.
const SIN_RED = 'http://127.0.0.1:9';

// Where the apps' data folders are made: in memory (/dev/shm) when the
// machine has one with room for the largest (the long export's 600,000
// movements), else the temporary folder. The app syncs every commit to disk:
// its first start, about 500 of them for the schema, took 4.1 s on a loaded
// two-core machine and 1.7 s in memory, and every test file starts one.
const CARPETA_DE_DATOS = (() => {
  try {
    accessSync('/dev/shm', constants.W_OK);
    const { bavail, bsize } = statfsSync('/dev/shm');
    if (bavail * bsize >= 2 * 1024 ** 3) return '/dev/shm';
  } catch {
    // No such folder, or not ours to write: the temporary folder.
  }
  return tmpdir();
})();

const ARCHIVOS_DB = ['zarquentovila-pos.db', 'zarquentovila-pos.db-wal'];

// Waits for the "UI: <url>" line of a started app and answers the url.
function esperarDireccion(proc, bin, salida) {
  return new Promise((res, rej) => {
    let buf = '';
    const t = setTimeout(() => rej(new Error(`la aplicación no mostró su dirección:\n${buf}\n${salida()}`)), 20_000);
    proc.stdout.on('data', (d) => {
      buf += d;
      const m = /^UI: (\S+)$/m.exec(buf);
      if (m) {
        clearTimeout(t);
        res(m[1]);
      }
    });
    proc.on('error', (e) => {
      clearTimeout(t);
      rej(new Error(`no se pudo iniciar ${bin}: ${e.message}`));
    });
    proc.on('exit', (code) => {
      clearTimeout(t);
      rej(new Error(`la aplicación terminó (${code}):\n${buf}\n${salida()}`));
    });
  });
}

// The database a first start of `bin` leaves, made once for every test file
// of a run: a new installation's first start builds the schema (about 500
// commits, 1.2 s of a core in memory on a loaded machine) and each test file
// starts one or more apps. Kept in a folder named after the executable's
// path, build and the shop's date, so a new build or a new day makes a new
// one, and an older one of the same executable is removed. Test files run
// side by side: each makes its own in a folder of its own and renames it into
// place; a file that finds one already there uses it.
async function plantillaDeDatos(bin) {
  const real = realpathSync(bin);
  const { size, mtimeMs } = statSync(real);
  const hoy = new Date().toLocaleDateString('en-CA');
  const huella = (texto) => createHash('sha256').update(texto).digest('hex').slice(0, 16);
  const prefijo = `pos-e2e-plantilla-${huella(real)}-`;
  const nombre = `${prefijo}${huella(`${size}:${mtimeMs}:${hoy}`)}`;
  const carpeta = join(CARPETA_DE_DATOS, nombre);
  if (existsSync(join(carpeta, ARCHIVOS_DB[0]))) return carpeta;
  const nueva = mkdtempSync(join(CARPETA_DE_DATOS, 'pos-e2e-plantilla-haciendo-'));
  const datos = join(nueva, 'datos');
  mkdirSync(datos);
  const proc = spawn(bin, ['--no-window', '--ui-port', '0', '--data-dir', datos], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, TZ: 'America/Guayaquil', POS_SIN_MDNS: '1' },
  });
  let salida = '';
  proc.stderr.on('data', (d) => (salida += d));
  try {
    await esperarDireccion(proc, bin, () => salida);
  } finally {
    if (proc.exitCode === null) {
      const fin = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGTERM');
      await fin;
    }
  }
  const lista = join(nueva, 'lista');
  mkdirSync(lista);
  for (const f of ARCHIVOS_DB) if (existsSync(join(datos, f))) copyFileSync(join(datos, f), join(lista, f));
  try {
    renameSync(lista, carpeta);
  } catch {
    // Another test file put its own in place first: the same first start.
  }
  rmSync(nueva, { recursive: true, force: true });
  for (const otra of readdirSync(CARPETA_DE_DATOS)) {
    if (otra.startsWith(prefijo) && otra !== nombre) rmSync(join(CARPETA_DE_DATOS, otra), { recursive: true, force: true });
  }
  return carpeta;
}

// Starts `zarquentovila-pos --no-window --ui-port 0 --data-dir <temp>` and
// waits for its "UI: <url>" line (standard output carries the key; the
// window gets it from a private launcher page). With `ventana` the app opens
// its window as a user's start does; `env` adds to the environment; `dataDir`
// starts it again on the folder of an earlier start (stopped with
// `detener({ conservarDatos: true })`). The data folder starts with the
// database a first start leaves (made once per run, see plantillaDeDatos),
// unless the start takes an option that only a first start reads
// (`--admin-pin`) or `env` changes more of the app's environment than the
// PATH (where it finds the programs it runs, a viewer or the signer, none of
// which a first start runs): then the app makes its own, as on a new
// installation.
// `uiPuerto` fixes the window's port (a till's is fixed, so its page keeps
// what it stored in the browser across the till's restarts); any free one by default.
export async function iniciarApp({ args = [], config = {}, bin = POS_BIN, ventana = false, env = {}, dataDir: previa, uiPuerto = 0 } = {}) {
  const cliente = args.includes('--client-of');
  // A client till signs nobody in on its own machine (its user signs in on
  // the server): its own settings are written first, by its administrator,
  // while it still works alone, as when the till is set up.
  if (cliente && !previa) {
    const sola = await iniciarApp({ config, bin, env });
    await sola.detener({ conservarDatos: true });
    return iniciarApp({ args, bin, ventana, env, dataDir: sola.dataDir, uiPuerto });
  }
  const dataDir = previa ?? mkdtempSync(join(CARPETA_DE_DATOS, 'pos-e2e-'));
  if (!previa && !args.includes('--admin-pin') && Object.keys(env).every((v) => v === 'PATH')) {
    const plantilla = await plantillaDeDatos(bin);
    for (const f of ARCHIVOS_DB) if (existsSync(join(plantilla, f))) copyFileSync(join(plantilla, f), join(dataDir, f));
  }
  const proc = spawn(bin, [...(ventana ? [] : ['--no-window']), '--ui-port', String(uiPuerto), '--data-dir', dataDir, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, TZ: 'America/Guayaquil', POS_SIN_MDNS: '1', ...env },
  });
  let salida = '';
  let stdout = '';
  proc.stderr.on('data', (d) => (salida += d));
  proc.stdout.on('data', (d) => (stdout += d));
  const url = await esperarDireccion(proc, bin, () => salida);
  const base = url.replace(/\/#.*$/, '');
  const key = /#k=([0-9a-f]+)/.exec(url)[1];
  const app = {
    url,
    base,
    key,
    dataDir,
    proc,
    salida: () => salida,
    stdout: () => stdout,
    async detener({ conservarDatos = false } = {}) {
      if (proc.exitCode === null) {
        const fin = new Promise((r) => proc.once('exit', r));
        proc.kill('SIGTERM');
        await Promise.race([fin, new Promise((r) => setTimeout(r, 3000))]);
        if (proc.exitCode === null) proc.kill('SIGKILL');
      }
      if (!conservarDatos) rmSync(dataDir, { recursive: true, force: true });
    },
  };
  if (!cliente) {
    await ipc(app, 'guardar_config', {
      configs: { email_service_url: SIN_RED, update_feed_url: SIN_RED, ...config },
    });
  }
  return app;
}

// One POST to the app, on a connection of its own: a kept-alive one left
// idle while the test's own synchronous step (a seed through sqlite3, a
// Python reader) held its event loop may have been closed by the app by then,
// and the call would fail on it. Answers the status and the body's text.
function enviarAlApp(url, headers, cuerpo) {
  return new Promise((res, rej) => {
    const pedido = httpRequest(url, { method: 'POST', headers, agent: false }, (r) => {
      const partes = [];
      r.on('data', (d) => partes.push(d));
      r.on('end', () => res({ status: r.statusCode, texto: Buffer.concat(partes).toString('utf8') }));
      r.on('error', rej);
    });
    pedido.on('error', rej);
    pedido.end(cuerpo);
  });
}

const jsonONulo = (texto) => {
  try {
    return JSON.parse(texto);
  } catch {
    return null;
  }
};

// One call to the command bridge from outside the page.
export async function ipcRaw(app, command, args = {}, headers = { 'X-Pos-Key': app.key }) {
  const { status, texto } = await enviarAlApp(`${app.base}/ipc/${command}`, { 'Content-Type': 'application/json', ...headers }, JSON.stringify(args));
  return { status, body: jsonONulo(texto) };
}

// Sends the file at `ruta` as the page sends a picked file; the name the
// upload was given, which the commands that read a file take.
export async function subirArchivo(app, ruta) {
  const { readFileSync } = await import('node:fs');
  const { basename } = await import('node:path');
  const { texto } = await enviarAlApp(
    `${app.base}/subir?nombre=${encodeURIComponent(basename(ruta))}`,
    { 'X-Pos-Key': app.key, 'Content-Type': 'application/octet-stream' },
    readFileSync(ruta),
  );
  const body = JSON.parse(texto);
  if (!body.ok) throw new Error(`subir: ${body.error}`);
  return body.data;
}

// The first administrator's PIN on a new installation.
const PIN_ADMIN_INICIAL = '8526';

// Setting a shop up from outside the page is the owner's work: a call that
// needs a signed-in user and finds nobody is made again as the first
// administrator, who signs out right after it, so the page still finds
// nobody signed in. Use ipcRaw to see the refusal itself.
export async function ipc(app, command, args = {}) {
  let { body } = await ipcRaw(app, command, args);
  if (body?.ok === false && body.tipo === 'sin_sesion') body = await comoAdministrador(app, command, args);
  if (!body?.ok) throw new Error(`${command}: ${body?.error}`);
  return body.data;
}

async function comoAdministrador(app, command, args) {
  const entrada = await ipcRaw(app, 'iniciar_sesion', { pin: PIN_ADMIN_INICIAL, password: null, usuarioId: null });
  if (!entrada.body?.ok) return entrada.body;
  try {
    return (await ipcRaw(app, command, args)).body;
  } finally {
    await ipcRaw(app, 'cerrar_sesion');
  }
}

// The features playwright-core (1.66) turns off in every browser it starts.
// Chromium keeps only the last --disable-features it is given, so the tests'
// own list must name these again.
const FUNCIONES_APAGADAS_PLAYWRIGHT = [
  'AvoidUnnecessaryBeforeUnloadCheckSync',
  'DestroyProfileOnBrowserClose',
  'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable',
  'LensOverlay',
  'MediaRouter',
  'PaintHolding',
  'SuppressFullscreenFromUnfocusedView',
  'ThirdPartyStoragePartitioning',
  'AvoidCorsURLLoaderRestartOnRedirect',
  'TcpPortRandomizationWin',
  'OptimizationHints',
  'NetworkTimeServiceQuerying',
  'AimEnabled',
  'PreconnectToSearch',
  'msForceBrowserSignIn',
  'msEdgeUpdateLaunchServicesPreferredVersion',
];

// The switches every browser of the tests starts with. Each context is a
// window of its own, and a window of this Chromium loads two pages of its
// own address bar's suggestions, a renderer each, that no test sees: they
// cost as much as the test's own page (a context opened, loaded and closed:
// 1.4 s of a core with them, 0.8 s without).
export const ARGUMENTOS_CHROMIUM = [
  '--headless',
  // Chromium does not start as root without it; anyone else keeps the sandbox.
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  `--disable-features=${[...FUNCIONES_APAGADAS_PLAYWRIGHT, 'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup'].join(',')}`,
];

// The address of the browser one whole run shares (scripts/test starts it
// with lib/navegador_compartido.mjs): starting Chromium, 1.5 s of a core and
// about a second on a loaded two-core machine, is then paid once instead of
// once per test file. Without it each test file starts its own.
const NAVEGADOR_COMPARTIDO = process.env.POS_E2E_NAVEGADOR;

// `zonaHoraria` runs the browser in another time zone than the app's (a
// terminal's clock that is not the shop's). Each call has a context of its
// own, so its storage and cookies are its own as with a browser of its own.
export async function abrirNavegador({ zonaHoraria = 'America/Guayaquil' } = {}) {
  const opciones = {
    viewport: { width: 1280, height: 720 },
    locale: 'es-EC',
    // The page and the app run on one machine: the page's "today" is the
    // app's, whatever the time zone of the machine running the tests.
    timezoneId: zonaHoraria,
  };
  let contexto;
  let terminar;
  if (NAVEGADOR_COMPARTIDO) {
    const navegador = await chromium.connect(NAVEGADOR_COMPARTIDO);
    contexto = await navegador.newContext(opciones);
    terminar = () => navegador.close();
  } else {
    const perfil = mkdtempSync(join(tmpdir(), 'pos-e2e-chromium-'));
    contexto = await chromium.launchPersistentContext(perfil, {
      executablePath: CHROMIUM,
      headless: true,
      ...opciones,
      args: ARGUMENTOS_CHROMIUM,
    });
    terminar = () => rmSync(perfil, { recursive: true, force: true });
  }
  await contexto.addInitScript(registrarAvisos);
  const page = contexto.pages()[0] ?? (await contexto.newPage());
  const errores = [];
  page.on('pageerror', (e) => errores.push(e));
  return {
    contexto,
    page,
    errores,
    async cerrar() {
      // A test's listener still running when its pages close (one that asks
      // for a finished request's response) would fail after the test ended:
      // its pages stop listening first, and what such a listener throws once
      // they are gone is dropped.
      for (const p of contexto.pages()) await p.removeAllListeners(undefined, { behavior: 'ignoreErrors' });
      await contexto.close();
      await terminar();
    },
  };
}

// Run in every page before its own scripts: keeps the text of each
// notification as it comes (window.__avisos, in order), so that a test that
// waits for one after a slow step of its own (reading a file it saved) finds
// it even when its four seconds on screen have passed.
function registrarAvisos() {
  const avisos = { carga: Math.random(), lista: [] };
  Object.defineProperty(window, '__avisos', { value: avisos });
  const anotar = (el) => {
    if (el.nodeType !== 1) return;
    for (const t of [el, ...el.querySelectorAll('[data-testid="toast"]')]) {
      if (t.getAttribute?.('data-testid') !== 'toast' || t.hasAttribute('data-aviso')) continue;
      t.setAttribute('data-aviso', String(avisos.lista.length));
      avisos.lista.push({ texto: t.textContent ?? '', tomado: false });
    }
  };
  const observar = () => {
    new MutationObserver((cambios) => {
      for (const c of cambios) for (const n of c.addedNodes) anotar(n);
    }).observe(document.documentElement, { childList: true, subtree: true });
  };
  if (document.documentElement) observar();
  else document.addEventListener('readystatechange', observar, { once: true });
}

// Where each page's earlier wait for a notification left off: a later wait
// takes only notifications that came after it, or are still on screen.
const avisosTomados = new WeakMap();

// Waits for a notification whose text holds `texto` (a string, compared as
// the page's text: blanks collapsed and regardless of case) or matches it (a
// RegExp): one on screen, or one that came since this page's previous wait
// and left already. With `nuevo`, only one that no earlier wait took (an older
// one with the same text may still be on screen). Answers its text.
export async function esperarAviso(page, texto, { nuevo = false, timeout } = {}) {
  const previo = avisosTomados.get(page);
  const patron = texto instanceof RegExp ? { fuente: texto.source, banderas: texto.flags } : { texto: String(texto) };
  const manija = await page.waitForFunction(
    ({ patron, previo, nuevo }) => {
      const avisos = window.__avisos;
      if (!avisos) return null;
      const limpio = (t) => t.replace(/\s+/g, ' ').trim();
      const coincide = patron.texto !== undefined
        ? (t) => limpio(t).toLowerCase().includes(limpio(patron.texto).toLowerCase())
        : (t) => new RegExp(patron.fuente, patron.banderas).test(limpio(t));
      const desde = previo?.carga === avisos.carga ? previo.hasta : 0;
      const enPantalla = new Set(
        [...document.querySelectorAll('[data-testid="toast"][data-aviso]')].map((el) => Number(el.getAttribute('data-aviso'))),
      );
      const i = avisos.lista.findIndex(
        (a, n) => (nuevo ? !a.tomado : enPantalla.has(n) || n >= desde) && coincide(a.texto),
      );
      if (i < 0) return null;
      avisos.lista[i].tomado = true;
      return { carga: avisos.carga, hasta: Math.max(desde, i + 1), texto: avisos.lista[i].texto };
    },
    { patron, previo, nuevo },
    // Read ten times a second rather than at every frame: a frame asked for
    // keeps the page drawing while it waits.
    { polling: 100, timeout },
  );
  const { carga, hasta, texto: leido } = await manija.jsonValue();
  avisosTomados.set(page, { carga, hasta });
  return leido;
}

// The bytes of a file the page downloaded, or its text in `codificacion`
// (read through the browser's connection, which a shared browser's
// downloads need: they have no path on this machine).
export async function leerDescarga(descarga, codificacion = 'utf8') {
  const partes = [];
  for await (const parte of await descarga.createReadStream()) partes.push(parte);
  const bytes = Buffer.concat(partes);
  return codificacion ? bytes.toString(codificacion) : bytes;
}

// A screenshot of the page once it stands still (a dialog that slides in is
// taken where it stops, not half way).
export async function captura(page, nombre) {
  mkdirSync(ARTEFACTOS, { recursive: true });
  await esperarQuieta(page);
  await page.screenshot({ path: join(ARTEFACTOS, `${nombre}.png`) });
}

// Closes the notifications on screen and takes a screenshot.
export async function capturaLimpia(page, nombre) {
  await page.evaluate(() => document.querySelectorAll('.toast-cerrar').forEach((b) => b.click()));
  await page.locator('[data-testid="toast"]').first().waitFor({ state: 'detached' });
  await captura(page, nombre);
}

// Waits until the page stands still: no animation or transition of a set
// length is running (a spinner's endless turn does not count), and two frames
// have been drawn since, so what a frame sets off (a resize observer that
// scrolls, an effect that follows a render) has run too.
export async function esperarQuieta(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity),
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Records the commands the page sends to its back end from now on, by name
// and in order: a step that must not write anything is seen not to ask.
export function comandosEnviados(page) {
  const enviados = [];
  page.on('request', (r) => {
    const m = /^\/ipc\/([^/]+)$/.exec(new URL(r.url()).pathname);
    if (m) enviados.push(m[1]);
  });
  return enviados;
}

// Types a PIN on the sign-in keypad and presses OK.
export async function entrarConPin(page, pin) {
  for (const d of pin) await page.getByRole('button', { name: d, exact: true }).click();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
}

// Opens a client till's page with its link to the server checked every
// 300 ms (a server started again is seen at once) and signs in there with
// `pin`, on the server, as the till. A call keeps the usual wait for its
// reply: a stopped server refuses at once, and a loaded machine may take
// seconds to answer, which must not count as a server away. A test that
// holds its server still (SIGSTOP) sets a shorter wait itself.
export async function entrarEnLaCajaDeRed(page, cliente, pin) {
  await page.goto(cliente.url);
  await page.evaluate(() => {
    localStorage.setItem('pos.pingMs', '300');
    localStorage.removeItem('pos.timeoutRemotoMs');
  });
  // A reload, so that the page starts again with that pace (going to the
  // same address again would only move to its fragment).
  await page.reload();
  await entrarConPin(page, pin);
  await page.getByTestId('frame').waitFor();
}

// Asserts that `leer()` comes to answer `esperado` (deep equality): a screen
// updates after the event that changed it, not with it, and a loaded machine
// (tests run side by side) may take a while. Reads again as soon as a reading
// is in (one to the page or the app is a round trip), letting the test's own
// events in between; gives up after `ms`, by default the 30 s the page's own
// waits are given: a bound for a machine that is slow, not a time the screen
// is allowed.
export async function esperarIgual(leer, esperado, { ms = 30_000 } = {}) {
  const fin = Date.now() + ms;
  let valor = await leer();
  while (!isDeepStrictEqual(valor, esperado) && Date.now() < fin) {
    await new Promise(setImmediate);
    valor = await leer();
  }
  assert.deepEqual(valor, esperado);
}

// Waits until `cond()` holds, trying it again each time one of `fuentes`
// ([emitter, event] pairs: the app's output, a folder being watched, a stream
// the test reads) reports something. Answers whether it came to hold within
// `ms` (30 s by default, as esperarIgual); the caller asserts, with what it
// knows of the failure.
export function esperarQue(cond, fuentes, { ms = 30_000 } = {}) {
  return new Promise((res, rej) => {
    const terminar = (fin) => {
      clearTimeout(plazo);
      for (const [emisor, evento] of fuentes) emisor.off(evento, probar);
      fin();
    };
    const probar = () => {
      try {
        if (cond()) terminar(() => res(true));
      } catch (e) {
        terminar(() => rej(e));
      }
    };
    const plazo = setTimeout(() => terminar(() => res(false)), ms);
    for (const [emisor, evento] of fuentes) emisor.on(evento, probar);
    probar();
  });
}

// Waits until `cond()` holds, trying it whenever something in `carpeta`
// changes (files another process writes there); answers whether it did.
export async function esperarEnCarpeta(carpeta, cond, opciones) {
  const vigia = watch(carpeta);
  try {
    return await esperarQue(cond, [[vigia, 'change']], opciones);
  } finally {
    vigia.close();
  }
}

// A port nobody holds now.
export function puertoLibre() {
  return new Promise((res) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

// Rewrites the replies the page gets for `comando` from now on: `cambiar`
// takes the command's answer and gives the one the page sees. A screen that
// must follow a flag of the reply is seen to follow it even where the
// record's other columns say otherwise.
export async function cambiarRespuesta(page, comando, cambiar) {
  await page.route(`**/ipc/${comando}`, async (route) => {
    const r = await route.fetch();
    const cuerpo = await r.json();
    if (cuerpo.ok) cuerpo.data = cambiar(cuerpo.data);
    await route.fulfill({ response: r, json: cuerpo });
  });
}
