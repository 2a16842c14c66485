// How long the cashier waits, measured in the browser against the real back
// end with 100,000 products: from the scanner's Enter to the line on screen,
// and from the pay key to the completed sale and to the ticket PDF. Not part
// of the test run; prints medians.
//
//   POS_BIN=build/zarquentovila-pos node e2e/bench/venta_rendimiento.mjs [--productos N] [--escaneos N] [--ventas N]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { abrirNavegador, ipc, POS_BIN } from '../lib/app.mjs';
import { visorFalso } from '../lib/punto_venta.mjs';

const { values } = parseArgs({
  options: {
    productos: { type: 'string', default: '100000' },
    escaneos: { type: 'string', default: '40' },
    ventas: { type: 'string', default: '25' },
  },
});
const N = Number(values.productos);

async function arrancar(dataDir, env) {
  const proc = spawn(POS_BIN, ['--no-window', '--ui-port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, TZ: 'America/Guayaquil', ...env },
  });
  const url = await new Promise((res, rej) => {
    let buf = '';
    proc.stdout.on('data', (d) => {
      buf += d;
      const m = /^UI: (\S+)$/m.exec(buf);
      if (m) res(m[1]);
    });
    proc.on('exit', (c) => rej(new Error(`terminó (${c})`)));
  });
  return {
    url,
    base: url.replace(/\/#.*$/, ''),
    key: /#k=([0-9a-f]+)/.exec(url)[1],
    proc,
    async detener() {
      if (proc.exitCode !== null) return;
      const fin = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGTERM');
      await Promise.race([fin, new Promise((r) => setTimeout(r, 3000))]);
      if (proc.exitCode === null) {
        proc.kill('SIGKILL');
        await fin;
      }
    },
  };
}

const mediana = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const resumen = (xs) => `mediana ${mediana(xs).toFixed(1)} ms · p90 ${[...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.9)].toFixed(1)} ms · n=${xs.length}`;

const dataDir = mkdtempSync(join(tmpdir(), 'pos-bench-venta-'));
const visor = visorFalso();
try {
  // The schema comes from the application's own start; the catalogue is then
  // written in one statement, and the next start reads it like any shop's.
  let app = await arrancar(dataDir, visor.env);
  const ruta = await ipc(app, 'obtener_ruta_db');
  await app.detener();
  const t0 = Date.now();
  execFileSync('sqlite3', [
    ruta,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${N})
     INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, precio_costo, precio_venta, iva_porcentaje,
                            incluye_iva, stock_actual, stock_minimo, unidad_medida, es_servicio, activo)
     SELECT printf('P%06d', i), printf('786%010d', i), printf('PRODUCTO %06d', i), 'Artículo de prueba ' || i,
            0.5, 1 + (i % 40) * 0.25, CASE WHEN i % 3 = 0 THEN 0 ELSE 15 END, 1, 100000, 0, 'UND', 0, 1 FROM n;`,
  ]);
  console.log(`${N} productos escritos en ${Date.now() - t0} ms`);

  app = await arrancar(dataDir, visor.env);
  await ipc(app, 'guardar_config', { configs: { auto_imprimir: '1', ticket_usar_pdf: '1', email_service_url: 'http://127.0.0.1:9', update_feed_url: 'http://127.0.0.1:9' } });
  await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
  await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });

  const nav = await abrirNavegador();
  const { page } = nav;
  // Marks in the page: the moment of each Enter / F9 keydown, the moment the
  // cart's item count or the completion view changes, and when each command's
  // answer arrives.
  await page.addInitScript(() => {
    const m = (window.__marcas = { teclas: [], items: [], completadas: [], respuestas: [] });
    window.addEventListener('keydown', (e) => m.teclas.push([e.key, performance.now()]), { capture: true });
    const f = window.fetch.bind(window);
    window.fetch = async (url, init) => {
      const r = await f(url, init);
      m.respuestas.push([String(url), performance.now()]);
      return r;
    };
    new MutationObserver(() => {
      const items = document.querySelector('[data-testid="items"]')?.textContent ?? '';
      if (items !== m.ultimo) {
        m.ultimo = items;
        m.items.push([items, performance.now()]);
      }
      const c = document.querySelector('[data-testid="venta-completada"]') !== null;
      if (c !== m.comp) {
        m.comp = c;
        if (c) m.completadas.push(performance.now());
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const tCarga = Date.now();
  // The session opened above is the page's too.
  await page.goto(app.url);
  await page.getByTestId('frame').waitFor();
  await page.goto(`${app.base}/pos`);
  const campo = page.getByPlaceholder('Buscar producto... (Ctrl+B)');
  await campo.waitFor();
  await page.locator('.pv-tile').first().waitFor({ timeout: 60_000 });
  console.log(`pantalla de venta con la cuadrícula: ${Date.now() - tCarga} ms`);

  const marcas = () => page.evaluate(() => window.__marcas);
  const escaneos = [];
  const hastaBusqueda = [];
  const hastaUltimaRespuesta = [];
  const llamadas = [];
  const cobros = [];
  const tickets = [];
  const nEsc = Number(values.escaneos);
  const nVentas = Number(values.ventas);
  let k = 0;
  const codigo = () => `786${String(1 + ((k++ * 7919) % N)).padStart(10, '0')}`;

  // Scans: each a different product in a cart that grows.
  for (let i = 0; i < nEsc; i++) {
    const antes = (await marcas()).items.length;
    await campo.focus();
    await page.keyboard.type(codigo(), { delay: 2 });
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.__marcas.items.length > n, antes);
    const mk = await marcas();
    const enter = mk.teclas.filter(([t]) => t === 'Enter').at(-1)[1];
    escaneos.push(mk.items.at(-1)[1] - enter);
    // Where the scan's time went: the answers that came between the Enter and the line.
    const tras = mk.respuestas.filter(([, t]) => t > enter && t <= mk.items.at(-1)[1]);
    const busqueda = tras.find(([u]) => u.includes('/ipc/buscar_productos'));
    if (busqueda) hastaBusqueda.push(busqueda[1] - enter);
    if (tras.length) hastaUltimaRespuesta.push(tras.at(-1)[1] - enter);
    llamadas.push(tras.length);
    if (process.env.DETALLE)
      console.error(`escaneo ${i}: ${escaneos.at(-1).toFixed(1)} ms; ${tras.map(([u, t]) => `${u.split('/').pop()} +${(t - enter).toFixed(1)}`).join(', ')}`);
    await page.waitForTimeout(30);
  }
  await page.keyboard.press('F10');
  await page.waitForTimeout(120);

  // Sales: one line each, F9 with the exact amount, the ticket PDF opened.
  for (let i = 0; i < nVentas; i++) {
    await campo.waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-action') === 'busqueda');
    await page.keyboard.type(codigo(), { delay: 2 });
    await page.keyboard.press('Enter');
    await page.getByTestId('linea').first().waitFor();
    const nResp = (await marcas()).respuestas.length;
    await page.keyboard.press('F9');
    await page.getByTestId('venta-completada').waitFor();
    await page.waitForFunction((n) => window.__marcas.respuestas.slice(n).some(([u]) => u.includes('/ipc/imprimir_ticket_pdf')), nResp);
    const mk = await marcas();
    const f9 = mk.teclas.filter(([t]) => t === 'F9').at(-1)[1];
    cobros.push(mk.completadas.at(-1) - f9);
    tickets.push(mk.respuestas.slice(nResp).find(([u]) => u.includes('/ipc/imprimir_ticket_pdf'))[1] - f9);
    if (process.env.DETALLE) console.error(`venta ${i}: ${cobros.at(-1).toFixed(1)} ms, ticket ${tickets.at(-1).toFixed(1)} ms`);
    await page.keyboard.press('F10');
    await page.waitForTimeout(120);
  }

  console.log(`escaneo (Enter → línea en pantalla): ${resumen(escaneos)}`);
  if (hastaBusqueda.length) console.log(`  Enter → respuesta de la búsqueda: ${resumen(hastaBusqueda)}`);
  if (hastaUltimaRespuesta.length) console.log(`  Enter → última respuesta antes de la línea: ${resumen(hastaUltimaRespuesta)}`);
  console.log(`  llamadas por escaneo: mediana ${mediana(llamadas)}`);
  console.log(`cobro (F9 → venta completada en pantalla): ${resumen(cobros)}`);
  console.log(`cobro (F9 → ticket PDF escrito y abierto): ${resumen(tickets)}`);
  console.log(`tickets abiertos por el visor: ${visor.abiertos().length}`);
  await nav.cerrar();
  await app.detener();
} finally {
  visor.borrar();
  rmSync(dataDir, { recursive: true, force: true });
}
