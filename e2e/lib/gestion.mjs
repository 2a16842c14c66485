// Helpers of the back-office browser tests: signing in, going to a screen,
// reading notices, and small files the tests upload.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { entrarConPin, esperarAviso, esperarIgual, ipc } from './app.mjs';

// A 2×2 PNG picture.
export const PNG_2X2 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==',
  'base64',
);

export function carpetaTemporal(prefijo = 'pos-e2e-archivos-') {
  return mkdtempSync(join(tmpdir(), prefijo));
}

export function escribirArchivo(dir, nombre, contenido) {
  const ruta = join(dir, nombre);
  writeFileSync(ruta, contenido);
  return ruta;
}

// Debian's Python, the one its python3-openpyxl package serves (another
// python3 may come first on the PATH).
const PYTHON = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

// Runs a short Python program (openpyxl) and answers its standard output.
export function python(programa, args = []) {
  return execFileSync(PYTHON, ['-c', programa, ...args], { encoding: 'utf8' });
}

// Writes an XLSX file with one sheet of `filas` (the first row holds the headers).
export function escribirXlsx(ruta, hoja, filas) {
  python(
    `import json, sys
from openpyxl import Workbook
wb = Workbook(); ws = wb.active; ws.title = sys.argv[2]
for f in json.loads(sys.argv[3]): ws.append(f)
wb.save(sys.argv[1])`,
    [ruta, hoja, JSON.stringify(filas)],
  );
}

// The rows of the first sheet of an XLSX file, as openpyxl reads them.
export function leerXlsx(ruta) {
  return JSON.parse(
    python(
      `import json, sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[c for c in r] for r in ws.iter_rows(values_only=True)], default=str))`,
      [ruta],
    ),
  );
}

export async function entrar(page, app, pin = '8526') {
  await page.goto(app.url);
  await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
  await entrarConPin(page, pin);
  await page.getByTestId('frame').waitFor();
}

export async function irA(page, app, ruta) {
  await page.goto(`${app.base}${ruta}`);
  await page.locator(`.tab-panel[data-panel="${ruta}"]:not([hidden]), .tab-panel:not([data-panel])`).first().waitFor();
}

// The panel of the screen on view.
export function panel(page, ruta) {
  return page.locator(`[data-panel="${ruta}"]`);
}

// Waits for a notice holding `texto` and answers it (its text, read as it
// came: it may have left the screen since).
export async function aviso(page, texto) {
  const leido = await esperarAviso(page, texto);
  return { textContent: async () => leido };
}

// Closes the drawer of the cash screen on view with `contado` counted, as a
// person does (count, close, confirm), and answers the closing summary.
export async function cerrarCajaContando(page, contado) {
  const K = panel(page, '/caja');
  await K.getByLabel('Monto real contado en caja').fill(contado);
  await K.getByRole('button', { name: 'Cerrar Caja' }).click();
  await page.getByRole('dialog', { name: 'Cerrar Caja' }).getByRole('button', { name: 'Sí, cerrar caja' }).click();
  await aviso(page, 'Caja cerrada correctamente');
  const resumen = K.getByTestId('resumen-cierre');
  await resumen.waitFor();
  return resumen;
}

// Types into a money field and leaves it, as a person does.
export async function llenarDecimal(campo, valor) {
  await campo.click();
  await campo.fill(String(valor));
  await campo.press('Tab');
}

// Waits until a field holds `valor` (fields filled by a reply that comes later).
export const esperarValor = (campo, valor) => esperarIgual(() => campo.inputValue(), valor);

// The first 500 products of the catalogue, by name.
export async function catalogo(app) {
  return ipc(app, 'listar_productos_catalogo', { limite: 500 });
}
