// Where the wait for a large listing goes, measured in the browser against the
// real back end with 100,000 products and 50,000 customers: for each listing
// command, the request until its last byte, and the parse of its text; for
// each screen, from opening it to its list shown, with the page's busiest
// functions during that load (from the browser's own profiler). Not part of
// the test run; prints medians.
//
//   POS_BIN=build/zarquentovila-pos node e2e/bench/listados_rendimiento.mjs [--veces N] [--perfil]
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { abrirNavegador, entrarConPin, iniciarApp, ipc } from '../lib/app.mjs';

const { values } = parseArgs({
  options: {
    productos: { type: 'string', default: '100000' },
    clientes: { type: 'string', default: '50000' },
    veces: { type: 'string', default: '5' },
    perfil: { type: 'boolean', default: false },
  },
});
const PRODUCTOS = Number(values.productos);
const CLIENTES = Number(values.clientes);
const VECES = Number(values.veces);

function llenar(db) {
  execFileSync('sqlite3', [
    db,
    `BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO categorias (nombre, activo) SELECT 'Categoría ' || i, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTOS})
INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, categoria_id, precio_costo, precio_venta,
  iva_porcentaje, incluye_iva, stock_actual, stock_minimo, unidad_medida, es_servicio, activo)
SELECT 'P' || printf('%06d', i), '786' || printf('%010d', i),
  (CASE i % 7 WHEN 0 THEN 'Cerveza ' WHEN 1 THEN 'Arroz ' WHEN 2 THEN 'Azúcar ' WHEN 3 THEN 'Aceite '
   WHEN 4 THEN 'Jabón ' WHEN 5 THEN 'Leche ' ELSE 'Galletas ' END) || 'marca ' || (i % 997) || ' presentación ' || i,
  CASE WHEN i % 5 = 0 THEN 'importado' END, 1 + i % 40, 0.5 + (i % 300) / 100.0, 1 + (i % 500) / 100.0,
  15, 1, i % 60 - 5, 5, 'UND', 0, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CLIENTES})
INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, activo)
SELECT 'CEDULA', printf('17%08d', i), 'Cliente ' || i || ' Pérez', 'Calle ' || i, printf('09%08d', i),
  'cliente' || i || '@correo.ec', 1 FROM n;
COMMIT;`,
  ]);
}

const mediana = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// In the page: the command's request until its last byte, then the parse.
async function medirComando(page, key, comando) {
  return page.evaluate(
    async ({ key, comando }) => {
      const t0 = performance.now();
      const r = await fetch(`/ipc/${comando}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Pos-Key': key },
        body: '{}',
      });
      const texto = await r.text();
      const t1 = performance.now();
      const v = JSON.parse(texto);
      const t2 = performance.now();
      if (!v.ok) throw new Error(v.error);
      return { transferencia: t1 - t0, parse: t2 - t1, mb: texto.length / 1e6 };
    },
    { key, comando },
  );
}

// The functions that took the most of the page's time while `accion` ran.
async function perfilar(page, accion) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  await accion();
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const porNodo = new Map(profile.nodes.map((n) => [n.id, n]));
  const propio = new Map();
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const n = porNodo.get(id);
    const f = n.callFrame;
    const nombre = `${f.functionName || '(anónima)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    propio.set(nombre, (propio.get(nombre) ?? 0) + (dt[i] ?? 0) / 1000);
  });
  return [...propio.entries()].sort((a, b) => b[1] - a[1]).slice(0, 15);
}

const app = await iniciarApp();
const nav = await abrirNavegador();
try {
  llenar(join(app.dataDir, 'zarquentovila-pos.db'));
  const { page } = nav;
  await page.goto(app.url);
  await entrarConPin(page, '8526');
  await page.getByTestId('frame').waitFor();
  // The sale screen shows its grid with the cash register open.
  await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });

  for (const comando of ['listar_productos_catalogo', 'listar_clientes', 'listar_productos_tactil']) {
    const ms = [];
    for (let i = 0; i < VECES; i++) ms.push(await medirComando(page, app.key, comando));
    console.log(
      `${comando}: ${ms[0].mb.toFixed(1)} MB, hasta el último byte mediana ${mediana(ms.map((m) => m.transferencia)).toFixed(0)} ms, ` +
        `JSON.parse mediana ${mediana(ms.map((m) => m.parse)).toFixed(0)} ms`,
    );
  }

  const pantallas = [
    ['/productos', () => page.getByTestId('cuenta-productos').getByText('100 producto(s), hay más')],
    ['/clientes', () => page.getByTestId('cuenta-clientes').getByText(`${CLIENTES + 1} de ${CLIENTES + 1}`)],
    ['/pos', () => page.locator('.pv-tile').first()],
  ];
  for (const [ruta, listo] of pantallas) {
    const ms = [];
    let perfil = null;
    for (let i = 0; i < VECES; i++) {
      // A fresh page each time: a screen kept open would not load again.
      await page.goto(`${app.base}/`);
      await page.getByTestId('frame').waitFor();
      const cargar = async () => {
        const t0 = Date.now();
        await page.goto(`${app.base}${ruta}`);
        await listo().waitFor({ timeout: 180_000 });
        ms.push(Date.now() - t0);
      };
      if (values.perfil && i === 0) perfil = await perfilar(page, cargar);
      else await cargar();
    }
    console.log(`${ruta}: lista mostrada, mediana ${mediana(ms).toFixed(0)} ms (${ms.map((m) => m.toFixed(0)).join(', ')})`);
    if (perfil) for (const [f, t] of perfil) console.log(`    ${t.toFixed(0).padStart(7)} ms  ${f}`);
  }
} finally {
  await nav.cerrar();
  await app.detener();
}
