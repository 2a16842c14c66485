// How long a person waits between typing in the search box and seeing the
// filtered list, on a shop with 100,000 products and 50,000 customers.
// Not part of the test run; run it by hand after a build:
//   node bench/filtro_catalogo.mjs [path/to/zarquentovila-pos]
// It fills a fresh database with sqlite3, opens the real executable in
// Chromium and times each keystroke from the input event to the first frame
// painted with the new count, then the scroll of the virtualised list.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { abrirNavegador, entrarConPin, iniciarApp } from '../e2e/lib/app.mjs';

const PRODUCTOS = 100_000;
const CLIENTES = 50_000;
const bin = process.argv[2];

function llenar(db) {
  execFileSync(
    'sqlite3',
    [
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
    ],
    { stdio: 'inherit' },
  );
}

// In the page: types `texto` into `selector` one character at a time and
// times each character until a frame shows the count text changed.
async function medirTecleo(page, selector, contador, texto) {
  return page.evaluate(
    async ({ selector, contador, texto }) => {
      const input = document.querySelector(selector);
      const cuenta = document.querySelector(contador);
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      const tiempos = [];
      set.call(input, '');
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await frame();
      await frame();
      for (let i = 1; i <= texto.length; i++) {
        const t0 = performance.now();
        set.call(input, texto.slice(0, i));
        input.dispatchEvent(new Event('input', { bubbles: true }));
        // The count carries the text its list was filtered with: wait until it
        // is this one, then for the frame that paints it.
        while (cuenta.dataset.filtro !== texto.slice(0, i)) await new Promise((r) => setTimeout(r, 0));
        await frame();
        tiempos.push({ texto: texto.slice(0, i), ms: performance.now() - t0, cuenta: cuenta.textContent });
      }
      return tiempos;
    },
    { selector, contador, texto },
  );
}

async function medirScroll(page, cuerpo) {
  return page.evaluate(async (cuerpo) => {
    const el = document.querySelector(cuerpo);
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const tiempos = [];
    for (let k = 1; k <= 20; k++) {
      const t0 = performance.now();
      el.scrollTop = (el.scrollHeight * k) / 21;
      el.dispatchEvent(new Event('scroll'));
      await frame();
      await frame();
      tiempos.push(performance.now() - t0);
    }
    return tiempos;
  }, cuerpo);
}

function resumen(nombre, tiempos) {
  const ms = tiempos.map((t) => t.ms).sort((a, b) => a - b);
  const p = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  console.log(`${nombre}: ${ms.length} pulsaciones, mediana ${p(0.5).toFixed(1)} ms, p90 ${p(0.9).toFixed(1)} ms, máx ${ms[ms.length - 1].toFixed(1)} ms`);
  for (const t of tiempos) console.log(`  "${t.texto}" → ${t.ms.toFixed(1)} ms (${t.cuenta})`);
}

const app = await iniciarApp(bin ? { bin } : {});
const nav = await abrirNavegador();
try {
  llenar(join(app.dataDir, 'zarquentovila-pos.db'));
  const { page } = nav;
  await page.goto(app.url);
  await entrarConPin(page, '8526');
  await page.getByTestId('frame').waitFor();

  let t0 = Date.now();
  await page.goto(`${app.base}/productos`);
  await page.getByTestId('cuenta-productos').getByText(`${PRODUCTOS} de ${PRODUCTOS} producto(s)`).waitFor({ timeout: 120_000 });
  console.log(`Productos: lista de ${PRODUCTOS} cargada en ${Date.now() - t0} ms`);
  for (const palabra of ['cerveza marca 12', '786000004', 'importado']) {
    resumen(`Productos "${palabra}"`, await medirTecleo(page, '[data-panel="/productos"] input[aria-label="Filtrar productos"]', '[data-panel="/productos"] [data-testid="cuenta-productos"]', palabra));
  }
  await page.locator('[data-panel="/productos"] input[aria-label="Filtrar productos"]').fill('');
  await page.getByTestId('cuenta-productos').getByText(`${PRODUCTOS} de`).waitFor();
  const sp = (await medirScroll(page, '[data-panel="/productos"] .tv-cuerpo')).sort((a, b) => a - b);
  console.log(`Productos: salto de scroll a otra zona de la lista, mediana ${sp[10].toFixed(1)} ms, máx ${sp[19].toFixed(1)} ms`);

  t0 = Date.now();
  await page.goto(`${app.base}/clientes`);
  await page.getByTestId('cuenta-clientes').getByText(`${CLIENTES + 1} de ${CLIENTES + 1}`).waitFor({ timeout: 120_000 });
  console.log(`Clientes: lista de ${CLIENTES + 1} cargada en ${Date.now() - t0} ms`);
  for (const palabra of ['cliente 4321', '1700012', 'pérez']) {
    resumen(`Clientes "${palabra}"`, await medirTecleo(page, '[data-panel="/clientes"] input[aria-label="Buscar clientes"]', '[data-panel="/clientes"] [data-testid="cuenta-clientes"]', palabra));
  }
} finally {
  await nav.cerrar();
  await app.detener();
}
